#!/bin/sh
# Runs a command and prints how long it took: tools/timed.sh LABEL COMMAND...
# Exits with the command's status.
set -u

label=$1
shift
start=$(date +%s)
status=0
"$@" || status=$?
echo "time: $label $(($(date +%s) - start)) s"
exit $status
