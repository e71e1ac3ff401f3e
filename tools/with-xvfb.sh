#!/bin/sh
# Runs a command with an X display: tools/with-xvfb.sh COMMAND [ARGS...]
# When DISPLAY already names a display that answers, the command runs on it.
# Otherwise a virtual X server (Xvfb) is started on a free display number for
# the command and stopped afterwards. Exits with the command's status.
#
# What JUCE 7's Linux windowing needs of a display without a window manager,
# found by trying it: nothing that it waits for. It creates, maps, paints and
# embeds windows, takes pointer input and gives itself the keyboard focus
# (XSetInputFocus) on a bare Xvfb. It only reads what a desktop would provide:
#  - _NET_WORKAREA on the root window. Without it JUCE skips its RANDR query
#    and takes the display from the screen size; with it, it asks RANDR as on
#    a desktop. Xvfb's RANDR mode has no refresh rate, so either way each
#    window repaints from a 100 Hz timer, JUCE's fallback rate. It is set here
#    to the whole screen, so the displays come about as on a desktop.
#  - _NET_FRAME_EXTENTS on its own windows, which only a window manager sets:
#    JUCE then treats a native title bar's frame as unknown and as zero.
#  - The owners of the _XSETTINGS_S0 and _NET_WM_CM_S0 selections (desktop
#    scale and compositing): without them the scale is 1 and windows opaque.
#  - _NET_ACTIVE_WINDOW requests sent to the root window go unanswered; JUCE
#    focuses the window itself instead when it is brought to the front.
# -noreset matters: without it the server resets when its last client leaves,
# which drops root-window properties such as the one set below between the
# xprop call and the command.
set -eu

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$@"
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

xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, $WIDTH, $HEIGHT"

status=0
"$@" || status=$?
exit $status
