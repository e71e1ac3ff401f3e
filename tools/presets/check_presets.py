#!/usr/bin/env python3
"""Checks that make_presets.py still writes the committed factory presets.

    python3 tools/presets/check_presets.py

Regenerates every preset into a temporary folder and compares it byte for
byte with resources/presets/. Prints every preset that differs, is missing or
is extra, and exits with 1 when there is one.
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
COMMITTED = os.path.join(os.path.dirname(os.path.dirname(HERE)), "resources", "presets")


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def main():
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, os.path.join(HERE, "make_presets.py"), "--out", folder],
                       stdout=subprocess.DEVNULL, check=True)
        written, committed = set(os.listdir(folder)), set(os.listdir(COMMITTED))
        problems = ["%s: written but not committed" % n for n in sorted(written - committed)]
        problems += ["%s: committed but no longer written" % n for n in sorted(committed - written)]
        problems += ["%s: differs from the committed file" % n for n in sorted(written & committed)
                     if read(folder, n) != read(COMMITTED, n)]

    for line in problems:
        print(line)
    if problems:
        print("%d factory presets are not what tools/presets writes; run tools/presets/make_presets.py"
              % len(problems))
        return 1
    print("tools/presets writes the %d committed factory presets byte for byte" % len(committed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
