#!/bin/sh
# Builds the VST3 bundle, loads it in the headless host and renders a short
# phrase to a WAV file; where an X display can be had (DISPLAY, or Xvfb), it
# also takes screenshots of the editor's two pages in both themes.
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

if [ -z "${DISPLAY:-}" ] && ! command -v Xvfb >/dev/null 2>&1; then
    echo "Screenshots: skipped (no DISPLAY and no Xvfb)"
    exit 0
fi

SHOTS="$BUILD_DIR/screenshots"
mkdir -p "$SHOTS"
"$ROOT/tools/with-xvfb.sh" sh -c '
    host=$1 bundle=$2 shots=$3
    for theme in light dark; do
        for page in home advanced; do
            "$host" "$bundle" --theme "$theme" --page "$page" --screenshot "$shots/$page-$theme.png"
        done
    done' screenshots "$BUILD_DIR/tools/tarquell-host" "$BUNDLE" "$SHOTS"
echo "Screenshots: $SHOTS"
