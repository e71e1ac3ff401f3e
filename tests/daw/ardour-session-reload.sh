#!/bin/sh
# Saves and re-opens an Ardour session holding the plug-in, driven headless
# through Ardour's Lua session tool on its dummy audio backend, and checks that
# the user's edits, the plug-in state and a recorded bounce survive.
# Usage: ardour-session-reload.sh BUNDLE WORK_FOLDER
set -eu

bundle=$(realpath "$1")
work=$2
here=$(dirname "$(realpath "$0")")

if ! command -v ardour7-lua >/dev/null 2>&1; then
    echo "ardour7-lua is missing: run tools/install-deps.sh" >&2
    exit 1
fi

rm -rf "$work"
mkdir -p "$work/home/.vst3" "$work/data"
ln -s "$bundle" "$work/home/.vst3/Tarquell.vst3"

# Ardour and the plug-in keep every file of theirs in the scratch folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export TARQUELL_DATA_ROOT="$work/data" TQ_SESSION_DIR="$work/session"

# Ardour's Lua tool only loads plug-ins its own scanner has indexed.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$work/home/.vst3/Tarquell.vst3"

timeout 120 ardour7-lua "$here/ardour/create-session.lua" >"$work/create.log" 2>&1 || {
    cat "$work/create.log"
    exit 1
}
cp "$work/session/reload.ardour" "$work/first-save.ardour"

timeout 120 ardour7-lua "$here/ardour/reopen-session.lua" >"$work/reopen.log" 2>&1 || {
    cat "$work/reopen.log"
    exit 1
}

python3 "$here/check_session_reload.py" "$work"
