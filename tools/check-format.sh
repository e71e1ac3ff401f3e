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

checked=0
unformatted=0
for file in $(git ls-files -- 'source/*.cpp' 'source/*.h' 'tests/*.cpp' 'tests/*.h' \
        'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' 'bench/*.h'); do
    checked=$((checked + 1))
    if ! "$CLANG_FORMAT" --style=file --dry-run -Werror "$file" >/dev/null 2>&1; then
        echo "not formatted: $file"
        unformatted=$((unformatted + 1))
    fi
done

echo "format check: $checked files, $unformatted not formatted"
[ "$unformatted" -eq 0 ]
