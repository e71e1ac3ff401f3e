"""Harmonic spectra, shaper step patterns and LFO curves the factory sounds
draw from. Everything is computed, never random, so the output is stable."""

import math

N = 32


def saw(count=N, tilt=1.0):
    return [1.0 / (k ** tilt) for k in range(1, count + 1)] + [0.0] * (N - count)


def square(count=N):
    return [(1.0 / k if k % 2 else 0.0) for k in range(1, count + 1)] + [0.0] * (N - count)


def partials(mapping):
    """{harmonic number: amplitude}."""
    amps = [0.0] * N
    for harmonic, amp in mapping.items():
        amps[harmonic - 1] = amp
    return amps


def formant(fundamental, formants, rolloff=0.8):
    """A voiced spectrum: harmonics of `fundamental` Hz weighted by resonances
    [(centre Hz, width Hz, gain)], over a gentle source rolloff."""
    amps = []
    for k in range(1, N + 1):
        f = fundamental * k
        env = sum(g * math.exp(-((f - c) / w) ** 2) for c, w, g in formants)
        amps.append((0.15 + env) / (k ** rolloff))
    peak = max(amps)
    return [round(a / peak, 4) for a in amps]


VOWEL_A = [(730, 160, 1.0), (1090, 200, 0.6), (2440, 300, 0.25)]
VOWEL_O = [(570, 140, 1.0), (840, 180, 0.5), (2410, 300, 0.15)]
VOWEL_U = [(300, 120, 1.0), (870, 200, 0.3), (2240, 300, 0.1)]
VOWEL_I = [(270, 110, 0.9), (2290, 300, 0.7), (3010, 300, 0.4)]
VOWEL_E = [(530, 130, 1.0), (1840, 250, 0.55), (2480, 300, 0.3)]


def organ(drawbars):
    """Drawbar-style: 16', 8', 5 1/3', 4', 2 2/3', 2', 1 3/5', 1 1/3', 1' on harmonics 1..8
    of the 16' pitch."""
    feet = [1, 2, 3, 4, 6, 8, 10, 12, 16]
    amps = [0.0] * N
    for harmonic, level in zip(feet, drawbars):
        amps[harmonic - 1] += level / 8.0
    return amps


# -------------------------------------------------------------- shaper steps

def gate(pattern, low=0.0):
    """A 32-step gate from a pattern of 'x' (open), '-' (half) and '.' (closed),
    repeated to fill the cycle."""
    level = {"x": 1.0, "-": 0.5, ".": low}
    steps = [level[c] for c in pattern]
    while len(steps) < 32:
        steps += steps
    return steps[:32]


def pump(steps_per_beat=8, curve=1.8):
    """Side-chain style ducking: a fast dip on each beat recovering along a curve."""
    out = []
    for i in range(32):
        pos = (i % steps_per_beat) / float(steps_per_beat)
        out.append(round(min(1.0, pos ** (1.0 / curve) * 1.1), 3))
    return out


def bursts(count, spacing, tail_steps=32):
    """Clap-like: `count` short openings `spacing` steps apart, then open."""
    out = [0.0] * 32
    for b in range(count):
        at = b * spacing
        if at < 32:
            out[at] = 1.0
            if at + 1 < 32:
                out[at + 1] = 0.35
    for i in range(count * spacing, min(32, tail_steps)):
        out[i] = 1.0
    return out


def decay_steps(start=1.0, factor=0.85):
    return [round(start * factor ** i, 3) for i in range(32)]


def stutter(seed_pattern):
    """Irregular glitch steps from a digit string (0-9 as tenths)."""
    steps = [int(c) / 9.0 for c in seed_pattern]
    while len(steps) < 32:
        steps += steps
    return [round(v, 3) for v in steps[:32]]


# ---------------------------------------------------------------- LFO curves

def ramp_up(tension=0.0):
    return [(0, 0.0, tension, 0), (0.999, 1.0, 0, 0), (1, 0.0, 0, 0)]


def ramp_down(tension=0.5):
    return [(0, 1.0, tension, 0), (0.999, 0.0, 0, 0), (1, 1.0, 0, 0)]


def steps_curve(levels):
    """A stepped sequence: one held level per equal slot."""
    n = len(levels)
    pts = [(i / float(n), levels[i], 0.0, 1) for i in range(n)]
    pts.append((1.0, levels[0], 0.0, 0))
    return pts


def swell(peak_at=0.7, tension=0.4):
    return [(0, 0.0, tension, 0), (peak_at, 1.0, -tension, 0), (1, 0.0, 0, 0)]


def bounce():
    return [(0, 1.0, -0.6, 0), (0.3, 0.0, 0.5, 0), (0.45, 0.6, -0.5, 0), (0.6, 0.0, 0.5, 0),
            (0.7, 0.3, -0.5, 0), (0.8, 0.0, 0, 0), (1, 1.0, 0, 0)]


def wobble_shape():
    return [(0, 0.0, 0.6, 0), (0.35, 1.0, -0.3, 0), (0.5, 0.4, 0.3, 0), (0.7, 0.9, -0.5, 0),
            (1, 0.0, 0, 0)]
