"""Tarquell's parameter layout, value vocabularies and the state-tree forms of
every schema the factory presets are stored at.

Kept in step with source/core/processor/ParameterLayout.cpp and
source/core/base/StateMigration.cpp by hand: the preset writer checks every
written preset by migrating it here the way the plug-in does and comparing the
result with the intended sound.
"""

import math

CURRENT_SCHEMA = 7

OPERATOR_WAVES = ["Sine", "Saw", "Square", "Triangle", "Pulse", "Custom", "Noise"]
ALGORITHMS = ["Series", "Parallel", "Stack", "Ring", "Feedback", "Mix"]
FILTER_TYPES = ["LP", "HP", "BP", "Notch"]
NOTE_DIVISIONS = ["Free", "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/4T", "1/8T", "1/16T"]
LFO_WAVES = ["Sine", "Tri", "Saw", "Sq", "S&H", "Custom", "SawDn"]
LFO_SYNCS = ["Free", "8 bar", "4 bar", "2 bar", "1 bar", "1/2", "1/4", "1/8", "1/16", "1/32",
             "1/4T", "1/8T", "1/16T"]
LFO_DESTINATIONS = [
    "None", "Pitch", "Cutoff", "Res", "Mod1Lvl", "Mod2Lvl", "Volume", "Drive", "Noise", "Spread",
    "Fold", "M1Fine", "M2Fine", "Drift", "CarFine", "DlyTime", "DlyFeed", "DlyMix", "RevSize",
    "RevMix", "LiqDpth", "LiqMix", "RubWarp", "RubMix", "PEnvAmt", "RevDamp", "RevWdth", "RevPdly",
    "DlyDamp", "DlySprd", "LiqRate", "LiqTone", "LiqFeed", "RubTone", "RubStr", "RubFeed", "Porta",
    "E1A", "E1D", "E1S", "E1R", "E2A", "E2D", "E2S", "E2R", "E3A", "E3D", "E3S", "E3R", "PEA",
    "PED", "PES", "PER", "ShpRate", "ShpDep", "M1Coar", "M2Coar", "CCoar", "Tremor", "Vein", "Flux",
    "Vortex", "Helix", "Plasma", "MacTime",
]

NUM_HARMONICS = 32
NUM_SHAPER_STEPS = 32


class Param:
    """One parameter: identifier, default, range and the step its values snap to."""

    def __init__(self, pid, default, lo, hi, kind="float", interval=0.0, choices=None):
        self.id = pid
        self.default = float(default)
        self.lo = float(lo)
        self.hi = float(hi)
        self.kind = kind  # float, int, bool, choice
        self.interval = interval
        self.choices = choices

    def snap(self, value):
        value = min(max(float(value), self.lo), self.hi)
        if self.kind in ("int", "choice", "bool"):
            return float(round(value))
        if self.interval > 0:
            steps = round((value - self.lo) / self.interval)
            value = self.lo + steps * self.interval
            value = round(value, 6)
        return value


def _f(pid, default, lo, hi, interval=0.0):
    return Param(pid, default, lo, hi, "float", interval)


def _i(pid, default, lo, hi):
    return Param(pid, default, lo, hi, "int")


def _b(pid, default):
    return Param(pid, 1.0 if default else 0.0, 0, 1, "bool")


def _c(pid, choices, default):
    return Param(pid, default, 0, len(choices) - 1, "choice", choices=choices)


def _operator(prefix, env):
    return [
        _b(prefix + "_ON", True),
        _c(prefix + "_WAVE", OPERATOR_WAVES, 1),
        _f(prefix + "_PITCH", 0, -24, 24, 0.01),
        _b(prefix + "_KB", True),
        _f(prefix + "_LEVEL", 0.5, 0, 1),
        _i(prefix + "_COARSE", 1, 0, 48),
        _f(prefix + "_FINE", 0, -1000, 1000, 0.1),
        _f(prefix + "_FIXED_FREQ", 440, 20, 16000),
        _i(prefix + "_MULTI", 4, 0, 5),
        _f(env + "_A", 0.01, 0, 5),
        _f(env + "_D", 0.3, 0, 5),
        _f(env + "_S", 0.7, 0, 1),
        _f(env + "_R", 0.3, 0, 8),
    ]


def _lfo(n):
    prefix = "LFO%d_" % n
    params = [
        _f(prefix + "RATE", 1.0, 0.05, 20),
        _c(prefix + "WAVE", LFO_WAVES, 0),
        _c(prefix + "SYNC", LFO_SYNCS, 0),
        _b(prefix + "RETRIG", False),
    ]
    for k in range(1, 9):
        params.append(_c(prefix + "DEST%d" % k, LFO_DESTINATIONS, 0))
        params.append(_f(prefix + "AMT%d" % k, 0, -1, 1, 0.01))
    return params


