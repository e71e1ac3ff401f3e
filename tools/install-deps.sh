#!/bin/sh
# Installs the Debian packages the build and the tests need. Safe to run again:
# it only calls apt when something is missing.
set -eu

# python3 runs the preset tool and its checks; clang-format (14) checks the
# formatting. The host's editor screenshots talk to the X server directly
# (XTEST clicks, DAMAGE paint watch); Xvfb and x11-utils (xprop, xdpyinfo)
# give the tests a display (tools/with-xvfb.sh). clang-22 and its runtimes
# build the sanitizer checks (RealtimeSanitizer and libFuzzer among them);
# llvm brings the symbolizer their reports use. libebur128 is the loudness
# meter (ITU-R BS.1770) of the factory presets' level test. Ardour (its Lua
# session tool and VST3 scanner) re-opens a saved session holding the
# plug-in, as a user's DAW does.
# The visualiser draws with OpenGL: libgl-dev for the GL and GLX headers and
# library, libgl1-mesa-dri for Mesa's software renderer (llvmpipe), on which
# Xvfb gives the tests a real 3.2 core context; xauth for X servers that want
# a cookie. libcurl carries JUCE's https streams on Linux; libssl-dev gives
# the request signing its HMAC-SHA256; openssl makes the tests' self-signed
# certificate. patch applies the project's fixes to a copy of JUCE's VST3
# client (cmake/PatchedVST3Client.cmake).
PACKAGES="
    cmake ninja-build g++ pkg-config python3 clang-format patch
    juce-modules-source
    libcurl4-gnutls-dev libssl-dev openssl
    libgtest-dev libbenchmark-dev libebur128-dev
    libx11-dev libxtst-dev libxdamage-dev
    xvfb xauth x11-utils fonts-dejavu-core
    libgl-dev libgl1-mesa-dri
    clang libclang-rt-14-dev
    clang-22 libclang-rt-22-dev llvm
    ardour
"

missing=""
for pkg in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
