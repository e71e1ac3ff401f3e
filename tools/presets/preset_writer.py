"""Turns a Sound into the .prst XML of the schema it is stored at, and checks
that migrating that XML the way the plug-in does gives back the sound."""

import math
import uuid
from xml.sax.saxutils import quoteattr

from tarquell_params import (BY_ID, LAYOUT, MIDDLE_C_HZ, NAMED, curve_text, default_curve_for_wave, fixed, frequency_to_ratio,
                             legacy_table_text, ratio_semitones, round_tenth)

UUID_NAMESPACE = uuid.UUID("6f1c2a7e-3b9d-4e52-9a41-7d0c5e8b2f63")

# When each schema was current; older presets carry the date of their time.
UPDATED_AT = {
    1: "2021-03-02T09:14:00.000+01:00",
    2: "2021-09-20T16:40:00.000+02:00",
    3: "2022-02-11T11:05:00.000+01:00",
    4: "2022-10-04T13:30:00.000+02:00",
    6: "2023-06-19T10:22:00.000+02:00",
    7: "2024-04-08T12:00:00.000+02:00",
}
PRESET_VERSION = {1: 4, 2: 3, 3: 3, 4: 2, 6: 2, 7: 1}

LEGACY_TABLE_SIZE = 64
OLD_MACRO_NAMES = {"VORTEX": "CORTEX", "HELIX": "ICHOR"}
RATIO_PARAMS = {"MOD1_COARSE", "MOD1_FINE", "MOD1_FIXED_FREQ", "MOD1_MULTI", "MOD2_COARSE",
                "MOD2_FINE", "MOD2_FIXED_FREQ", "MOD2_MULTI", "CAR_COARSE", "CAR_FINE",
                "CAR_FIXED_FREQ", "CAR_KB", "CAR_NOISE", "CAR_SPREAD"}
CARRIER_OCTAVES = {0: -1, 1: 0, 2: 1, 4: 2}


def value_text(value):
    value = float(value)
    if value == int(value) and abs(value) < 1e9:
        return "%d.0" % int(value)
    return ("%.6f" % value).rstrip("0")


def preset_uuid(name):
    return uuid.uuid5(UUID_NAMESPACE, "factory/" + name).hex


def lfo_curve_or_default(sound, n):
    curve = sound.curves[n - 1]
    if curve is not None:
        return curve
    return default_curve_for_wave(int(sound.p["LFO%d_WAVE" % n]))


# --------------------------------------------------------- schema 1 operators

def _old_operator_pitch(sound, prefix):
    """The schema-1 pitch and keyboard switch that migrate to this operator's ratio."""
    p = sound.p
    if p[prefix + "_KB"] > 0.5:
        pitch = BY_ID[prefix + "_PITCH"].snap(
            ratio_semitones(int(p[prefix + "_COARSE"]), p[prefix + "_FINE"]))
        return pitch, 1.0
    if p[prefix + "_MULTI"] != 4:
        raise ValueError("%s: schema 1 knows fixed frequencies only at multiplier x1" % sound.name)
    pitch = BY_ID[prefix + "_PITCH"].snap(12.0 * math.log2(p[prefix + "_FIXED_FREQ"] / MIDDLE_C_HZ))
    return pitch, 0.0


def _old_carrier_octave(sound):
    p = sound.p
    if p["CAR_KB"] < 0.5 or p["CAR_NOISE"] != 0 or p["CAR_SPREAD"] != 0 or p["CAR_FINE"] != 0:
        raise ValueError("%s: schema 1 has a plain key-tracked carrier only" % sound.name)
    coarse = int(p["CAR_COARSE"])
    if coarse not in CARRIER_OCTAVES:
        raise ValueError("%s: schema 1 carrier ratio must be an octave" % sound.name)
    return float(CARRIER_OCTAVES[coarse])


# -------------------------------------------------------------- tree forms

