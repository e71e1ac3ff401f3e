#!/usr/bin/env python3
"""Sets the factory presets' volumes in levels.py from the level test's table.

    build/tests/tarquell_tests --gtest_filter='FactoryPresetLevels.*' \\
        | python3 tools/presets/match_levels.py

Each preset's volume is scaled so that its held C3 lands on the target
loudness, but never so far that its C4 triad passes the true-peak ceiling;
the engine applies the volume after the drive, so loudness and peak follow it
in proportion. Volume modulation does not scale with it, so run the test and
this script again until nothing moves, then run make_presets.py.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from factory_sounds import build_all  # noqa: E402

TARGET_LUFS = -18.0
PEAK_CEILING_DBTP = -0.15  # a little headroom below the test's 0 dBTP
ROW = re.compile(r"^(.*?)\s+(-?(?:[\d.]+|inf)) LUFS\s+(-?(?:[\d.]+|inf)) dBTP\s+tail\s+(-?[\d.]+) dBFS$")
LEVELS = os.path.join(HERE, "levels.py")


def read_table(lines):
    table = {}
    for line in lines:
        match = ROW.match(line.rstrip("\n"))
        if match:
            table[match.group(1)] = (float(match.group(2)), float(match.group(3)))
    return table


def matched_volume(volume, loudness, true_peak):
    gain_db = min(TARGET_LUFS - loudness, PEAK_CEILING_DBTP - true_peak)
    return min(max(volume * 10.0 ** (gain_db / 20.0), 0.01), 1.0)


def main():
    table = read_table(sys.stdin)
    if not table:
        raise SystemExit("no level table on standard input")

    volumes = {}
    for sound in build_all():
        if sound.category == "Init":
            continue
        if sound.name not in table:
            raise SystemExit("%s: not in the level table" % sound.name)
        loudness, true_peak = table[sound.name]
        volumes[sound.name] = round(matched_volume(sound.p["VOLUME"], loudness, true_peak), 3)

    lines = ["VOLUMES = {"]
    lines += ["    %r: %r," % (name, volume) for name, volume in volumes.items()]
    lines.append("}")
    with open(LEVELS) as f:
        text = f.read()
    begin, end = text.index("# BEGIN VOLUMES\n"), text.index("# END VOLUMES")
    text = text[:begin] + "# BEGIN VOLUMES\n" + "\n".join(lines) + "\n" + text[end:]
    with open(LEVELS, "w") as f:
        f.write(text)
    print("set %d volumes in %s" % (len(volumes), LEVELS))


if __name__ == "__main__":
    main()
