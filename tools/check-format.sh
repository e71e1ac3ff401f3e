#!/bin/sh
# Checks that every tracked C++ file of source, tests, tools and bench is
# formatted as the committed .clang-format says (clang-format 14, Debian's
# clang-format). Lists the files that are not and fails if there is one;
# `clang-format -i FILE` formats a file.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

CLANG_FORMAT=clang-format
command -v clang-format-14 >/dev/null 2>&1 && CLANG_FORMAT=clang-format-14

files=$(git ls-files -- 'source/*.cpp' 'source/*.h' 'tests/*.cpp' 'tests/*.h' \
    'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' 'bench/*.h')
checked=$(echo "$files" | wc -w)

# One run over every file (a run per file costs more in start-up than in
# checking); each formatting fault is reported as "FILE:LINE:COLUMN: error".
status=0
report=$("$CLANG_FORMAT" --style=file --dry-run -Werror $files 2>&1) || status=$?
unformatted_files=$(echo "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error.*/\1/p' | sort -u)
unformatted=0
for file in $unformatted_files; do
    echo "not formatted: $file"
    unformatted=$((unformatted + 1))
done

echo "format check: $checked files, $unformatted not formatted"
# A failure that names no file (an unreadable file, a broken style) fails too.
if [ "$status" -ne 0 ] && [ "$unformatted" -eq 0 ]; then
    echo "$report"
    exit 1
fi
[ "$unformatted" -eq 0 ]
