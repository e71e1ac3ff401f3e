# JUCE's VST3 client is compiled into the bundle from the system's JUCE module
# sources. Two faults of its code cannot be mended from the plug-in's side, so
# the bundle is built from a copy of the client with the patches below applied
# (the module itself stays as installed, and the host and the tests, which do
# not use the client, keep compiling JUCE from it):
#
#   vst3-module-includes.patch   The copy reaches the module's own headers
#       by their module path, as it is compiled away from the module.
#   vst3-private-data-size.patch   A state block ending in JUCE's private-data
#       identifier has its claimed private size subtracted unchecked, so a
#       damaged or crafted block crashes the host before the plug-in's own
#       reader sees it.
#   vst3-program-change-values.patch   A program chosen through the host's
#       program-change parameter loads while the host's parameter callback
#       runs; the client drops the parameter notifications sent then, or
#       queues them where a host may never read them, so the host keeps the
#       previous program's values. The client now asks the host to re-read.
#
# The copy is made and patched at configure time, and rewritten only when its
# content changes, so reconfiguring does not recompile it. A patch that no
# longer applies (another JUCE version) stops the configuration.

set(TARQUELL_JUCE_PATCHES
    vst3-module-includes.patch
    vst3-private-data-size.patch
    vst3-program-change-values.patch)

set(juce_client_folder "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(patched_client_folder "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client")
set(staging_folder "${CMAKE_BINARY_DIR}/juce-patched/staging")
set(patched_client_files juce_audio_plugin_client_VST3.cpp VST3/juce_VST3_Wrapper.cpp)

find_program(TARQUELL_PATCH_TOOL patch)
if(NOT TARQUELL_PATCH_TOOL)
    message(FATAL_ERROR "The patch tool is needed to build JUCE's VST3 client with the fixes in cmake/juce-patches")
endif()

file(REMOVE_RECURSE "${staging_folder}")
foreach(file IN LISTS patched_client_files)
    get_filename_component(folder "${staging_folder}/${file}" DIRECTORY)
    file(COPY "${juce_client_folder}/${file}" DESTINATION "${folder}")
endforeach()

foreach(patch_name IN LISTS TARQUELL_JUCE_PATCHES)
    set(patch_file "${PROJECT_SOURCE_DIR}/cmake/juce-patches/${patch_name}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")
    # --binary keeps JUCE's CRLF line ends as the patch holds them.
    execute_process(
        COMMAND "${TARQUELL_PATCH_TOOL}" --batch --forward --binary --silent -p1 -d "${staging_folder}" -i "${patch_file}"
        RESULT_VARIABLE patch_result
        OUTPUT_VARIABLE patch_output
        ERROR_VARIABLE patch_output)
    if(NOT patch_result EQUAL 0)
        message(FATAL_ERROR "${patch_name} does not apply to JUCE's VST3 client in ${juce_client_folder}:\n${patch_output}")
    endif()
endforeach()

file(GLOB_RECURSE staged_files RELATIVE "${staging_folder}" "${staging_folder}/*")
foreach(file IN LISTS staged_files)
    get_filename_component(folder "${patched_client_folder}/${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${staging_folder}/${file}" "${patched_client_folder}/${file}" ONLY_IF_DIFFERENT)
endforeach()
file(REMOVE_RECURSE "${staging_folder}")

# The client's interface target hands its unit to the bundle's target: it
# hands the patched copy instead.
get_target_property(client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
set(original_unit "${juce_client_folder}/juce_audio_plugin_client_VST3.cpp")
set(patched_unit "${patched_client_folder}/juce_audio_plugin_client_VST3.cpp")
if(NOT original_unit IN_LIST client_sources)
    message(FATAL_ERROR "JUCE's VST3 client target no longer lists ${original_unit}")
endif()
set(patched_sources "")
foreach(source IN LISTS client_sources)
    if(source STREQUAL original_unit)
        set(source "${patched_unit}")
    endif()
    list(APPEND patched_sources "${source}")
endforeach()
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${patched_sources}")
