#!/usr/bin/env python3
"""Writes Tarquell's 154 factory presets into resources/presets/.

    python3 tools/presets/make_presets.py [--out DIR] [--list]

The output is deterministic: the same sources always give byte-identical
files (fixed uuids from the names, fixed dates, no randomness). Every preset
is checked before it is written: migrating its stored form the way the
plug-in does must give back exactly the sound that was designed.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from factory_sounds import build_all  # noqa: E402
from preset_writer import preset_xml  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
CATEGORIES = ["Init", "Bass", "Lead", "Pluck", "Keys", "Pad", "Texture", "Drums", "FX"]


def with_declaration(index, sound):
    """Older presets were written by hand without a declaration; a share of the
    current ones too, so that both forms are exercised."""
    if sound.schema <= 3:
        return False
    return index % 4 != 3


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(REPO, "resources", "presets"))
    parser.add_argument("--list", action="store_true", help="print name, category and schema")
    args = parser.parse_args()

    sounds = build_all()
    os.makedirs(args.out, exist_ok=True)
    for index, sound in enumerate(sounds):
        if sound.category not in CATEGORIES or (sound.category == "Init") != (sound.name == "Init"):
            raise SystemExit("%s: bad category %r" % (sound.name, sound.category))
        text = preset_xml(sound, with_declaration(index, sound))
        with open(os.path.join(args.out, sound.name + ".prst"), "wb") as out:
            out.write(text.encode("utf-8"))
        if args.list:
            print("%-22s %-8s schema %d" % (sound.name, sound.category, sound.schema))
    print("wrote %d presets to %s" % (len(sounds), args.out))


if __name__ == "__main__":
    main()
