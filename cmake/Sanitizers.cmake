# Sanitizer builds. One sanitizer per build folder, applied to everything the
# folder compiles (JUCE included, so it is compiled once per configuration):
#
#   address   AddressSanitizer with UndefinedBehaviorSanitizer and LeakSanitizer;
#             the whole unit test suite and, built with Clang, a bounded
#             libFuzzer run over state and preset parsing (one build serves
#             both: the fuzzer wants the same checks)
#   thread    ThreadSanitizer; the concurrency suites
#   realtime  RealtimeSanitizer (Clang 20 or newer); the audio callback
#
# A sanitizer build registers one whole-binary CTest run per check, labelled
# "sanitizer", with the runtime options of its sanitizer; the target
# "tarquell_sanitizer_checks" builds exactly what those runs need.
# tools/run-sanitizers.sh configures, builds and runs them.

set(TARQUELL_SANITIZER "" CACHE STRING
    "Sanitizer for the whole build: address, thread, realtime or empty")
set_property(CACHE TARQUELL_SANITIZER PROPERTY STRINGS "" address thread realtime)

if(NOT TARQUELL_SANITIZER)
    return()
endif()

if(NOT TARQUELL_SANITIZER MATCHES "^(address|thread|realtime)$")
    message(FATAL_ERROR "TARQUELL_SANITIZER must be address, thread, realtime or empty, "
                        "not '${TARQUELL_SANITIZER}'")
endif()

if(TARQUELL_SANITIZER STREQUAL "realtime" AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TARQUELL_SANITIZER=realtime needs Clang "
                        "(-DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22)")
endif()

