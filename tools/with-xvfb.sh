#!/bin/sh
# Runs a command with an X display: tools/with-xvfb.sh COMMAND [ARGS...]
# When DISPLAY already names a display that answers, the command runs on it.
# Otherwise a virtual X server (Xvfb) is started on a free display number for
# the command and stopped afterwards. Exits with the command's status.
#
# What JUCE 7.0.5's Linux windowing needs of a display without a window
# manager, found by trying it on a fresh Xvfb:
#  - The atoms WM_PROTOCOLS and WM_STATE must exist. JUCE looks them up only
#    if they exist (a window manager interns them), yet uses them in requests
#    regardless: it sets WM_PROTOCOLS on every window it creates and reads
#    WM_STATE to tell whether a window is minimised. With an atom missing the
#    request fails with BadAtom, and since JUCE installs its own (ignoring)
#    X error handler only in a JUCEApplication, Xlib's default handler ends
#    any other process (a test binary, a host without a handler of its own)
#    at its first window. The script interns these and the other atoms JUCE
#    looks up that way (the protocols it lists, the window state and type),
#    on a display it was given as well: interning is harmless where they exist.
#  - _NET_WORKAREA on the root window decides how JUCE finds the displays:
#    without it the screen's size, with it RANDR, as on a desktop. It is set
#    to the whole screen. Xvfb's RANDR mode has no refresh rate, so either way
#    each window repaints from JUCE's 100 Hz fallback timer.
#  - Nothing is waited for. _NET_FRAME_EXTENTS, which only a window manager
#    sets, stays unknown and counts as no frame; without an _XSETTINGS_S0 or
#    _NET_WM_CM_S0 owner the scale is 1 and windows are opaque; _NET_ACTIVE_WINDOW
#    requests go unanswered, and JUCE focuses a window itself (XSetInputFocus)
#    when it is brought to the front.
# -noreset matters: without it the server resets when its last client leaves
# (each xprop call below), dropping interned atoms and root properties.
set -eu

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

# xprop interns the name of a property it sets; the property goes again. An
# atom that exists already is left alone, and with it any property so named.
intern_window_manager_atoms() {
    for atom in WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS _NET_WM_PING WM_STATE WM_CHANGE_STATE \
        _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
        if [ -z "$(xlsatoms -name "$atom" 2>/dev/null)" ]; then
            xprop -root -f "$atom" 8s -set "$atom" "" && xprop -root -remove "$atom"
        fi
    done
}

# A server started without -noreset (as Xvfb is by default) resets when its
# last client leaves, and a display given to the script may have no client
# but the script's own calls. So a connection of the script's own holds it
# from before the atoms are interned until the command has ended: xprop
# watching a property every server has prints its value once connected.
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    holder_log=$(mktemp "${TMPDIR:-/tmp}/with-xvfb-hold.XXXXXX")
    xprop -root -spy WM_NAME >"$holder_log" 2>&1 &
    holder_pid=$!
    release_display() {
        kill "$holder_pid" 2>/dev/null || true
        wait "$holder_pid" 2>/dev/null || true
        rm -f "$holder_log"
    }
    trap release_display EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    while [ ! -s "$holder_log" ] && kill -0 "$holder_pid" 2>/dev/null; do
        sleep 0.05
    done
    intern_window_manager_atoms
    status=0
    "$@" || status=$?
    exit $status
fi

WIDTH=1280
HEIGHT=1024

workdir=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
xvfb_pid=""

stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
    rm -rf "$workdir"
}
trap stop_xvfb EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# -displayfd: Xvfb picks a free display number itself and writes it once it
# accepts connections, so parallel runs never race for a number.
Xvfb -displayfd 3 -screen 0 "${WIDTH}x${HEIGHT}x24" -noreset -nolisten tcp \
    3>"$workdir/display" 2>"$workdir/xvfb.log" &
xvfb_pid=$!

tries=0
while [ ! -s "$workdir/display" ]; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [ $tries -ge 100 ]; then
        echo "$0: Xvfb did not start:" >&2
        cat "$workdir/xvfb.log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done

DISPLAY=":$(tr -d '[:space:]' <"$workdir/display")"
export DISPLAY

intern_window_manager_atoms
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, $WIDTH, $HEIGHT"

status=0
"$@" || status=$?
exit $status
