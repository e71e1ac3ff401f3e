#!/usr/bin/env python3
"""Checks the parameter table of tarquell_params.py against the built plug-in.

    python3 tools/presets/check_params.py HOST BUNDLE

Loads the bundle in the headless host (HOST is build/tools/tarquell-host),
which prints what a DAW sees of every parameter and saves a fresh instance's
state, and compares that with LAYOUT: the order and identifiers, the defaults,
the ranges with their steps and choices, and which parameters are automatable.
Prints every mismatch and exits with 1 when there is one.

Through VST3 a host sees an identifier only as JUCE's hash of it and a value
only as text, so the identifiers are compared by hash (and by name in the
saved state, which also holds every default in plain units), and the ranges
by the texts at both ends, whose decimals follow from the step size.
"""

import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from tarquell_params import LAYOUT, NAMED  # noqa: E402


def vst3_id(pid):
    """JUCE's VST3 parameter id: String::hashCode with the top bit cleared."""
    h = 0
    for ch in pid:
        h = (31 * h + ord(ch)) & 0xFFFFFFFF
    return str(h & 0x7FFFFFFF)


def decimals_for(interval):
    """The decimals JUCE's float parameters show for a step size."""
    if interval == 0:
        return 7
    if interval == int(interval):
        return 0
    places, v = 7, abs(round(interval * 10 ** 7))
    while v % 10 == 0 and places > 0:
        places, v = places - 1, v // 10
    return places


def decimals_of(text):
    return len(text.split(".")[1]) if "." in text else 0


def run_host(host, bundle, folder):
    state_file = os.path.join(folder, "fresh.state")
    env = dict(os.environ, TARQUELL_DATA_ROOT=os.path.join(folder, "data"))
    result = subprocess.run([host, bundle, "--json", "--save-state", state_file], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    if result.returncode != 0:
        raise SystemExit("host failed (%d): %s" % (result.returncode, result.stderr.decode(errors="replace")))
    info = json.loads(result.stdout.decode("utf-8"))
    with open(state_file, "rb") as f:
        blob = f.read()
    if blob[:4] != b"VC2!":
        raise SystemExit("the saved state is not in JUCE's binary XML form")
    size = int.from_bytes(blob[4:8], "little")
    root = ET.fromstring(blob[8:8 + size].rstrip(b"\0"))
    defaults = {c.get("id"): float(c.get("value")) for c in root if c.tag == "PARAM"}
    return info["parameters"], defaults


def compare_range(p, seen, problems):
    def problem(text):
        problems.append("%s: %s" % (p.id, text))

    low, high, steps = seen["textAt0"], seen["textAt1"], seen["numSteps"]
    if p.kind == "bool":
        if (steps, low, high) != (2, "Off", "On"):
            problem("expected a switch, the plug-in shows %d steps %r..%r" % (steps, low, high))
    elif p.kind == "choice":
        if (steps, low, high) != (len(p.choices), p.choices[0], p.choices[-1]):
            problem("expected %d choices %r..%r, the plug-in shows %d %r..%r"
                    % (len(p.choices), p.choices[0], p.choices[-1], steps, low, high))
    elif p.kind == "int":
        if (low, high) != ("%d" % p.lo, "%d" % p.hi):
            problem("expected %d..%d, the plug-in shows %r..%r" % (p.lo, p.hi, low, high))
    else:
        places = decimals_for(p.interval)
        tolerance = 0.5 * 10 ** -places + 1e-6 * max(abs(p.lo), abs(p.hi))
        try:
            ends = (float(low), float(high))
        except ValueError:
            ends = None
        if ends is None or abs(ends[0] - p.lo) > tolerance or abs(ends[1] - p.hi) > tolerance:
            problem("expected %g..%g, the plug-in shows %r..%r" % (p.lo, p.hi, low, high))
        elif decimals_of(low) != places or decimals_of(high) != places:
            problem("expected step %g (%d decimals), the plug-in shows %r..%r"
                    % (p.interval, places, low, high))


def check(parameters, defaults):
    problems = []
    if len(defaults) != len(LAYOUT):
        problems.append("the table has %d parameters, the plug-in %d" % (len(LAYOUT), len(defaults)))
    for pid in sorted(set(defaults) - {p.id for p in LAYOUT}):
        problems.append("%s: in the plug-in, missing from the table" % pid)

    named = {p.id for p in NAMED}
    for index, p in enumerate(LAYOUT):
        if index >= len(parameters) or parameters[index]["id"] != vst3_id(p.id):
            problems.append("%s: not the plug-in's parameter %d" % (p.id, index))
            continue
        seen = parameters[index]
        if p.id not in defaults:
            problems.append("%s: missing from the plug-in's state" % p.id)
        elif abs(defaults[p.id] - p.default) > 1e-5 * max(1.0, abs(p.default)):
            problems.append("%s: default %g in the table, %g in the plug-in" % (p.id, p.default, defaults[p.id]))
        if seen["automatable"] != (p.id in named):
            problems.append("%s: automatable is %s in the plug-in" % (p.id, seen["automatable"]))
        compare_range(p, seen, problems)
    return problems


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__.strip().splitlines()[2].strip())
    with tempfile.TemporaryDirectory() as folder:
        parameters, defaults = run_host(sys.argv[1], sys.argv[2], folder)
    problems = check(parameters, defaults)
    for line in problems:
        print(line)
    if problems:
        print("%d mismatches between tools/presets/tarquell_params.py and the plug-in" % len(problems))
        return 1
    print("tools/presets/tarquell_params.py matches the plug-in's %d parameters" % len(LAYOUT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