def stored_form(sound):
    """(params, attributes): the PARAM children in order and the table
    attributes of the sound's schema."""
    schema = sound.schema
    p = dict(sound.p)
    params = []
    attributes = []

    if schema <= 4:
        for n in (1, 2, 3):
            wave = int(p["LFO%d_WAVE" % n])
            if sound.curves[n - 1] is None and wave == 5:
                raise ValueError("%s: a Custom LFO needs its table" % sound.name)
    if schema < 7 and p["SHAPER_RETRIG"] != 0:
        raise ValueError("%s: shaper retrigger came with schema 7" % sound.name)

    if schema == 1:
        for n in (1, 2, 3):
            if any(p["LFO%d_DEST%d" % (n, k)] != 0 for k in range(1, 9)):
                raise ValueError("%s: schema 1 had no global LFOs" % sound.name)
        if any(sound.harmonics[w] is not None for w in sound.harmonics):
            raise ValueError("%s: schema 1 had no drawn harmonics" % sound.name)
        for prefix in ("MOD1", "MOD2"):
            p[prefix + "_PITCH"], p[prefix + "_KB"] = _old_operator_pitch(sound, prefix)
        p["CAR_OCTAVE"] = _old_carrier_octave(sound)

    for param in LAYOUT:
        pid = param.id
        if schema == 1 and (pid in RATIO_PARAMS or pid.startswith("LFO")):
            continue
        if schema == 1 and pid[:-2].endswith("_H"):
            continue
        if schema < 7 and pid == "SHAPER_RETRIG":
            continue
        if pid in NAMED_IDS:
            value = p[pid]
        elif pid.startswith("SHAPER_S"):
            value = sound.shaper_table()[int(pid[-2:])]
        else:
            which = {"MOD1_H": "mod1", "MOD2_H": "mod2", "CAR_H": "car"}[pid[:-2]]
            value = min(sound.harmonic_table(which)[int(pid[-2:])], 1.0)
        out_id = OLD_MACRO_NAMES.get(pid, pid) if schema <= 2 else pid
        params.append((out_id, value))
        if 2 <= schema <= 3 and pid.startswith("LFO") and pid.endswith("_RETRIG"):
            params.append((pid[:5] + "VEL", 0.0))

    attributes.append(("shaperTable", ",".join(fixed(v, 3) for v in sound.shaper_table())))
    for n in (1, 2, 3):
        curve = sound.curves[n - 1]
        if schema >= 5:
            attributes.append(("lfo%dCurve" % n, curve_text(lfo_curve_or_default(sound, n))))
        elif curve is not None:
            attributes.append(("lfo%dTable" % n, legacy_table_text(curve, LEGACY_TABLE_SIZE)))
    if schema >= 2:
        for which in ("mod1", "mod2", "car"):
            amps = sound.harmonic_table(which)
            attributes.append((which + "Harmonics", ",".join(fixed(a, 4) for a in amps)))
    return params, attributes


NAMED_IDS = {param.id for param in NAMED}


# ----------------------------------------------------- migration, mirrored

def migrate(schema, params, attributes):
    """The plug-in's migration on a (params, attributes) form, for checking."""
    params = [list(item) for item in params]
    attrs = dict(attributes)

    def first(pid):
        for item in params:
            if item[0] == pid:
                return item[1]
        return None

    def last(pid):
        for item in reversed(params):
            if item[0] == pid:
                return item[1]
        return None

    def step_a():
        if first("MOD1_COARSE") is not None:
            return
        for m in ("MOD1", "MOD2"):
            pitch = last(m + "_PITCH") or 0.0
            kb = last(m + "_KB")
            keyboard = True if kb is None else kb > 0.5
            ratio = 2.0 ** (pitch / 12.0)
            if keyboard:
                coarse, cents = frequency_to_ratio(ratio)
                params.extend([[m + "_COARSE", coarse], [m + "_FINE", round_tenth(cents)],
                               [m + "_FIXED_FREQ", 440.0], [m + "_MULTI", 4.0]])
            else:
                f = min(max(ratio * MIDDLE_C_HZ, 20.0), 16000.0)
                params.extend([[m + "_COARSE", 1.0], [m + "_FINE", 0.0], [m + "_FIXED_FREQ", f],
                               [m + "_MULTI", 4.0]])
        octave = int(first("CAR_OCTAVE") or 0)
        coarse, cents = frequency_to_ratio(2.0 ** octave)
        params.extend([["CAR_COARSE", coarse], ["CAR_FINE", round_tenth(min(max(cents, -1000), 1000))],
                       ["CAR_FIXED_FREQ", 440.0], ["CAR_KB", 1.0], ["CAR_NOISE", 0.0],
                       ["CAR_SPREAD", 0.0]])

    def step_b():
        if first("LFO1_RATE") is not None:
            return
        for n in (1, 2, 3):
            params.extend([["LFO%d_RATE" % n, 1.0], ["LFO%d_WAVE" % n, 0.0], ["LFO%d_SYNC" % n, 3.0],
                           ["LFO%d_RETRIG" % n, 0.0]])
            for k in range(1, 9):
                params.extend([["LFO%d_DEST%d" % (n, k), 0.0], ["LFO%d_AMT%d" % (n, k), 0.0]])

    def step_c():
        for item in params:
            if item[0] == "CORTEX":
                item[0] = "VORTEX"
            elif item[0] == "ICHOR":
                item[0] = "HELIX"

    def step_d():
        params[:] = [item for item in params if item[0] not in ("LFO1_VEL", "LFO2_VEL", "LFO3_VEL")]

    def step_e():
        for n in (1, 2, 3):
            w = int(first("LFO%d_WAVE" % n) or 0)
            if w == 5 or not 0 <= w <= 6:
                continue
            attrs["lfo%dCurve" % n] = curve_text(default_curve_for_wave(w))

    def step_f():
        for n in (1, 2, 3):
            if "lfo%dCurve" % n in attrs:
                attrs.pop("lfo%dTable" % n, None)

    def step_g():
        if first("SHAPER_RETRIG") is None:
            params.append(["SHAPER_RETRIG", 0.0])

    steps = [step_a, step_b, step_c, step_d, step_e, step_f, step_g]
    for step in steps[(0 if schema <= 1 else schema):]:
        step()
    return params, attrs


