#!/bin/sh
# Builds everything and runs the whole test suite through CTest.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${TARQUELL_BUILD_DIR:-"$ROOT/build"}
export TARQUELL_BUILD_DIR="$BUILD_DIR"

"$ROOT/tools/build.sh"

cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
