# Most of what a project file costs to compile is JUCE's headers: every editor,
# core or test file parses the same few hundred thousand lines before its own.
# The targets with many such files parse them once, into a precompiled header.
#
# Left out: JUCE's own module units (they configure the module before its
# header) and the engine's files, which must keep compiling with only what
# they include themselves (the engine needs no GUI module).

set(TARQUELL_PRECOMPILED_JUCE_HEADERS
    <juce_audio_processors/juce_audio_processors.h>
    <juce_gui_extra/juce_gui_extra.h>
    <juce_opengl/juce_opengl.h>
    <juce_dsp/juce_dsp.h>)

option(TARQUELL_PRECOMPILED_HEADERS "Compile JUCE's headers once per target" ON)

# Precompiles JUCE's headers, and any extra headers given, for target.
function(tarquell_precompile_headers target)
    if(NOT TARQUELL_PRECOMPILED_HEADERS)
        return()
    endif()
    set(headers ${TARQUELL_PRECOMPILED_JUCE_HEADERS})
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # Clang builds parse template bodies late, for one template of JUCE's
        # plug-in hosting header (cmake/Sanitizers.cmake). A header
        # precompiled that way forgets which of the standard library's names
        # Clang took back from its own type traits, and files using it then
        # fail in the library's templates. So there the precompiled header is
        # built without late parsing (the files may still use it) and leaves
        # that one JUCE module to each file.
        list(REMOVE_ITEM headers <juce_audio_processors/juce_audio_processors.h>)
        set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx.cxx"
            PROPERTIES COMPILE_OPTIONS -fno-delayed-template-parsing)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers} ${ARGN})
endfunction()

# Marks JUCE's module units, as the calling folder's targets see them, as
# compiled without the precompiled header.
function(tarquell_keep_juce_units_apart)
    file(GLOB units "${JUCE_MODULES_DIR}/*/*.cpp" "${JUCE_MODULES_DIR}/*/*.c")
    set_source_files_properties(${units} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