def check_migrates_to_sound(sound, params, attributes):
    migrated, attrs = migrate(sound.schema, params, attributes)
    applied = {}
    for pid, value in migrated:
        if pid in BY_ID:
            applied[pid] = BY_ID[pid].snap(value)  # later duplicates win, as in the tree
    missing = sorted(NAMED_IDS - set(applied))
    if missing:
        raise ValueError("%s: after migration these parameters are missing: %s" % (sound.name, missing))
    for pid in NAMED_IDS:
        if pid in ("MOD1_PITCH", "MOD2_PITCH", "CAR_OCTAVE"):
            continue  # kept for old states only; nothing reads them
        want = sound.p[pid]
        if abs(applied[pid] - want) > 1e-3 * max(1.0, abs(want)):
            raise ValueError("%s: %s migrates to %r, the sound wants %r" % (sound.name, pid, applied[pid], want))
    for n in (1, 2, 3):
        curve = sound.curves[n - 1]
        if curve is None:
            want = curve_text(lfo_curve_or_default(sound, n))
            if attrs.get("lfo%dCurve" % n) != want:
                raise ValueError("%s: LFO %d curve does not survive migration" % (sound.name, n))
        elif sound.schema >= 5:
            if attrs.get("lfo%dCurve" % n) != curve_text(curve):
                raise ValueError("%s: LFO %d curve lost" % (sound.name, n))
        elif "lfo%dTable" % n not in attrs or "lfo%dCurve" % n in attrs:
            raise ValueError("%s: LFO %d legacy table lost" % (sound.name, n))
    if attrs.get("schemaVersion", None) is not None:
        raise AssertionError("schemaVersion is written by the writer, not the form")


# ------------------------------------------------------------------ XML text

def preset_xml(sound, with_declaration):
    params, attributes = stored_form(sound)
    check_migrates_to_sound(sound, params, attributes)

    root = [("name", sound.name), ("category", sound.category), ("pack", "Factory"),
            ("author", "Brisnook Audio"), ("uuid", preset_uuid(sound.name)),
            ("version", str(PRESET_VERSION[sound.schema])), ("updatedAt", UPDATED_AT[sound.schema])]
    if sound.schema > 1:
        root.append(("schemaVersion", str(sound.schema)))
    root += attributes

    eol = "\r\n" if with_declaration else "\n"
    lines = []
    if with_declaration:
        lines.append('<?xml version="1.0" encoding="UTF-8"?>')
        lines.append("")
    lines.append("<TarquellState " + " ".join("%s=%s" % (k, quoteattr(v)) for k, v in root) + ">")
    for pid, value in params:
        lines.append('  <PARAM id="%s" value="%s"/>' % (pid, value_text(value)))
    lines.append("</TarquellState>")
    return eol.join(lines) + eol
