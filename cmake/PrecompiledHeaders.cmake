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
    target_precompile_headers(${target} PRIVATE ${TARQUELL_PRECOMPILED_JUCE_HEADERS} ${ARGN})
endfunction()

# Marks JUCE's module units, as the calling folder's targets see them, as
# compiled without the precompiled header.
function(tarquell_keep_juce_units_apart)
    file(GLOB units "${JUCE_MODULES_DIR}/*/*.cpp" "${JUCE_MODULES_DIR}/*/*.c")
    set_source_files_properties(${units} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