# libFuzzer comes with Clang; a GCC address build runs the unit tests alone.
set(TARQUELL_FUZZ OFF)
if(TARQUELL_SANITIZER STREQUAL "address" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(TARQUELL_FUZZ ON)
endif()

if(TARQUELL_SANITIZER STREQUAL "realtime" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 20)
    message(FATAL_ERROR "RealtimeSanitizer needs Clang 20 or newer, not ${CMAKE_CXX_COMPILER_VERSION}")
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # JUCE 7.0.5 has a constructor template (AudioPluginInstance's from a
    # channel layout list) whose body current Clang rejects although nothing
    # instantiates it; parsing template bodies only when they are used lets
    # JUCE's headers through.
    add_compile_options(-fdelayed-template-parsing)
    # Debian's JUCE headers and libstdc++ 12 predate this Clang; keep their
    # deprecation notices out of the build log.
    add_compile_options(-Wno-deprecated-literal-operator -Wno-deprecated-declarations)
endif()

# JUCE's recommended flags force -O3 on a Release build; these builds choose
# their own optimisation below, so configure them as RelWithDebInfo.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
    message(STATUS "TARQUELL_SANITIZER: JUCE's -O3 overrides the sanitizer optimisation in a Release build; "
                   "RelWithDebInfo builds faster")
endif()

# Reports need a symbolizer: Clang's runtimes look for one of their own
# version first, which Debian ships in a separate package, so name one that is
# there.
string(REGEX MATCH "^[0-9]+" tarquell_compiler_major "${CMAKE_CXX_COMPILER_VERSION}")
find_program(TARQUELL_SYMBOLIZER NAMES llvm-symbolizer-${tarquell_compiler_major} llvm-symbolizer)
set(tarquell_symbolizer "")
if(TARQUELL_SYMBOLIZER)
    set(tarquell_symbolizer ":external_symbolizer_path=${TARQUELL_SYMBOLIZER}")
endif()

# Line tables give the reports (and RealtimeSanitizer's call-stack
# suppressions) file names and inlined frames at little build cost.
set(tarquell_sanitizer_common -g1 -fno-omit-frame-pointer)
set(tarquell_memory_checks -fsanitize=address,undefined -fno-sanitize-recover=undefined)
set(tarquell_undefined_options "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")

# The memory and thread checks build at -O1: far quicker to compile than -O3
# and still fast enough for the suites. The real-time check keeps the Release
# optimisation, since what it checks is the code that ships. Runtime options:
# every report fails its run, leaks included.
if(TARQUELL_SANITIZER STREQUAL "address")
    # Everything carries the coverage the fuzzer steers by (JUCE's XML parser
    # is where most of its input goes); only the fuzz target links libFuzzer's
    # main.
    if(TARQUELL_FUZZ)
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
    add_compile_options(${tarquell_memory_checks} ${tarquell_sanitizer_common} -O1)
    add_link_options(${tarquell_memory_checks})
    # The crash handler must stay the first to see a fatal signal, as it is in
    # a host: AddressSanitizer leaves those signals alone (a crash still ends
    # the run, with the crash handler's report instead of AddressSanitizer's).
    set(TARQUELL_SANITIZER_ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:use_sigaltstack=0${tarquell_symbolizer}"
        "${tarquell_undefined_options}${tarquell_symbolizer}"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp")
elseif(TARQUELL_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread ${tarquell_sanitizer_common} -O1)
    add_link_options(-fsanitize=thread)
    set(TARQUELL_SANITIZER_ENVIRONMENT
        "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/tsan.supp${tarquell_symbolizer}")
elseif(TARQUELL_SANITIZER STREQUAL "realtime")
    # Without sibling calls every lock call keeps its caller's frame: JUCE's
    # CriticalSection::enter would otherwise jump straight to the C library,
    # leaving the suppressions in rtsan.supp no frame to name.
    add_compile_options(-fsanitize=realtime -fno-optimize-sibling-calls ${tarquell_sanitizer_common})
    add_link_options(-fsanitize=realtime)
    set(TARQUELL_SANITIZER_ENVIRONMENT
        "RTSAN_OPTIONS=halt_on_error=1:suppressions=${PROJECT_SOURCE_DIR}/tests/realtime/rtsan.supp${tarquell_symbolizer}")
endif()

# Builds the JUCE unit with the fault of JUCE's that the address build must
# pass over (tests/sanitizers/ubsan-ignorelist.txt says which, and why) with
# that list; nothing else gets it. Called where JUCE's units are compiled.
function(tarquell_exempt_juce_faults)
    if(TARQUELL_SANITIZER STREQUAL "address" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        set_property(SOURCE "${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp" APPEND PROPERTY COMPILE_OPTIONS
            "-fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/tests/sanitizers/ubsan-ignorelist.txt")
    endif()
endfunction()

# The gtest filter of the ThreadSanitizer run: every suite named for
# concurrency or threads, wherever it lives.
set(TARQUELL_THREAD_SANITIZER_FILTER
    "*Concurrency.*:*Concurrency/*:Threaded*:*/Threaded*:LFOConcurrency.*:HarmonicWavetableConcurrency.*")

# The same suites (and the visualiser's, below) as a pattern on the suite
# names a test file declares. The thread build compiles only the test files
# that declare one, with the helpers every test file may use: the rest of the
# unit suite would be most of its build time, for tests it never runs.
set(TARQUELL_THREAD_SANITIZER_SUITES "(Concurrency|Threaded|VisualiserContext|VisualiserInEditor)")

# Sets out to those of the given test sources the thread build compiles: the
# files that declare a suite matching TARQUELL_THREAD_SANITIZER_SUITES, and
# the files that declare no test at all (mains, fixtures, fakes).
function(tarquell_pick_thread_sanitizer_sources out)
    set(picked "")
    foreach(file IN LISTS ARGN)
        file(STRINGS "${file}" declarations REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
        if(NOT declarations OR declarations MATCHES "\\([ \t]*[A-Za-z0-9_]*${TARQUELL_THREAD_SANITIZER_SUITES}")
            list(APPEND picked "${file}")
        endif()
    endforeach()
    set(${out} ${picked} PARENT_SCOPE)
endfunction()

# The tests of the unit suite that need an X display, run on one of their own
# after the shards (where they skip): the visualiser on a real OpenGL context,
# opened and closed fifty times while it renders and the audio thread writes
# its scope rings, and the cheaper window tests. Under ThreadSanitizer only the
# visualiser's: its render thread is the one the concurrency suites lack.
set(TARQUELL_ADDRESS_SANITIZER_DISPLAY_FILTER
    "Visualiser*:HostKeyboardFocus.*:PadlockBandInWindow.*:KnobMenuInWindow.*:OperatorSectionInWindow.*:ShaperAndEffectsInWindow.*")
set(TARQUELL_THREAD_SANITIZER_DISPLAY_FILTER "VisualiserContext.*:VisualiserInEditor.*")
find_library(TARQUELL_SOFTWARE_GL_DRIVER NAMES swrast_dri.so PATH_SUFFIXES dri
    DOC "Mesa's software OpenGL driver, kept loaded through the address sanitizer's display check")
if(NOT TARQUELL_SOFTWARE_GL_DRIVER)
    set(TARQUELL_SOFTWARE_GL_DRIVER "")
endif()

add_custom_target(tarquell_sanitizer_checks)

# What DISPLAY says in a run meant to have no display. Unset is not enough:
# JUCE then opens :0, and so joins a desktop there, or the private display of
# a check beside it. This is no display name at all (it has no ":"), so no
# server can ever answer it: Xlib refuses it without trying to connect, JUCE
# finds no display (no screens, and a component put on the desktop gets no
# window), and the window tests skip as they do without one.
set(TARQUELL_NO_DISPLAY "none")

# Registers one run of target as a check of this build's sanitizer. A run that
# selects no test fails: a filter that matches nothing must not pass silently.
# Extra environment entries may follow the arguments after ENVIRONMENT. With
# ON_DISPLAY the run gets an X display of its own (tools/with-xvfb.sh), so its
# window and OpenGL tests run rather than skip; Mesa then keeps its compiled
# shaders in the build folder, and a test that skips fails the run: there it
# can only skip for want of the display it was given. Without ON_DISPLAY the
# run has no display, whatever DISPLAY says where the checks are started
# (TARQUELL_NO_DISPLAY). PRELOAD names a library loaded into the run ahead of
# everything else (and so never unloaded).
function(tarquell_add_sanitizer_check name target)
    cmake_parse_arguments(PARSE_ARGV 2 check "ON_DISPLAY" "PRELOAD" "ENVIRONMENT")
    set(failure "\\[  PASSED  \\] 0 tests")
    set(command $<TARGET_FILE:${target}>)
    if(check_PRELOAD)
        set(command env LD_PRELOAD=${check_PRELOAD} ${command})
    endif()
    if(check_ON_DISPLAY)
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tools/with-xvfb.sh ${command} ${check_UNPARSED_ARGUMENTS})
        list(APPEND check_ENVIRONMENT "MESA_SHADER_CACHE_DIR=${CMAKE_CURRENT_BINARY_DIR}/mesa-shader-cache")
        string(APPEND failure "|\\[  SKIPPED \\]")
    else()
        add_test(NAME ${name} COMMAND ${command} ${check_UNPARSED_ARGUMENTS})
        list(APPEND check_ENVIRONMENT "DISPLAY=${TARQUELL_NO_DISPLAY}")
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS sanitizer
        ENVIRONMENT "${TARQUELL_SANITIZER_ENVIRONMENT};${check_ENVIRONMENT};TARQUELL_DATA_ROOT=${CMAKE_CURRENT_BINARY_DIR}/data-root-${name}"
        FAIL_REGULAR_EXPRESSION "${failure}")
    # A check with a display runs alone. The runs without one can no longer
    # join its display (see TARQUELL_NO_DISPLAY), but beside it they would
    # load the machine under its window tests' real events and repaints.
    if(check_ON_DISPLAY)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
    add_dependencies(tarquell_sanitizer_checks ${target})
endfunction()

# The whole unit suite runs in shards that CTest can run side by side: under
# AddressSanitizer it takes several minutes on one core.
set(TARQUELL_SANITIZER_SHARDS 4)

# What each sanitizer runs of the unit test binary.
function(tarquell_add_unit_test_sanitizer_check target)
    if(TARQUELL_SANITIZER STREQUAL "address")
        # Left out: AddressSanitizer wraps backtrace() and every thread start,
        # so the crash handler's back-trace begins inside the sanitizer rather
        # than in the handler, and a crash on a thread the plug-in never
        # touched is taken for the plug-in's own. Also left out: the factory
        # presets' level test, which renders some forty minutes of audio (half
        # a minute in a release build); the same preset loads and renders run
        # under the sanitizers in the factory preset suite.
        set(left_out
            CrashHandlerDeathTest.CrashOutsideOwnCodeLeavesNoReportAndReachesThePreviousHandler
            FactoryPresetLevels.*)
        # And the soaks, which repeat one path hundreds or thousands of times
        # for what only the count shows (memory staying flat, speed, the odd
        # patch in a thousand that sounds wrong): under the sanitizer they
        # would be most of its run, and each path they repeat runs there in
        # other tests. The generator's property test keeps one chunk of each
        # kind (a hundred patches); the damaged states and presets go through
        # the fuzz check instead, which steers its own inputs.
        list(APPEND left_out
            HostileInput.FiveThousand*
            InstanceLifetime.TwoHundred*
            EditorLifetime.OpeningAndClosingTwoHundredTimes*
            CloudSyncSpeed.TwoThousand*)
        foreach(chunk RANGE 1 9)
            list(APPEND left_out ThousandEach/GeneratedPatches.*/Randomize${chunk} ThousandEach/GeneratedPatches.*/Mutate${chunk})
        endforeach()
        string(REPLACE ";" ":" left_out "${left_out}")
        math(EXPR last "${TARQUELL_SANITIZER_SHARDS} - 1")
        foreach(shard RANGE ${last})
            tarquell_add_sanitizer_check(AddressSanitizerUnitTests.${shard} ${target}
                "--gtest_filter=-${left_out}"
                ENVIRONMENT "GTEST_TOTAL_SHARDS=${TARQUELL_SANITIZER_SHARDS}" "GTEST_SHARD_INDEX=${shard}")
        endforeach()
        # Mesa's GLX library unloads the software renderer's driver when the
        # display closes, leaving what the driver set up once (and still
        # points to) unreachable by the time the leak check runs, and without
        # names: the driver has no frame pointers to unwind through. Loaded
        # ahead, the driver stays, and what it keeps stays reachable.
        tarquell_add_sanitizer_check(AddressSanitizerDisplayTests ${target} ON_DISPLAY
            PRELOAD "${TARQUELL_SOFTWARE_GL_DRIVER}"
            "--gtest_filter=${TARQUELL_ADDRESS_SANITIZER_DISPLAY_FILTER}")
    elseif(TARQUELL_SANITIZER STREQUAL "thread")
        tarquell_add_sanitizer_check(ThreadSanitizerConcurrencyTests ${target}
            "--gtest_filter=${TARQUELL_THREAD_SANITIZER_FILTER}")
        tarquell_add_sanitizer_check(ThreadSanitizerDisplayTests ${target} ON_DISPLAY
            "--gtest_filter=${TARQUELL_THREAD_SANITIZER_DISPLAY_FILTER}")
    endif()
endfunction()
