#!/bin/sh
# Configures and builds plug-in, host, tests and benchmarks into one build folder.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${TARQUELL_BUILD_DIR:-"$ROOT/build"}

"$ROOT/tools/install-deps.sh"

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