def _build_layout():
    params = [
        _f("VORTEX", 0.5, 0, 1), _f("HELIX", 0.0, 0, 1), _f("PLASMA", 0.5, 0, 1),
        _f("MACRO_TIME", 0.5, 0, 1),
    ]
    params += _operator("MOD1", "ENV1")
    params += _operator("MOD2", "ENV2")
    params += [
        _c("CAR_WAVE", OPERATOR_WAVES, 0), _i("CAR_OCTAVE", 0, -2, 2), _i("CAR_COARSE", 1, 0, 48),
        _f("CAR_FINE", 0, -1000, 1000, 0.1), _f("CAR_FIXED_FREQ", 440, 20, 16000),
        _i("CAR_MULTI", 4, 0, 5), _b("CAR_KB", True),
        _f("ENV3_A", 0.01, 0, 5), _f("ENV3_D", 0.3, 0, 5), _f("ENV3_S", 1.0, 0, 1),
        _f("ENV3_R", 0.3, 0, 8),
        _f("CAR_DRIFT", 0, 0, 1), _f("CAR_NOISE", 0, 0, 1), _f("CAR_SPREAD", 0, 0, 1),
    ]
    params += [
        _f("TREMOR", 0, 0, 1), _f("VEIN", 0, 0, 1), _f("FLUX", 0, 0, 1), _b("XOR_ON", False),
        _b("SYNC", False), _c("FM_ALGO", ALGORITHMS, 0),
    ]
    params += [
        _b("PENV_ON", False), _f("PENV_AMT", 0, -96, 96, 0.1), _f("PENV_A", 0.001, 0, 5),
        _f("PENV_D", 0.15, 0, 5), _f("PENV_S", 0, 0, 1), _f("PENV_R", 0.1, 0, 8),
    ]
    params += [
        _b("FILT_ON", True), _c("FILT_TYPE", FILTER_TYPES, 0), _f("FILT_CUTOFF", 20000, 20, 20000),
        _f("FILT_RES", 0, 0, 1),
    ]
    params += [
        _b("DLY_ON", False), _f("DLY_TIME", 0.3, 0.01, 2), _c("DLY_SYNC", NOTE_DIVISIONS, 0),
        _f("DLY_FEED", 0.3, 0, 0.9), _f("DLY_DAMP", 0.3, 0, 1), _f("DLY_MIX", 0.5, 0, 1),
        _b("DLY_PING", False), _f("DLY_SPREAD", 0, 0, 1),
        _b("REV_ON", False), _f("REV_SIZE", 0.3, 0, 1), _f("REV_DAMP", 0.5, 0, 1),
        _f("REV_MIX", 0.5, 0, 1), _f("REV_WIDTH", 1.0, 0, 1), _f("REV_PDLY", 0, 0, 200, 1),
    ]
    params += [
        _b("LIQ_ON", False), _f("LIQ_RATE", 0.5, 0.05, 3), _f("LIQ_DEPTH", 0.5, 0, 1),
        _f("LIQ_TONE", 0.5, 0, 1), _f("LIQ_FEED", 0.2, 0, 0.8), _f("LIQ_MIX", 0.6, 0, 1),
    ]
    params += [
        _b("RUB_ON", False), _f("RUB_TONE", 0.5, 0, 1), _f("RUB_STRETCH", 0.3, 0, 1),
        _f("RUB_WARP", 0, 0, 1), _f("RUB_MIX", 0.6, 0, 1), _f("RUB_FEED", 0, 0, 1),
    ]
    for n in (1, 2, 3):
        params += _lfo(n)
    params += [
        _b("SHAPER_ON", False), _c("SHAPER_SYNC", NOTE_DIVISIONS, 0),
        _f("SHAPER_RATE", 4.0, 0.1, 20), _f("SHAPER_DEPTH", 0.75, 0, 1), _b("SHAPER_RETRIG", False),
    ]
    params += [
        _f("VOLUME", 0.5, 0, 1), _f("DRIVE", 1.0, 1, 10, 0.01), _b("MONO", True), _b("RETRIG", True),
        _f("PORTA", 0, 0, 1, 0.001), _f("DISP_AMT", 0, 0, 1), _i("OCTAVE", 0, -4, 4),
    ]
    for prefix in ("MOD1_H", "MOD2_H", "CAR_H"):
        for i in range(NUM_HARMONICS):
            params.append(_f("%s%02d" % (prefix, i), 1.0 if i == 0 else 0.0, 0, 1))
    for i in range(NUM_SHAPER_STEPS):
        params.append(_f("SHAPER_S%02d" % i, 1.0, 0, 1))
    return params


