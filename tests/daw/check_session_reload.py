#!/usr/bin/env python3
"""Compares what Ardour reported before saving a session and after opening it
again, the plug-in states in the two saved session files, and the recorded
bounce."""

import base64
import glob
import math
import struct
import sys
import xml.etree.ElementTree as ET

EDITS = {"Volume": 0.25, "Filter Cutoff": 0.3, "Filter Resonance": 0.6}
TRACKS = ("Chosen", "Plain")


def read_params(log_path, phase):
    params = {}
    with open(log_path, encoding="utf-8", errors="replace") as log:
        for line in log:
            parts = line.split(" ", 5)
            if len(parts) == 6 and parts[0] == "param" and parts[1] == phase:
                params[(parts[2], int(parts[3]))] = (float(parts[4]), parts[5].strip())
    return params


def plugin_state(session_file, track):
    root = ET.parse(session_file).getroot()
    for route in root.iter("Route"):
        if route.get("name") != track:
            continue
        for chunk in route.iter("chunk"):
            blob = base64.b64decode(chunk.text.strip())
            start = blob.find(b"<?xml")
            end = blob.find(b"</TarquellState>")
            if start >= 0 and end > start:
                return blob[start:end].decode("utf-8")
    return None


def canonical(state):
    """The state as nested tuples: attribute order carries no meaning."""
    def walk(element):
        return (element.tag, tuple(sorted(element.attrib.items())), tuple(walk(c) for c in element))
    return walk(ET.fromstring(state.split("?>", 1)[1] + "</TarquellState>"))


def preset_index(state):
    root = ET.fromstring(state.split("?>", 1)[1] + "</TarquellState>")
    return int(root.get("_presetIndex", "-1"))


def read_float_wav(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        return None, []
    at, fmt, samples = 12, None, b""
    while at + 8 <= len(data):
        chunk_id = data[at:at + 4]
        size = struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if chunk_id == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif chunk_id == b"data":
            samples = body
        at += 8 + size + (size & 1)
    if fmt is None or fmt[0] != 3 or fmt[5] != 32:
        return fmt, []
    return fmt, struct.unpack("<%df" % (len(samples) // 4), samples[: len(samples) // 4 * 4])


def main(work):
    failures = []
    saved = read_params(work + "/create.log", "saved")
    reopened = read_params(work + "/reopen.log", "reopened")
    if not saved or not reopened:
        failures.append("no parameter report from Ardour")

    for key, (value, label) in sorted(saved.items()):
        if key not in reopened:
            failures.append("%s %s (%s) missing after re-opening" % (key[0], key[1], label))
        elif abs(reopened[key][0] - value) > 1e-6:
            failures.append("%s %s: saved %.6g, re-opened %.6g" % (key[0], label, value, reopened[key][0]))

    for track in TRACKS:
        for label, wanted in EDITS.items():
            found = [v for (t, _), (v, l) in reopened.items() if t == track and l == label]
            if not found or abs(found[0] - wanted) > 1e-6:
                failures.append("%s %s: the edit %.6g is lost (%s)" % (track, label, wanted, found))

    first, second = work + "/first-save.ardour", work + "/session/reload.ardour"
    for track in TRACKS:
        before, after = plugin_state(first, track), plugin_state(second, track)
        if before is None or after is None:
            failures.append("%s: no plug-in state in the session file" % track)
        elif canonical(before) != canonical(after):
            failures.append("%s: the plug-in state changed across the re-open" % track)
    chosen, plain = plugin_state(second, "Chosen"), plugin_state(second, "Plain")
    if chosen is not None and preset_index(chosen) < 0:
        failures.append("Chosen: the program is no longer reported")
    if plain is not None and preset_index(plain) >= 0:
        failures.append("Plain: reports a program that was never chosen")

    takes = sorted(glob.glob(work + "/session/interchange/*/audiofiles/*Bounce*.wav"))
    if len(takes) != 2:
        failures.append("expected the bounce as two float WAV files, found %s" % takes)
    for take in takes:
        fmt, samples = read_float_wav(take)
        if not samples:
            failures.append("%s is not a 32-bit float WAV (%s)" % (take, fmt))
        elif not all(math.isfinite(s) for s in samples):
            failures.append("%s holds a non-finite sample" % take)
        elif max(abs(s) for s in samples) < 1e-3:
            failures.append("%s is silent" % take)

    for failure in failures:
        print("FAIL:", failure)
    print("checked %d parameters of %d tracks, %d bounce files" % (len(saved), len(TRACKS), len(takes)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
