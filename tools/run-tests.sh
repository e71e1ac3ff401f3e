#!/bin/sh
# Checks the formatting (tools/check-format.sh), builds everything and runs the
# whole test suite through CTest, on an X display for the tests that open
# windows (tools/with-xvfb.sh), then the sanitizer checks
# (tools/run-sanitizers.sh). Prints the time of each step. A formatting fault
# does not stop the tests; it fails the run at the end.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${TARQUELL_BUILD_DIR:-"$ROOT/build"}
export TARQUELL_BUILD_DIR="$BUILD_DIR"

"$ROOT/tools/timed.sh" "install packages" "$ROOT/tools/install-deps.sh"

format_status=0
"$ROOT/tools/timed.sh" "format check" "$ROOT/tools/check-format.sh" || format_status=$?

"$ROOT/tools/timed.sh" "build" "$ROOT/tools/build.sh"

(cd "$BUILD_DIR" && "$ROOT/tools/timed.sh" "tests" "$ROOT/tools/with-xvfb.sh" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 900)

"$ROOT/tools/run-sanitizers.sh"

exit $format_status
