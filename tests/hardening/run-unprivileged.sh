#!/bin/sh
# Runs a test command as an unprivileged user when the suite runs as root: root
# reads and writes through file permissions, so tests of unreadable or
# read-only folders could only skip. Exits 77 (skipped) when that user cannot
# reach the test binary, e.g. below a private home folder.
# Usage: run-unprivileged.sh BINARY [ARGUMENTS...]
set -eu

if [ "$(id -u)" != 0 ]; then
    exec "$@"
fi

as_nobody="setpriv --reuid=65534 --regid=65534 --clear-groups"
if ! $as_nobody test -x "$1"; then
    echo "the unprivileged user cannot run $1: skipped"
    exit 77
fi

root=$(mktemp -d)
chmod 777 "$root"
status=0
TARQUELL_DATA_ROOT="$root" HOME="$root" $as_nobody "$@" || status=$?
rm -rf "$root"
exit $status
