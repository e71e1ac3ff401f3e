#!/bin/sh
# Builds the VST3 bundle, loads it in the headless host and renders a short
# phrase to a WAV file.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${TARQUELL_BUILD_DIR:-"$ROOT/build"}
export TARQUELL_BUILD_DIR="$BUILD_DIR"

"$ROOT/tools/build.sh"

BUNDLE="$BUILD_DIR/source/Tarquell_artefacts/Release/VST3/Tarquell.vst3"
WAV="$BUILD_DIR/demo.wav"

"$BUILD_DIR/tools/tarquell-host" "$BUNDLE" --info --render "$WAV"

echo "Bundle: $BUNDLE"
echo "WAV:    $WAV"
