#!/bin/sh
# Builds and runs the sanitizer checks, each sanitizer in a build folder of its
# own below the main one (cmake/Sanitizers.cmake says what each one runs):
#   address   AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer
#             on the unit test suite, and a bounded libFuzzer run
#             (TARQUELL_FUZZ_SECONDS, 60 by default) over state and preset
#             parsing
#   thread    ThreadSanitizer on the concurrency suites
#   realtime  RealtimeSanitizer on the audio callback
# Tests that need a display (the visualiser on OpenGL, window tests, the audio
# callback with the editor open) run on a virtual X display of their own
# (tools/with-xvfb.sh), unless DISPLAY names one that answers. The other runs
# have no display, whatever DISPLAY says: their window tests skip.
# Usage: tools/run-sanitizers.sh [address|thread|realtime]...
# (all three when none is named). Runs every named check, then fails if any did.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${TARQUELL_BUILD_DIR:-"$ROOT/build"}
SANITIZERS=${*:-"address thread realtime"}

"$ROOT/tools/install-deps.sh"

passed=0
failed=""
for sanitizer in $SANITIZERS; do
    dir="$BUILD_DIR/sanitize-$sanitizer"
    # The real-time check looks at the code that ships, so it keeps Release's
    # optimisation; the others pick their own (see cmake/Sanitizers.cmake).
    build_type=RelWithDebInfo
    [ "$sanitizer" = realtime ] && build_type=Release

    if cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=$build_type \
            -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22 \
            -DTARQUELL_SANITIZER="$sanitizer" -DTARQUELL_BUILD_HOST=OFF -DTARQUELL_BUILD_BENCH=OFF \
            -DTARQUELL_FUZZ_SECONDS="${TARQUELL_FUZZ_SECONDS:-60}" >/dev/null &&
        "$ROOT/tools/timed.sh" "$sanitizer build" \
            cmake --build "$dir" --target tarquell_sanitizer_checks --parallel "$(nproc)" &&
        (cd "$dir" && "$ROOT/tools/timed.sh" "$sanitizer checks" \
            ctest -L sanitizer --output-on-failure --parallel "$(nproc)" --timeout 1800); then
        passed=$((passed + 1))
    else
        failed="$failed $sanitizer"
    fi
done

count=$(echo $failed | wc -w)
echo "sanitizer checks: $passed passed, $count failed"
if [ -n "$failed" ]; then
    echo "failed:$failed"
    exit 1
fi