LAYOUT = _build_layout()
BY_ID = {p.id: p for p in LAYOUT}
NAMED = [p for p in LAYOUT if not (p.id.startswith(("MOD1_H", "MOD2_H", "CAR_H", "SHAPER_S"))
                                   and p.id[-2:].isdigit())]
assert len(LAYOUT) == 286 and len(NAMED) == 158


def choice_index(pid, text):
    return BY_ID[pid].choices.index(text)


# ---------------------------------------------------------------- LFO curves

DEFAULT_SINE_CURVE = [(0, 0.5, 0.418, 0), (0.25, 1, 0.418, 0), (0.5, 0.5, -0.418, 0),
                      (0.75, 0, -0.418, 0), (1, 0.5, 0, 0)]


def default_curve_for_wave(wave):
    def flat(points):
        return [(x, y, 0.0, 0) for x, y in points]

    if wave == 0:
        return list(DEFAULT_SINE_CURVE)
    if wave == 1:
        return flat([(0, 0.5), (0.25, 1), (0.5, 0.5), (0.75, 0), (1, 0.5)])
    if wave == 2:
        return flat([(0, 0), (0.999, 1), (1, 0)])
    if wave == 3:
        return flat([(0, 1), (0.499, 1), (0.5, 0), (0.999, 0), (1, 1)])
    if wave == 4:
        return flat([(0, 0.2), (0.249, 0.2), (0.25, 0.8), (0.499, 0.8), (0.5, 0.4), (0.749, 0.4),
                     (0.75, 0.6), (0.999, 0.6), (1, 0.2)])
    if wave == 6:
        return flat([(0, 1), (0.999, 0), (1, 1)])
    return flat([(0, 0.5), (1, 0.5)])


def fixed(value, decimals):
    text = "%.*f" % (decimals, value)
    if float(text) == 0.0:
        text = text.lstrip("-")  # never write a negative zero
    return text


def normalise_curve(points):
    """The invariants the plug-in enforces on a curve, so that what we write is
    what it plays: sorted, spanning 0..1, last point closing on the first."""
    pts = sorted(((float(x), float(y), float(t), int(k)) for x, y, t, k in points), key=lambda p: p[0])
    pts[0] = (0.0,) + pts[0][1:]
    pts[-1] = (1.0, pts[0][1], 0.0, pts[-1][3])
    return [(x, min(max(y, 0.0), 1.0), min(max(t, -0.99), 0.99), k) for x, y, t, k in pts]


def curve_text(points):
    return ";".join("%s,%s,%s,%d" % (fixed(x, 3), fixed(y, 3), fixed(t, 3), k) for x, y, t, k in points)


def _bend(a, t):
    t = min(max(t, -1.0), 1.0)
    if abs(t) < 1e-6:
        return a
    e = min(max(t * 0.5 + 0.5, 0.0001), 0.9999)
    return a / ((1.0 / e - 2.0) * (1.0 - a) + 1.0)


def evaluate_curve(points, x):
    if len(points) < 2:
        return 0.5
    x = min(max(x, 0.0), 1.0)
    s = len(points) - 2
    for i in range(len(points) - 1):
        if points[i + 1][0] >= x:
            s = i
            break
    x0, y0, t, kind = points[s]
    x1, y1 = points[s + 1][0], points[s + 1][1]
    if kind == 1:
        return min(max(y0, 0.0), 1.0)
    if x1 - x0 < 1e-6:
        return min(max(y1, 0.0), 1.0)
    u = min(max((x - x0) / (x1 - x0), 0.0), 1.0)
    if y1 < y0:
        t = -t
    return min(max(_bend(u, t) * (y1 - y0) + y0, 0.0), 1.0)


def legacy_table_text(points, count):
    """The old table form of a curve: `count` evenly spaced samples."""
    return ",".join(fixed(evaluate_curve(points, i / (count - 1)), 4) for i in range(count))


# ---------------------------------------------------------- old-schema forms

MIDDLE_C_HZ = 261.6255653


def frequency_to_ratio(x):
    best_coarse, best = 0, abs(math.log2(x / 0.5))
    if not best < 1e9:
        best_coarse, best = 1, 1e9
    for k in range(1, 49):
        d = abs(math.log2(x / k))
        if d < best:
            best_coarse, best = k, d
    r = 0.5 if best_coarse == 0 else float(best_coarse)
    return best_coarse, math.log2(x / r) * 1200.0


def round_tenth(v):
    return math.floor(abs(v) * 10.0 + 0.5) / 10.0 * (1 if v >= 0 else -1)


def ratio_semitones(coarse, cents):
    """Old operator pitch (semitones) that the migration turns back into this ratio."""
    ratio = 0.5 if coarse == 0 else float(coarse)
    return 12.0 * math.log2(ratio) + cents / 100.0
