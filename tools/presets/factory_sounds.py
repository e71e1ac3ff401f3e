"""The 154 factory sounds, in the order the plug-in lists its resources.

Each entry is a small function that starts from a category archetype and
shapes it; `SCHEMAS` says which older state schema a preset is kept at (the
factory set exercises the migration for real), everything else is current.
"""

from levels import apply_levels
from sound import Sound
from spectra import (VOWEL_A, VOWEL_E, VOWEL_I, VOWEL_O, VOWEL_U, bounce, bursts, decay_steps,
                     formant, gate, organ, partials, pump, ramp_down, ramp_up, saw, square,
                     steps_curve, stutter, swell, wobble_shape)

ORDER = [
    "Init", "abduction", "Aggrotuff", "alien perc", "Anvil", "babylon", "barf growl", "beefy snare",
    "bloop", "Brainperc", "bubble puncher", "Bubbler Bump", "Bulldog", "datacenter",
    "depreco square", "digital dreamland", "Droid", "dystopia", "flex latex", "floating tinitus",
    "formanty reese", "harsh gurgle", "How Minus", "Inharmolead", "Intermod", "malaise", "multiply",
    "og dubstep wobble", "og grime wob", "Psyop", "rave stabby", "Rizzler", "screamy snap",
    "send help", "sine alternator", "slavic", "soft glass", "sophism", "Stack Me", "Stomper",
    "telekom", "Thinkpad", "twangy", "wasteland", "yeay shot", "Zoning Out", "808 Distorted",
    "Alarm Kick", "Alarma", "Alien Farm", "Aquakick", "Balise", "Base Kick 2", "Base Kick",
    "Bass Nectar", "Bassissm", "Bit Snap", "Bubble Pop", "Cave Kick", "Choir", "Clap Move",
    "Click Dust", "Click Me", "Coos", "Crackle", "Crispy Alien", "Crispy", "Crystal", "Cute Voice",
    "Debris", "Deeper", "Digi Bell", "Digi Rim", "Disaster", "Donkish", "Drama", "Drifter",
    "Dystopian Stab", "Electric Cicada", "Emopluck", "Ethereal Pad", "FM Kick", "Floppy", "Gargle",
    "Glass Pluck", "Glide Kick", "Glitch Perc", "Glitch Pop", "Glitchorama", "Grit", "Grotesque",
    "Hard Kick", "Harder Kick", "Harsh", "Hazard", "Hex Drum", "Hyperkey 2", "Hyperkey",
    "Interference Blast", "Kick Body", "Kick Stubborn", "Laser Pluck", "Lento Reverse",
    "Lethal Noise", "Metal Slap", "Micro Blip", "Moisture", "Morning Jogger", "Mover Groover",
    "Mythologics 64", "Neo", "No Access", "Nonchalant", "Nuclear Trick", "Overdoser", "Pew Pew",
    "Psy Bass 2", "Psy Bass 3", "Psy Bass", "Psy Sweep", "Psycopter", "Retrology",
    "Reverse Rubber", "Riser Complainer", "Riser Engine", "Riser Illness", "Saturn", "Score",
    "Shimmer", "Sight Fight", "Sirens", "Slammer", "Slap Clap", "Snare Laser", "Snare Slap",
    "Snob Squelch", "Sonar", "Space Mysteries", "Squeezed", "Static Burst", "Surdana", "Swipe 2",
    "Swipe", "Tear Drop", "Throat Chant", "Tin Can", "Toy Piano", "Toy Scratcher", "Toy Snare",
    "Volt Layer", "Warm Cloud", "Water Species", "Wobble hARSH", "Worm Cave",
]

# Presets kept at an older schema; the rest are stored at the current one.
SCHEMAS = {
    1: ["Bulldog", "twangy", "Retrology", "Toy Piano", "Base Kick", "Kick Body", "Bassissm"],
    2: ["Neo", "Deeper", "Psy Bass", "Crystal", "Hard Kick", "Snare Slap"],
    3: ["Psy Bass 2", "Digi Bell", "Warm Cloud", "Tin Can", "Sirens", "Emopluck"],
    4: ["Psy Bass 3", "Hyperkey", "Choir", "Sonar", "og grime wob", "FM Kick"],
    6: ["Hyperkey 2", "Base Kick 2", "Swipe", "Score", "Drifter", "Glass Pluck", "Mover Groover"],
}

SOUNDS = {}


def preset(name, category):
    def register(fn):
        SOUNDS[name] = (category, fn)
        return fn

    return register


# ================================================================ archetypes

def kick(s, start=36.0, sweep=0.06, decay=0.45, click=0.15, body=0.0, drive=2.0, volume=0.7,
         octave=-1, fold=0.0, noise=0.0, cutoff=9000, click_ratio=5):
    """A pitched sine thump: a fast downward pitch sweep, a short click from a
    high modulator and no sustain."""
    s.mod(1, "Sine", ratio=click_ratio, level=click, a=0, d=0.025, s=0, r=0.02)
    s.mod(2, "Sine", ratio=1, level=body, a=0, d=0.12, s=0, r=0.05)
    s.algo("Parallel")
    s.car("Sine", a=0, d=decay, s=0, r=0.12, noise=noise)
    s.penv(start, a=0, d=sweep, s=0, r=0.05)
    s.filt("LP", cutoff, 0.0)
    s.glob(volume=volume, drive=drive, mono=True, retrig=True, fold=fold, octave=octave)
    return s


def snare(s, tone=1, noise=0.55, decay=0.22, cutoff=1200, kind="HP", res=0.1, sweep=12.0,
          drive=1.6, volume=0.6):
    s.mod(1, "Sine", ratio=3, level=0.12, a=0, d=0.04, s=0, r=0.03)
    s.mod(2, "Sine", ratio=tone, level=0.05, a=0, d=0.08, s=0, r=0.05)
    s.algo("Parallel")
    s.car("Sine", a=0, d=decay, s=0, r=0.1, noise=noise)
    s.penv(sweep, a=0, d=0.03, s=0, r=0.03)
    s.filt(kind, cutoff, res)
    s.glob(volume=volume, drive=drive, mono=False, octave=0)
    return s


def clap(s, bursts_count=3, spacing=2, decay=0.3, cutoff=1400, res=0.35, volume=0.6, rate=3.0):
    s.mod_off(1)
    s.mod_off(2)
    s.car("Sine", a=0, d=decay, s=0, r=0.15, noise=1.0)
    s.filt("BP", cutoff, res)
    s.shape(bursts(bursts_count, spacing), rate=rate, depth=1.0, retrig=True)
    s.glob(volume=volume, drive=1.8, mono=True)
    return s


def metal(s, car_ratio=2, mod_ratio=7, fine=0.0, level=0.3, decay=0.5, noise=0.0, cutoff=12000,
          volume=0.5):
    """Inharmonic struck metal: a modulator at a non-octave ratio to the carrier."""
    s.mod(1, "Sine", ratio=mod_ratio, level=level, a=0, d=decay * 0.6, s=0, r=0.1, fine=fine)
    s.mod(2, "Sine", ratio=3, level=level * 0.5, a=0, d=decay * 0.3, s=0, r=0.1, fine=-fine / 2)
    s.algo("Parallel")
    s.car("Sine", ratio=car_ratio, a=0, d=decay, s=0, r=decay * 0.5, noise=noise)
    s.filt("LP", cutoff, 0.1)
    s.glob(volume=volume, drive=1.4, mono=False)
    return s


def bass(s, wave="Sine", m1=("Saw", 1, 0.15), m2=("Sine", 1, 0.25), algo="Series", cutoff=1800,
         res=0.3, drive=2.5, volume=0.55, octave=-1, decay=0.4, sustain=0.4):
    s.mod(1, m1[0], ratio=m1[1], level=m1[2], a=0, d=decay, s=sustain, r=0.15)
    s.mod(2, m2[0], ratio=m2[1], level=m2[2], a=0, d=decay * 1.5, s=sustain, r=0.15)
    s.algo(algo)
    s.car(wave, a=0.002, d=0.3, s=1.0, r=0.12)
    s.filt("LP", cutoff, res)
    s.glob(volume=volume, drive=drive, mono=True, retrig=True, octave=octave)
    return s


def wobble(s, sync="1/8", cutoff=350, depth=0.5, mod_depth=0.3, res=0.5, drive=3.0, volume=0.5,
           shape=None, algo="Series", wave="Sine"):
    bass(s, wave=wave, m1=("Saw", 1, 0.35), m2=("Saw", 1, 0.3), algo=algo, cutoff=cutoff, res=res,
         drive=drive, volume=volume, decay=0.5, sustain=0.8)
    s.lfo(1, rate=2.0, wave="Sine", sync=sync, retrig=True,
          routes=[("Cutoff", depth), ("Mod2Lvl", mod_depth)], curve=shape)
    return s


def lead(s, wave="Saw", m1=("Sine", 1, 0.08), m2=("Sine", 2, 0.1), algo="Series", cutoff=6000,
         res=0.2, drive=1.6, volume=0.5, porta=0.04, vibrato=0.08, octave=0):
    s.mod(1, m1[0], ratio=m1[1], level=m1[2], a=0.005, d=0.4, s=0.7, r=0.2)
    s.mod(2, m2[0], ratio=m2[1], level=m2[2], a=0.005, d=0.5, s=0.6, r=0.2)
    s.algo(algo)
    s.car(wave, a=0.004, d=0.3, s=1.0, r=0.2)
    s.character(tremor=vibrato)
    s.filt("LP", cutoff, res)
    s.glob(volume=volume, drive=drive, mono=True, retrig=False, porta=porta, octave=octave)
    return s


def pluck(s, wave="Sine", ratio=2, level=0.2, decay=0.35, cutoff=7000, volume=0.55, release=0.25,
          algo="Series", mono=False):
    s.mod(1, "Sine", ratio=1, level=level * 0.4, a=0, d=decay * 0.5, s=0, r=0.1)
    s.mod(2, "Sine", ratio=ratio, level=level, a=0, d=decay * 0.6, s=0, r=0.1)
    s.algo(algo)
    s.car(wave, a=0, d=decay, s=0, r=release)
    s.filt("LP", cutoff, 0.15)
    s.glob(volume=volume, drive=1.3, mono=mono)
    return s


def keys(s, m1=("Sine", 1, 0.1), m2=("Sine", 14, 0.03), decay=1.6, sustain=0.25, release=0.5,
         cutoff=9000, volume=0.45, algo="Parallel"):
    s.mod(1, m1[0], ratio=m1[1], level=m1[2], a=0, d=decay * 0.7, s=0.15, r=0.3)
    s.mod(2, m2[0], ratio=m2[1], level=m2[2], a=0, d=0.09, s=0, r=0.05)
    s.algo(algo)
    s.car("Sine", a=0.001, d=decay, s=sustain, r=release)
    s.filt("LP", cutoff, 0.05)
    s.glob(volume=volume, drive=1.2, mono=False, retrig=True)
    return s


def pad(s, wave="Saw", attack=1.0, release=2.5, cutoff=2500, res=0.15, spread=0.6, drift=0.2,
        volume=0.4, level=0.06, ratio=2, size=0.75, mix=0.4):
    s.mod(1, "Sine", ratio=1, level=level, a=attack, d=1.0, s=0.8, r=release)
    s.mod(2, "Sine", ratio=ratio, level=level, a=attack * 1.5, d=1.0, s=0.7, r=release)
    s.algo("Parallel")
    s.car(wave, a=attack, d=1.0, s=1.0, r=release, spread=spread, drift=drift)
    s.filt("LP", cutoff, res)
    s.reverb(size=size, mix=mix, damp=0.45, width=1.0, predelay=20)
    s.glob(volume=volume, drive=1.1, mono=False, retrig=False)
    return s


def texture(s, noise=0.3, cutoff=3000, kind="LP", res=0.3, attack=0.4, release=2.0, volume=0.45,
            wave="Sine"):
    s.mod(1, "Sine", ratio=3, level=0.12, a=attack, d=1.5, s=0.6, r=release)
    s.mod(2, "Triangle", ratio=1, level=0.1, a=attack, d=2.0, s=0.5, r=release)
    s.algo("Stack")
    s.car(wave, a=attack, d=1.0, s=1.0, r=release, noise=noise, drift=0.3, spread=0.4)
    s.filt(kind, cutoff, res)
    s.reverb(size=0.7, mix=0.35, damp=0.5)
    s.glob(volume=volume, drive=1.2, mono=False, retrig=False)
    return s


def fx(s, attack=0.05, decay=2.0, sustain=0.8, release=1.5, volume=0.45, wave="Sine", cutoff=8000,
       res=0.2):
    s.mod(1, "Sine", ratio=2, level=0.2, a=attack, d=decay, s=sustain, r=release)
    s.mod(2, "Saw", ratio=3, level=0.15, a=attack, d=decay, s=sustain, r=release)
    s.algo("Series")
    s.car(wave, a=attack, d=decay, s=sustain, r=release)
    s.filt("LP", cutoff, res)
    s.glob(volume=volume, drive=1.5, mono=True, retrig=True)
    return s


def riser(s, semitones=24.0, time=3.0, noise=0.3, volume=0.45):
    """Pitch and brightness climbing over `time` seconds."""
    fx(s, attack=time * 0.6, decay=1.0, sustain=1.0, release=1.2, volume=volume, wave="Saw")
    s.car("Saw", a=time * 0.5, d=1.0, s=1.0, r=1.2, noise=noise, spread=0.5)
    s.penv(semitones, a=time, d=0.5, s=1.0, r=1.0)
    s.filt("LP", 600, 0.45)
    s.lfo(1, rate=1.0 / time, wave="Saw", retrig=True, routes=[("Cutoff", 0.55), ("Mod1Lvl", 0.2)])
    s.reverb(size=0.7, mix=0.3)
    return s


def siren(s, rate=0.5, semitones=12.0, wave="Sine", volume=0.45):
    """A held tone swung up and down by an LFO through the pitch-envelope amount."""
    fx(s, attack=0.02, decay=1.0, sustain=1.0, release=0.6, volume=volume, wave=wave)
    s.penv(0.0, a=0, d=0.1, s=1.0, r=0.5)
    s.lfo(1, rate=rate, wave="Tri", routes=[("PEnvAmt", semitones / 96.0)])
    return s


def laser(s, start=48.0, sweep=0.15, decay=0.35, wave="Sine", volume=0.5):
    fx(s, attack=0, decay=decay, sustain=0, release=0.15, volume=volume, wave=wave)
    s.penv(start, a=0, d=sweep, s=0, r=0.05)
    s.delay(time=0.18, feed=0.35, mix=0.25, ping=True)
    return s


# ===================================================================== sounds

@preset("Init", "Init")
def _init(s):
    return s  # every parameter at its default


@preset("abduction", "FX")
def _abduction(s):
    fx(s, attack=0.8, decay=2.0, sustain=1.0, release=2.0, wave="Triangle", cutoff=3000, res=0.5)
    s.penv(-12.0, a=2.5, d=1.0, s=1.0, r=1.0)
    s.lfo(1, rate=5.5, wave="Sine", routes=[("Pitch", 0.6), ("Cutoff", 0.15)])
    s.lfo(2, rate=0.3, wave="Tri", routes=[("Vortex", 0.35), ("Mod1Lvl", 0.2)])
    s.liquid(rate=1.2, depth=0.7, tone=0.6, mix=0.35)
    s.reverb(size=0.85, mix=0.35)
    s.set(VOLUME=0.4)


@preset("Aggrotuff", "Bass")
def _aggrotuff(s):
    bass(s, m1=("Saw", 1, 0.25), m2=("Sine", 1, 0.35), cutoff=2500, res=0.35, drive=3.2, volume=0.5)
    s.set(DISP_AMT=0.15)
    s.lfo(1, rate=2.0, wave="Sine", sync="1/4", routes=[("Cutoff", 0.12), ("Fold", 0.15)])
    s.macros(plasma=0.58)


@preset("alien perc", "Drums")
def _alien_perc(s):
    metal(s, car_ratio=1, mod_ratio=5, fine=37.0, level=0.35, decay=0.3)
    s.penv(19.0, a=0, d=0.04)
    s.set(HELIX=0.12)
    s.liquid(rate=2.0, depth=0.6, tone=0.7, mix=0.3)
    s.set(VOLUME=0.55)


@preset("Anvil", "Drums")
def _anvil(s):
    metal(s, car_ratio=2, mod_ratio=9, fine=-23.0, level=0.45, decay=0.9, noise=0.08)
    s.penv(7.0, a=0, d=0.015)
    s.reverb(size=0.4, mix=0.18)
    s.set(VOLUME=0.5, DRIVE=2.0)


@preset("babylon", "Pad")
def _babylon(s):
    pad(s, wave="Custom", attack=1.2, release=2.8, cutoff=3200, spread=0.7, drift=0.25)
    s.spectrum("car", formant(130, VOWEL_A, 0.6))
    s.lfo(1, rate=0.15, wave="Sine", routes=[("Cutoff", 0.15), ("Spread", 0.2)])
    s.lfo(2, rate=0.07, wave="Tri", routes=[("Mod2Lvl", 0.05)])
    s.delay(sync="1/4", feed=0.35, mix=0.18, ping=True)


@preset("barf growl", "Bass")
def _barf_growl(s):
    bass(s, m1=("Square", 2, 0.3), m2=("Saw", 1, 0.3), algo="Stack", cutoff=1200, res=0.5,
         drive=4.0, volume=0.45)
    s.lfo(1, rate=4.0, wave="Sine", sync="1/8", retrig=True,
          routes=[("Mod1Lvl", 0.3), ("Cutoff", 0.25)], curve=wobble_shape())
    s.rubber(tone=0.4, stretch=0.5, warp=0.3, mix=0.3)


@preset("beefy snare", "Drums")
def _beefy_snare(s):
    snare(s, tone=1, noise=0.5, decay=0.28, cutoff=180, sweep=14.0, drive=2.6, volume=0.6)
    s.set(DISP_AMT=0.12)
    s.reverb(size=0.35, mix=0.15)


@preset("bloop", "Pluck")
def _bloop(s):
    pluck(s, ratio=1, level=0.25, decay=0.22, cutoff=5000, volume=0.6)
    s.penv(12.0, a=0, d=0.04)
    s.delay(sync="1/8", feed=0.3, mix=0.2, ping=True)


@preset("Brainperc", "Drums")
def _brainperc(s):
    metal(s, car_ratio=3, mod_ratio=4, fine=51.0, level=0.25, decay=0.25)
    s.set(CAR_WAVE="Triangle")
    s.penv(-7.0, a=0, d=0.1)
    s.shape(stutter("9090909977553311"), rate=6.0, depth=0.8, retrig=True)
    s.set(VOLUME=0.55)


@preset("bubble puncher", "Bass")
def _bubble_puncher(s):
    bass(s, m1=("Sine", 1, 0.1), m2=("Sine", 2, 0.2), cutoff=900, res=0.6, drive=2.2, volume=0.6,
         decay=0.25, sustain=0.2)
    s.penv(12.0, a=0, d=0.03)
    s.lfo(1, rate=8.0, wave="Tri", sync="1/16", retrig=True, routes=[("Cutoff", 0.2)])


@preset("Bubbler Bump", "Bass")
def _bubbler_bump(s):
    bass(s, m1=("Sine", 1, 0.05), m2=("Sine", 1, 0.15), cutoff=2200, res=0.25, drive=1.8,
         volume=0.6, decay=0.3, sustain=0.3)
    s.penv(7.0, a=0, d=0.05)
    s.liquid(rate=0.9, depth=0.55, tone=0.35, mix=0.3)


@preset("Bulldog", "Bass")
def _bulldog(s):
    bass(s, m1=("Saw", 1, 0.2), m2=("Square", 2, 0.25), cutoff=1800, res=0.3, drive=2.5,
         volume=0.55)


@preset("datacenter", "Texture")
def _datacenter(s):
    texture(s, noise=0.35, cutoff=2400, kind="BP", res=0.35, attack=0.6, volume=0.5)
    s.car("Square", fixed=120.0, a=0.6, d=1.0, s=1.0, r=2.0, noise=0.35, drift=0.1)
    s.mod(1, "Sine", fixed=1750.0, level=0.15, a=0.2, d=1.0, s=0.8, r=1.0)
    s.lfo(1, rate=3.0, wave="S&H", sync="1/16", routes=[("Cutoff", 0.25), ("Mod1Lvl", 0.1)])
    s.shape(stutter("9999799997999979"), sync="1/16", depth=0.4)


@preset("depreco square", "Lead")
def _depreco_square(s):
    lead(s, wave="Square", m1=("Sine", 1, 0.05), m2=("Sine", 1, 0.06), cutoff=5000, vibrato=0.08,
         porta=0.05, volume=0.45)
    s.delay(sync="1/8", feed=0.3, mix=0.2)


@preset("digital dreamland", "Pad")
def _digital_dreamland(s):
    pad(s, wave="Triangle", attack=0.9, release=3.0, cutoff=5000, spread=0.5, level=0.1, ratio=3)
    s.lfo(1, rate=0.25, wave="Sine", routes=[("Mod1Lvl", 0.08), ("Mod2Lvl", 0.06)])
    s.shape(gate("x-x.x-x.x-x.xx.-"), sync="1/16", depth=0.35)
    s.delay(sync="1/8", feed=0.4, mix=0.22, ping=True)


@preset("Droid", "FX")
def _droid(s):
    fx(s, attack=0.01, decay=1.0, sustain=0.9, release=0.4, wave="Square", cutoff=4000, res=0.4)
    s.lfo(1, rate=9.0, wave="S&H", routes=[("PEnvAmt", 0.15), ("Cutoff", 0.2)])
    s.penv(0.0, a=0, d=0.1, s=1.0)
    s.set(XOR_ON=True, VOLUME=0.35)


@preset("dystopia", "Texture")
def _dystopia(s):
    texture(s, noise=0.15, cutoff=900, res=0.45, attack=1.5, release=3.0, wave="Saw", volume=0.45)
    s.set(DISP_AMT=0.25, OCTAVE=-1)
    s.lfo(1, rate=0.08, wave="Tri", routes=[("Fold", 0.25), ("Cutoff", 0.1)])
    s.rubber(tone=0.3, stretch=0.6, warp=0.2, mix=0.35)


@preset("flex latex", "Bass")
def _flex_latex(s):
    bass(s, m1=("Sine", 1, 0.1), m2=("Sine", 1, 0.3), algo="Feedback", cutoff=2000, res=0.35,
         drive=2.2, volume=0.5)
    s.lfo(1, rate=1.5, wave="Sine", sync="1/4", routes=[("RubWarp", 0.4), ("Mod2Lvl", 0.15)])
    s.rubber(tone=0.45, stretch=0.6, warp=0.3, mix=0.45, feed=0.2)


@preset("floating tinitus", "Texture")
def _floating_tinitus(s):
    texture(s, noise=0.0, cutoff=12000, attack=1.5, release=3.0, volume=0.3)
    s.car("Sine", ratio=4, a=1.5, d=1.0, s=1.0, r=3.0, drift=0.5, spread=0.8)
    s.mod(1, "Sine", ratio=1, level=0.02, a=1.0, d=1.0, s=1.0, r=3.0)
    s.character(tremor=0.15)
    s.lfo(1, rate=0.12, wave="Sine", routes=[("Volume", -0.25)])
    s.reverb(size=0.9, mix=0.45)


@preset("formanty reese", "Bass")
def _formanty_reese(s):
    bass(s, wave="Saw", m1=("Sine", 1, 0.02), m2=("Sine", 1, 0.04), algo="Parallel", cutoff=1500,
         res=0.3, drive=2.0, volume=0.5)
    s.car("Saw", a=0.002, d=0.3, s=1.0, r=0.15, spread=0.85, drift=0.3)
    s.lfo(1, rate=0.25, wave="Sine", routes=[("Cutoff", 0.15), ("Spread", 0.15)])
    s.liquid(rate=0.4, depth=0.45, tone=0.3, feed=0.3, mix=0.3)


@preset("harsh gurgle", "Bass")
def _harsh_gurgle(s):
    bass(s, m1=("Sine", 1, 0.15), m2=("Saw", 1, 0.45), algo="Feedback", cutoff=2000, res=0.6,
         drive=5.0, volume=0.42)
    s.lfo(1, rate=8.0, wave="S&H", sync="1/16", routes=[("Mod2Lvl", 0.3), ("Cutoff", 0.2)])


@preset("How Minus", "Lead")
def _how_minus(s):
    lead(s, wave="Sine", m1=("Sine", 2, 0.4), m2=("Sine", 3, 0.45), algo="Ring", cutoff=4000,
         vibrato=0.1, volume=0.5)
    s.delay(sync="1/8T", feed=0.35, mix=0.2, ping=True)


@preset("Inharmolead", "Lead")
def _inharmolead(s):
    lead(s, wave="Sine", m1=("Sine", 1, 0.1), m2=("Sine", 7, 0.18), cutoff=7000, vibrato=0.1)
    s.set(MOD2_FINE=35.0, HELIX=0.04)
    s.lfo(1, rate=0.4, wave="Tri", routes=[("M2Fine", 0.5)])
    s.reverb(size=0.4, mix=0.18)


@preset("Intermod", "Texture")
def _intermod(s):
    texture(s, noise=0.0, cutoff=6000, attack=0.3, release=1.5, volume=0.4)
    s.algo("Ring")
    s.mod(1, "Sine", ratio=1, level=0.5, a=0.3, d=1.0, s=1.0, r=1.5)
    s.mod(2, "Sine", fixed=233.0, level=0.5, a=0.3, d=1.0, s=1.0, r=1.5)
    s.lfo(1, rate=0.2, wave="Sine", routes=[("M2Fine", 1.0), ("Mod1Lvl", -0.2)])
    s.delay(time=0.42, feed=0.4, mix=0.2, ping=True)


@preset("malaise", "Pad")
def _malaise(s):
    pad(s, wave="Saw", attack=1.8, release=3.5, cutoff=1100, res=0.25, spread=0.8, drift=0.45,
        volume=0.45)
    s.lfo(1, rate=0.3, wave="S&H", routes=[("CarFine", 0.12), ("Cutoff", 0.08)])
    s.set(OCTAVE=-1)


@preset("multiply", "Lead")
def _multiply(s):
    lead(s, wave="Saw", m1=("Saw", 2, 0.08), m2=("Sine", 3, 0.1), algo="Parallel", cutoff=6000,
         vibrato=0.05)
    s.delay(sync="1/8", feed=0.45, mix=0.22, ping=True, spread=0.3)
    s.lfo(1, rate=0.5, wave="Tri", sync="1 bar", routes=[("Cutoff", 0.1)])


@preset("og dubstep wobble", "Bass")
def _og_dubstep_wobble(s):
    wobble(s, sync="1/8", cutoff=300, depth=0.5, mod_depth=0.3)


@preset("og grime wob", "Bass")
def _og_grime_wob(s):
    wobble(s, sync="1/4T", cutoff=450, depth=0.42, mod_depth=0.2, wave="Square", res=0.4)
    s.penv(5.0, a=0, d=0.05)


@preset("Psyop", "FX")
def _psyop(s):
    fx(s, attack=0.3, decay=2.0, sustain=0.9, release=1.5, wave="Saw", cutoff=2500, res=0.55)
    s.lfo(1, rate=0.6, wave="Custom", routes=[("Cutoff", 0.35), ("Vortex", 0.25)],
          curve=steps_curve([0.0, 0.8, 0.3, 1.0, 0.5, 0.1]))
    s.lfo(2, rate=7.0, wave="Sine", routes=[("Pitch", 0.4)])
    s.delay(sync="1/8T", feed=0.5, mix=0.25, ping=True)
    s.set(VOLUME=0.4)


@preset("rave stabby", "Keys")
def _rave_stabby(s):
    keys(s, m1=("Saw", 1, 0.12), m2=("Saw", 2, 0.08), decay=0.4, sustain=0.0, release=0.2,
         cutoff=4500, volume=0.45, algo="Stack")
    s.spectrum("car", partials({1: 1.0, 2: 0.7, 3: 0.6, 4: 0.8, 5: 0.7, 6: 0.6, 8: 0.3, 10: 0.2}))
    s.reverb(size=0.55, mix=0.25)
    s.set(DRIVE=2.0)


@preset("Rizzler", "Lead")
def _rizzler(s):
    lead(s, wave="Saw", m1=("Sine", 1, 0.0), m2=("Sine", 1, 0.05), cutoff=8000, vibrato=0.06)
    s.car("Saw", ratio=3, a=0.004, d=0.3, s=1.0, r=0.2)
    s.set(SYNC=True, OCTAVE=-1)
    s.lfo(1, rate=0.35, wave="Tri", routes=[("CCoar", 0.15)])
    s.delay(sync="1/8", feed=0.3, mix=0.18)


@preset("screamy snap", "Drums")
def _screamy_snap(s):
    snare(s, tone=5, noise=0.4, decay=0.16, cutoff=900, sweep=30.0, drive=3.5, volume=0.5)
    s.set(MOD2_LEVEL=0.3, DISP_AMT=0.2)
    s.reverb(size=0.3, mix=0.15)


@preset("send help", "FX")
def _send_help(s):
    fx(s, attack=0.02, decay=1.0, sustain=1.0, release=2.5, wave="Sine", cutoff=6000)
    s.shape(gate("xxx.xxx.xxx....." + "x.x.x...........", low=0.0), rate=1.2, depth=1.0, retrig=True)
    s.mod(1, "Sine", ratio=1, level=0.05, a=0, d=1.0, s=1.0, r=1.0)
    s.car("Sine", ratio=4, a=0.01, d=1.0, s=1.0, r=2.5)
    s.delay(time=0.5, feed=0.4, mix=0.25)
    s.reverb(size=0.8, mix=0.3)


@preset("sine alternator", "Texture")
def _sine_alternator(s):
    texture(s, noise=0.0, cutoff=9000, attack=0.05, release=1.0, volume=0.45)
    s.mod(1, "Sine", ratio=1, level=0.02, a=0, d=1.0, s=1.0, r=1.0)
    s.penv(0.0, a=0, d=0.1, s=1.0)
    s.lfo(1, rate=2.0, wave="Sq", sync="1/8", routes=[("PEnvAmt", 0.07)])
    s.lfo(2, rate=0.1, wave="Sine", routes=[("Mod2Lvl", 0.15)])
    s.delay(sync="1/8", feed=0.35, mix=0.2, ping=True)


@preset("slavic", "Lead")
def _slavic(s):
    lead(s, wave="Custom", m1=("Sine", 1, 0.05), m2=("Sine", 2, 0.05), cutoff=4000, vibrato=0.18,
         volume=0.45)
    s.spectrum("car", partials({1: 1.0, 2: 0.5, 3: 0.7, 4: 0.25, 5: 0.45, 6: 0.1, 7: 0.3, 9: 0.15}))
    s.set(CAR_SPREAD=0.5)
    s.reverb(size=0.45, mix=0.2)


@preset("soft glass", "Keys")
def _soft_glass(s):
    keys(s, m1=("Sine", 4, 0.05), m2=("Sine", 1, 0.06), decay=1.5, sustain=0.3, release=0.8)
    s.reverb(size=0.6, mix=0.3)


@preset("sophism", "Pad")
def _sophism(s):
    pad(s, wave="Custom", attack=1.4, release=3.0, cutoff=4000, spread=0.5, drift=0.2)
    s.spectrum("car", partials({1: 1.0, 3: 0.4, 5: 0.3, 7: 0.2, 9: 0.15, 12: 0.1}))
    s.liquid(rate=0.3, depth=0.4, tone=0.55, mix=0.25)
    s.lfo(1, rate=0.1, wave="Sine", routes=[("LiqDpth", 0.3), ("Cutoff", 0.1)])


@preset("Stack Me", "Keys")
def _stack_me(s):
    keys(s, m1=("Sine", 1, 0.06), m2=("Sine", 2, 0.04), decay=0.9, sustain=0.4, release=0.5,
         cutoff=6000, volume=0.4)
    s.spectrum("car", partials({2: 0.5, 4: 1.0, 5: 0.8, 6: 0.9, 8: 0.4, 10: 0.3, 12: 0.2}))
    s.set(OCTAVE=-1)
    s.reverb(size=0.5, mix=0.22)


@preset("Stomper", "Drums")
def _stomper(s):
    kick(s, start=40.0, sweep=0.05, decay=0.55, click=0.25, body=0.08, drive=3.5, volume=0.7)
    s.set(DISP_AMT=0.08)


@preset("telekom", "FX")
def _telekom(s):
    fx(s, attack=0.005, decay=1.0, sustain=1.0, release=0.1, wave="Sine", cutoff=3400)
    s.car("Sine", fixed=1400.0, a=0.005, d=1.0, s=1.0, r=0.1)
    s.mod(1, "Sine", fixed=950.0, level=0.25, a=0.005, d=1.0, s=1.0, r=0.1)
    s.mod(2, "Sine", fixed=1800.0, level=0.2, a=0.005, d=1.0, s=1.0, r=0.1)
    s.algo("Mix")
    s.shape(gate("xxxxxxxx........xxxxxxxx........"), rate=1.5, depth=1.0, retrig=True)
    s.lfo(1, rate=1.5, wave="Sq", retrig=True, routes=[("Mod1Lvl", -0.25), ("Mod2Lvl", 0.1)])
    s.filt("BP", 1500, 0.2)
    s.set(VOLUME=0.5)


@preset("Thinkpad", "Pluck")
def _thinkpad(s):
    pluck(s, ratio=5, level=0.3, decay=0.2, cutoff=8000, volume=0.55)
    s.set(ENV2_D=0.04)
    s.delay(sync="1/16", feed=0.3, mix=0.18)


@preset("twangy", "Pluck")
def _twangy(s):
    pluck(s, ratio=4, level=0.25, decay=0.45, cutoff=3500, volume=0.55, release=0.3)
    s.set(MOD1_WAVE="Saw", MOD1_LEVEL=0.15)


@preset("wasteland", "Texture")
def _wasteland(s):
    texture(s, noise=0.55, cutoff=800, res=0.5, attack=1.0, release=3.0, volume=0.5, wave="Saw")
    s.lfo(1, rate=0.07, wave="Tri", routes=[("Cutoff", 0.25), ("Noise", 0.2)])
    s.liquid(rate=0.3, depth=0.6, tone=0.3, mix=0.35)
    s.reverb(size=0.9, mix=0.4)


@preset("yeay shot", "FX")
def _yeay_shot(s):
    laser(s, start=-24.0, sweep=0.25, decay=0.6, wave="Custom", volume=0.5)
    s.spectrum("car", formant(220, VOWEL_E, 0.7))
    s.penv(-24.0, a=0.12, d=0.3, s=0.0)
    s.reverb(size=0.5, mix=0.2)


@preset("Zoning Out", "Pad")
def _zoning_out(s):
    pad(s, wave="Sine", attack=2.0, release=4.0, cutoff=3000, spread=0.6, level=0.12, ratio=3)
    s.lfo(1, rate=0.06, wave="Custom", routes=[("Mod1Lvl", 0.1), ("Cutoff", 0.15), ("RevSize", 0.2)],
          curve=swell(0.6, 0.3))
    s.lfo(2, rate=0.11, wave="Sine", routes=[("Vortex", 0.08)])
    s.rubber(tone=0.6, stretch=0.4, warp=0.05, mix=0.2)


@preset("808 Distorted", "Bass")
def _808_distorted(s):
    kick(s, start=24.0, sweep=0.05, decay=1.6, click=0.05, drive=6.0, volume=0.6)
    s.car("Sine", a=0, d=1.6, s=0.25, r=0.4)
    s.set(DISP_AMT=0.12, PORTA=0.02)


@preset("Alarm Kick", "Drums")
def _alarm_kick(s):
    kick(s, start=48.0, sweep=0.08, decay=0.4, click=0.3, drive=4.0, volume=0.65)
    s.set(XOR_ON=True)


@preset("Alarma", "FX")
def _alarma(s):
    siren(s, rate=1.8, semitones=5.0, wave="Square", volume=0.35)
    s.lfo(1, rate=2.0, wave="Sq", sync="1/4", routes=[("PEnvAmt", 5.0 / 96.0)])
    s.filt("LP", 3500, 0.3)
    s.reverb(size=0.5, mix=0.2)


@preset("Alien Farm", "FX")
def _alien_farm(s):
    fx(s, attack=0.05, decay=1.5, sustain=0.7, release=1.0, wave="Triangle", cutoff=5000, res=0.4)
    s.lfo(1, rate=6.0, wave="S&H", routes=[("PEnvAmt", 0.12), ("Mod1Lvl", 0.2)])
    s.penv(0.0, a=0, d=0.1, s=1.0)
    s.lfo(2, rate=0.4, wave="Sine", routes=[("LiqDpth", 0.3)])
    s.liquid(rate=1.5, depth=0.5, tone=0.6, mix=0.35)


@preset("Aquakick", "Drums")
def _aquakick(s):
    kick(s, start=30.0, sweep=0.07, decay=0.5, click=0.1, drive=2.0, volume=0.7)
    s.liquid(rate=1.0, depth=0.5, tone=0.3, mix=0.25)


@preset("Balise", "FX")
def _balise(s):
    fx(s, attack=0.002, decay=0.15, sustain=0.0, release=0.4, wave="Sine", cutoff=9000)
    s.car("Sine", ratio=2, a=0.002, d=0.15, s=0.0, r=0.4)
    s.shape(gate("x......." + "........" * 3), rate=1.0, depth=1.0, retrig=True)
    s.delay(time=0.45, feed=0.55, mix=0.3, ping=True, damp=0.5)
    s.reverb(size=0.7, mix=0.3)


@preset("Base Kick 2", "Drums")
def _base_kick_2(s):
    kick(s, start=36.0, sweep=0.05, decay=0.4, click=0.18, body=0.05, drive=2.5, volume=0.7)


@preset("Base Kick", "Drums")
def _base_kick(s):
    kick(s, start=33.0, sweep=0.06, decay=0.45, click=0.12, drive=2.0, volume=0.7, click_ratio=4)
    s.set(OCTAVE=-1)


@preset("Bass Nectar", "Bass")
def _bass_nectar(s):
    bass(s, m1=("Sine", 2, 0.25), m2=("Saw", 1, 0.3), algo="Stack", cutoff=3000, res=0.3, drive=3.0,
         volume=0.5, decay=0.6, sustain=0.3)
    s.lfo(1, rate=8.0, wave="Sine", sync="1/16", routes=[("Cutoff", 0.3), ("Mod1Lvl", 0.1)])


@preset("Bassissm", "Bass")
def _bassissm(s):
    bass(s, m1=("Sine", 1, 0.0), m2=("Sine", 1, 0.15), cutoff=4000, res=0.1, drive=1.6, volume=0.65,
         decay=0.25, sustain=0.2)
    s.set(MOD1_ON=False)


@preset("Bit Snap", "Drums")
def _bit_snap(s):
    snare(s, tone=2, noise=0.6, decay=0.15, cutoff=1500, sweep=20.0, volume=0.5)
    s.set(XOR_ON=True)


@preset("Bubble Pop", "Pluck")
def _bubble_pop(s):
    pluck(s, ratio=1, level=0.05, decay=0.12, volume=0.6)
    s.penv(24.0, a=0, d=0.02)
    s.liquid(rate=2.0, depth=0.3, tone=0.6, mix=0.2)


@preset("Cave Kick", "Drums")
def _cave_kick(s):
    kick(s, start=30.0, sweep=0.09, decay=0.6, click=0.08, drive=2.5, volume=0.6)
    s.reverb(size=0.6, mix=0.25, damp=0.7, predelay=15)


@preset("Choir", "Pad")
def _choir(s):
    pad(s, wave="Custom", attack=0.8, release=2.2, cutoff=5000, spread=0.55, drift=0.15)
    s.spectrum("car", formant(150, VOWEL_A, 0.5))
    s.character(tremor=0.07)
    s.lfo(1, rate=0.2, wave="Sine", routes=[("Cutoff", 0.06)])


@preset("Clap Move", "Drums")
def _clap_move(s):
    clap(s, bursts_count=4, spacing=2, decay=0.35, cutoff=1300)
    s.lfo(1, rate=0.5, wave="Tri", sync="1 bar", routes=[("Cutoff", 0.2)])
    s.reverb(size=0.45, mix=0.18)


@preset("Click Dust", "Texture")
def _click_dust(s):
    texture(s, noise=1.0, cutoff=3000, kind="HP", res=0.2, attack=0.05, release=1.0, volume=0.55)
    s.shape(stutter("9000300080001000"), rate=7.0, depth=1.0)
    s.lfo(1, rate=4.0, wave="S&H", routes=[("ShpRate", 0.3), ("Cutoff", 0.2)])


@preset("Click Me", "Pluck")
def _click_me(s):
    pluck(s, ratio=8, level=0.35, decay=0.1, cutoff=9000, volume=0.6, release=0.1)
    s.set(ENV2_D=0.01)
    s.delay(sync="1/16", feed=0.25, mix=0.15)


@preset("Coos", "Pad")
def _coos(s):
    pad(s, wave="Custom", attack=0.7, release=2.0, cutoff=3000, spread=0.5)
    s.spectrum("car", formant(160, VOWEL_U, 0.8))
    s.liquid(rate=0.3, depth=0.3, tone=0.4, mix=0.2)
    s.character(tremor=0.05)


@preset("Crackle", "Texture")
def _crackle(s):
    texture(s, noise=0.8, cutoff=5000, kind="BP", res=0.2, attack=0.02, release=0.8, volume=0.55)
    s.set(XOR_ON=True)
    s.shape(stutter("9020050903001090"), rate=9.0, depth=1.0)
    s.lfo(1, rate=5.0, wave="S&H", routes=[("Cutoff", 0.3)])


@preset("Crispy Alien", "FX")
def _crispy_alien(s):
    fx(s, attack=0.02, decay=1.0, sustain=0.8, release=0.8, wave="Saw", cutoff=6000, res=0.3)
    s.set(XOR_ON=True)
    s.lfo(1, rate=11.0, wave="Sine", routes=[("PEnvAmt", 0.08), ("Mod2Lvl", 0.2)])
    s.penv(0.0, a=0, d=0.1, s=1.0)
    s.set(VOLUME=0.35)


@preset("Crispy", "Lead")
def _crispy(s):
    lead(s, wave="Saw", m1=("Saw", 1, 0.05), m2=("Sine", 2, 0.1), cutoff=9000, drive=3.0,
         volume=0.42)
    s.filt("HP", 220, 0.2)
    s.set(DISP_AMT=0.2)


@preset("Crystal", "Keys")
def _crystal(s):
    keys(s, m1=("Sine", 7, 0.12), m2=("Sine", 1, 0.04), decay=2.5, sustain=0.0, release=1.5,
         algo="Series")
    s.car("Sine", ratio=2, a=0.001, d=2.5, s=0.0, r=1.5)
    s.set(ENV1_D=1.2)
    s.reverb(size=0.7, mix=0.35)
    s.macros(helix=0.0, plasma=0.55)


@preset("Cute Voice", "Lead")
def _cute_voice(s):
    lead(s, wave="Custom", m1=("Sine", 1, 0.02), m2=("Sine", 2, 0.02), cutoff=6000, vibrato=0.15,
         porta=0.1)
    s.spectrum("car", formant(260, VOWEL_I, 0.7))
    s.lfo(1, rate=0.3, wave="Sine", routes=[("Cutoff", 0.1)])
    s.set(OCTAVE=1)


@preset("Debris", "FX")
def _debris(s):
    fx(s, attack=0.01, decay=2.5, sustain=0.0, release=2.0, wave="Noise", cutoff=3000, res=0.5)
    s.lfo(1, rate=6.0, wave="S&H", routes=[("Cutoff", 0.3), ("Fold", 0.4)])
    s.shape(stutter("9709053080402010"), rate=5.0, depth=0.8)
    s.reverb(size=0.7, mix=0.35)


@preset("Deeper", "Bass")
def _deeper(s):
    bass(s, m1=("Sine", 1, 0.0), m2=("Sine", 1, 0.05), cutoff=600, res=0.1, drive=1.5, volume=0.75,
         octave=0, decay=0.4, sustain=0.5)
    s.car("Sine", ratio=0.5, a=0.004, d=0.3, s=1.0, r=0.15)
    s.set(MOD1_ON=False)
    s.lfo(1, rate=0.2, wave="Sine", routes=[("Mod2Lvl", 0.05)])
    s.macros(vortex=0.5, helix=0.0, plasma=0.45)


@preset("Digi Bell", "Keys")
def _digi_bell(s):
    keys(s, m1=("Sine", 7, 0.1), m2=("Sine", 1, 0.05), decay=2.0, sustain=0.0, release=1.2)
    s.car("Sine", ratio=2, a=0.001, d=2.0, s=0.0, r=1.2)
    s.delay(sync="1/4", feed=0.3, mix=0.15)


@preset("Digi Rim", "Drums")
def _digi_rim(s):
    metal(s, car_ratio=1, mod_ratio=3, fine=0.0, level=0.25, decay=0.06, noise=0.2, volume=0.55)
    s.filt("BP", 1800, 0.3)
    s.set(OCTAVE=1)


@preset("Disaster", "FX")
def _disaster(s):
    riser(s, semitones=-36.0, time=2.5, noise=0.6, volume=0.45)
    s.set(DISP_AMT=0.3, DRIVE=3.0)
    s.rubber(tone=0.3, stretch=0.7, warp=0.5, mix=0.35)


@preset("Donkish", "Bass")
def _donkish(s):
    bass(s, m1=("Square", 1, 0.3), m2=("Sine", 3, 0.35), algo="Ring", cutoff=2500, res=0.4,
         drive=2.5, volume=0.55, decay=0.2, sustain=0.2)
    s.car("Sine", a=0, d=0.25, s=0.2, r=0.1)
    s.penv(12.0, a=0, d=0.03)


@preset("Drama", "Pad")
def _drama(s):
    pad(s, wave="Saw", attack=0.5, release=2.0, cutoff=1800, res=0.2, spread=0.6, level=0.08)
    s.lfo(1, rate=0.25, wave="Custom", retrig=True, routes=[("Cutoff", 0.2)], curve=swell(0.5, 0.5))
    s.set(OCTAVE=-1, DRIVE=1.6)


@preset("Drifter", "Pad")
def _drifter(s):
    pad(s, wave="Triangle", attack=1.5, release=3.0, cutoff=3500, spread=0.7, drift=0.8)
    s.lfo(1, rate=0.09, wave="Tri", routes=[("Drift", 0.15), ("Cutoff", 0.1)])


@preset("Dystopian Stab", "Keys")
def _dystopian_stab(s):
    keys(s, m1=("Saw", 1, 0.1), m2=("Sine", 2, 0.06), decay=0.5, sustain=0.1, release=0.6,
         cutoff=2500, algo="Stack", volume=0.4)
    s.spectrum("car", partials({1: 1.0, 2: 0.4, 3: 0.6, 4: 0.5, 6: 0.5, 7: 0.2, 9: 0.3}))
    s.set(DRIVE=2.2, OCTAVE=-1)
    s.reverb(size=0.8, mix=0.3, damp=0.7)


@preset("Electric Cicada", "Texture")
def _electric_cicada(s):
    texture(s, noise=0.2, cutoff=7000, kind="BP", res=0.5, attack=0.2, release=1.0, volume=0.35)
    s.car("Pulse", ratio=8, a=0.2, d=1.0, s=1.0, r=1.0, noise=0.2)
    s.shape(gate("x.x.x.x.x.x.x.x.xxxx............"), rate=3.5, depth=0.9)
    s.lfo(1, rate=0.5, wave="Tri", routes=[("ShpRate", 0.2), ("Cutoff", 0.1)])


@preset("Emopluck", "Pluck")
def _emopluck(s):
    pluck(s, ratio=2, level=0.2, decay=0.6, cutoff=3000, volume=0.5, release=0.4)
    s.delay(sync="1/8", feed=0.35, mix=0.2, ping=True)
    s.reverb(size=0.6, mix=0.25)
    s.lfo(1, rate=0.3, wave="Sine", routes=[("Cutoff", 0.05)])


@preset("Ethereal Pad", "Pad")
def _ethereal_pad(s):
    pad(s, wave="Custom", attack=1.6, release=3.5, cutoff=7000, spread=0.7, level=0.04, size=0.9,
        mix=0.45)
    s.spectrum("car", square(15))
    s.delay(sync="1/4", feed=0.45, mix=0.2, ping=True)
    s.lfo(1, rate=0.08, wave="Sine", routes=[("RevMix", 0.1), ("Cutoff", 0.1)])


@preset("FM Kick", "Drums")
def _fm_kick(s):
    kick(s, start=36.0, sweep=0.05, decay=0.4, click=0.3, body=0.2, drive=2.5, volume=0.65)
    s.set(ENV2_D=0.06)


@preset("Floppy", "Pluck")
def _floppy(s):
    pluck(s, ratio=1, level=0.3, decay=0.3, cutoff=2500, volume=0.55)
    s.penv(-7.0, a=0, d=0.12)
    s.rubber(tone=0.5, stretch=0.5, warp=0.25, mix=0.3)


@preset("Gargle", "Bass")
def _gargle(s):
    bass(s, m1=("Sine", 1, 0.1), m2=("Saw", 1, 0.3), algo="Feedback", cutoff=1500, res=0.4,
         drive=2.5, volume=0.5)
    s.liquid(rate=1.5, depth=0.8, tone=0.4, feed=0.4, mix=0.45)
    s.lfo(1, rate=3.0, wave="Sine", sync="1/8", routes=[("LiqDpth", 0.2), ("Cutoff", 0.15)])


@preset("Glass Pluck", "Pluck")
def _glass_pluck(s):
    pluck(s, ratio=7, level=0.1, decay=0.9, cutoff=12000, volume=0.5, release=0.6, algo="Parallel")
    s.set(MOD1_LEVEL=0.08)
    s.reverb(size=0.6, mix=0.3)


@preset("Glide Kick", "Drums")
def _glide_kick(s):
    kick(s, start=24.0, sweep=0.25, decay=0.7, click=0.1, drive=2.5, volume=0.65)


@preset("Glitch Perc", "Drums")
def _glitch_perc(s):
    metal(s, car_ratio=1, mod_ratio=6, fine=12.0, level=0.3, decay=0.2, noise=0.2)
    s.shape(stutter("9090990099000909"), rate=8.0, depth=1.0, retrig=True)
    s.set(XOR_ON=True, VOLUME=0.5)


@preset("Glitch Pop", "Pluck")
def _glitch_pop(s):
    pluck(s, ratio=3, level=0.2, decay=0.2, volume=0.55)
    s.penv(36.0, a=0, d=0.01)
    s.shape(stutter("9900990909990000"), rate=6.0, depth=0.8, retrig=True)
    s.set(XOR_ON=True)


@preset("Glitchorama", "Texture")
def _glitchorama(s):
    texture(s, noise=0.1, cutoff=6000, attack=0.01, release=0.8, volume=0.45, wave="Square")
    s.lfo(1, rate=4.0, wave="S&H", sync="1/16", routes=[("M1Coar", 0.2), ("CCoar", 0.08)])
    s.shape(gate("xx.x.xx..x.xxx.x"), sync="1/16", depth=0.9)
    s.set(XOR_ON=True)


@preset("Grit", "Bass")
def _grit(s):
    bass(s, wave="Saw", m1=("Sine", 1, 0.05), m2=("Sine", 1, 0.1), cutoff=3000, res=0.2, drive=2.0,
         volume=0.45)
    s.set(XOR_ON=True)


@preset("Grotesque", "Bass")
def _grotesque(s):
    bass(s, m1=("Saw", 1, 0.5), m2=("Saw", 2, 0.5), cutoff=2500, res=0.3, drive=4.0, volume=0.4)
    s.set(DISP_AMT=0.4)
    s.lfo(1, rate=6.0, wave="S&H", sync="1/16", routes=[("Fold", 0.3), ("Cutoff", 0.2)])


@preset("Hard Kick", "Drums")
def _hard_kick(s):
    kick(s, start=42.0, sweep=0.06, decay=0.5, click=0.25, drive=5.0, volume=0.65)
    s.macros(vortex=0.5, helix=0.0, plasma=0.6)


@preset("Harder Kick", "Drums")
def _harder_kick(s):
    kick(s, start=48.0, sweep=0.07, decay=0.55, click=0.35, body=0.1, drive=8.0, volume=0.6,
         fold=0.15)


@preset("Harsh", "Lead")
def _harsh(s):
    lead(s, wave="Saw", m1=("Saw", 1, 0.3), m2=("Saw", 1, 0.4), algo="Feedback", cutoff=7000,
         drive=4.0, volume=0.38)
    s.set(DISP_AMT=0.45)


@preset("Hazard", "FX")
def _hazard(s):
    siren(s, rate=0.8, semitones=7.0, wave="Saw", volume=0.35)
    s.filt("LP", 2500, 0.4)
    s.set(DISP_AMT=0.2)
    s.delay(time=0.33, feed=0.4, mix=0.2)


@preset("Hex Drum", "Drums")
def _hex_drum(s):
    kick(s, start=12.0, sweep=0.08, decay=0.35, click=0.2, body=0.15, drive=2.0, volume=0.6,
         octave=0)
    s.set(CAR_WAVE="Triangle")
    s.reverb(size=0.4, mix=0.18)


@preset("Hyperkey 2", "Keys")
def _hyperkey_2(s):
    keys(s, m1=("Sine", 2, 0.15), m2=("Sine", 5, 0.06), decay=1.2, sustain=0.3, release=0.4,
         volume=0.42)
    s.lfo(1, rate=5.0, wave="Sine", routes=[("Volume", -0.15)])
    s.delay(sync="1/8", feed=0.3, mix=0.15)


@preset("Hyperkey", "Keys")
def _hyperkey(s):
    keys(s, m1=("Sine", 2, 0.15), m2=("Sine", 5, 0.06), decay=1.0, sustain=0.25, release=0.35,
         volume=0.45)
    s.delay(sync="1/8", feed=0.25, mix=0.15)


@preset("Interference Blast", "FX")
def _interference_blast(s):
    fx(s, attack=0.0, decay=1.8, sustain=0.0, release=1.0, wave="Noise", cutoff=5000, res=0.3)
    s.mod(2, "Square", fixed=60.0, level=0.4, a=0, d=1.5, s=0, r=1.0)
    s.algo("Mix")
    s.lfo(1, rate=12.0, wave="S&H", routes=[("Cutoff", 0.3)])
    s.set(XOR_ON=True, VOLUME=0.35)
    s.reverb(size=0.6, mix=0.25)


@preset("Kick Body", "Drums")
def _kick_body(s):
    kick(s, start=24.0, sweep=0.08, decay=0.5, click=0.0, body=0.1, drive=1.8, volume=0.75,
         click_ratio=4)


@preset("Kick Stubborn", "Drums")
def _kick_stubborn(s):
    kick(s, start=36.0, sweep=0.04, decay=0.3, click=0.2, drive=3.0, volume=0.7)
    s.shape(decay_steps(1.0, 0.9), rate=2.5, depth=0.6, retrig=True)


@preset("Laser Pluck", "Pluck")
def _laser_pluck(s):
    pluck(s, ratio=2, level=0.15, decay=0.3, volume=0.5)
    s.penv(48.0, a=0, d=0.04)
    s.delay(sync="1/8", feed=0.35, mix=0.2, ping=True)


@preset("Lento Reverse", "Pad")
def _lento_reverse(s):
    pad(s, wave="Saw", attack=2.5, release=0.3, cutoff=2000, spread=0.5)
    s.lfo(1, rate=0.35, wave="Custom", retrig=True, routes=[("Cutoff", 0.3)], curve=ramp_up(0.6))
    s.reverb(size=0.8, mix=0.4)


@preset("Lethal Noise", "FX")
def _lethal_noise(s):
    fx(s, attack=0.01, decay=3.0, sustain=0.4, release=2.0, wave="Noise", cutoff=1500, res=0.7)
    s.lfo(1, rate=0.4, wave="Tri", routes=[("Cutoff", 0.4), ("Res", -0.2)])
    s.set(DRIVE=4.0, DISP_AMT=0.2, VOLUME=0.35)


@preset("Metal Slap", "Drums")
def _metal_slap(s):
    metal(s, car_ratio=3, mod_ratio=11, fine=-40.0, level=0.35, decay=0.4, noise=0.15)
    s.reverb(size=0.3, mix=0.15)


@preset("Micro Blip", "Pluck")
def _micro_blip(s):
    pluck(s, ratio=3, level=0.2, decay=0.06, volume=0.6, release=0.05)
    s.penv(24.0, a=0, d=0.01)
    s.set(OCTAVE=1)
    s.delay(sync="1/16", feed=0.35, mix=0.25, ping=True)


@preset("Moisture", "Texture")
def _moisture(s):
    texture(s, noise=0.3, cutoff=4000, attack=0.5, release=2.5, volume=0.45)
    s.liquid(rate=1.8, depth=0.85, tone=0.55, feed=0.4, mix=0.4)
    s.lfo(1, rate=0.2, wave="Sine", routes=[("LiqTone", 0.3)])


@preset("Morning Jogger", "Lead")
def _morning_jogger(s):
    lead(s, wave="Square", m1=("Sine", 2, 0.08), m2=("Sine", 1, 0.05), cutoff=5000, porta=0.02,
         vibrato=0.04)
    s.car("Square", a=0.004, d=0.4, s=0.6, r=0.2)
    s.delay(sync="1/8T", feed=0.35, mix=0.2, ping=True)


@preset("Mover Groover", "Bass")
def _mover_groover(s):
    bass(s, wave="Square", m1=("Sine", 1, 0.05), m2=("Sine", 2, 0.1), cutoff=700, res=0.55,
         drive=2.5, volume=0.5)
    s.set(PORTA=0.15)
    s.lfo(1, rate=2.0, wave="Sine", sync="1/4", retrig=True, routes=[("Cutoff", 0.3)])


@preset("Mythologics 64", "Lead")
def _mythologics_64(s):
    lead(s, wave="Pulse", m1=("Sine", 1, 0.0), m2=("Sine", 1, 0.0), cutoff=12000, vibrato=0.0,
         porta=0.0, volume=0.38)
    s.set(MOD1_ON=False, MOD2_ON=False, XOR_ON=True)
    s.penv(0.0, a=0, d=0.1, s=1.0)
    s.lfo(1, rate=8.0, wave="Sq", sync="1/16", retrig=True, routes=[("PEnvAmt", 0.125)])


@preset("Neo", "Keys")
def _neo(s):
    keys(s, m1=("Sine", 1, 0.1), m2=("Sine", 14, 0.03), decay=2.0, sustain=0.2, release=0.5)
    s.lfo(1, rate=4.0, wave="Sine", routes=[("Volume", -0.12)])
    s.macros(vortex=0.5, helix=0.0, plasma=0.5, time=0.55)


@preset("No Access", "FX")
def _no_access(s):
    fx(s, attack=0.003, decay=0.4, sustain=0.8, release=0.1, wave="Square", cutoff=2500)
    s.mod(1, "Square", ratio=1, level=0.0, on=False)
    s.mod(2, "Sine", ratio=1, level=0.0, on=False)
    s.shape(gate("xxxxxx..xxxxxx.." + "................"), rate=2.0, depth=1.0, retrig=True)
    s.set(OCTAVE=-1, VOLUME=0.4)


@preset("Nonchalant", "Keys")
def _nonchalant(s):
    keys(s, m1=("Sine", 1, 0.08), m2=("Sine", 3, 0.03), decay=1.8, sustain=0.3, release=0.6,
         cutoff=3500)
    s.spectrum("car", organ([8, 6, 0, 4, 0, 2, 0, 0, 1]))
    s.set(CAR_DRIFT=0.3, CAR_SPREAD=0.3)
    s.liquid(rate=0.25, depth=0.3, tone=0.4, mix=0.2)


@preset("Nuclear Trick", "FX")
def _nuclear_trick(s):
    riser(s, semitones=36.0, time=2.0, noise=0.5, volume=0.4)
    s.set(DISP_AMT=0.25)
    s.lfo(2, rate=2.0, wave="Sq", sync="1/16", routes=[("Volume", -0.3)])


@preset("Overdoser", "Bass")
def _overdoser(s):
    bass(s, m1=("Saw", 2, 0.3), m2=("Saw", 1, 0.35), algo="Stack", cutoff=2200, res=0.4, drive=8.0,
         volume=0.4)
    s.set(DISP_AMT=0.3)
    s.lfo(1, rate=4.0, wave="Sine", sync="1/8", routes=[("Drive", 0.1), ("Cutoff", 0.2)])


@preset("Pew Pew", "FX")
def _pew_pew(s):
    laser(s, start=36.0, sweep=0.12, decay=0.25, wave="Square", volume=0.4)
    s.filt("LP", 6000, 0.3)


@preset("Psy Bass 2", "Bass")
def _psy_bass_2(s):
    bass(s, m1=("Saw", 1, 0.1), m2=("Sine", 1, 0.2), cutoff=1400, res=0.35, drive=2.2, volume=0.6,
         decay=0.12, sustain=0.0)
    s.car("Sine", a=0, d=0.2, s=0.0, r=0.05)
    s.penv(3.0, a=0, d=0.02)
    s.set(DISP_AMT=0.1)


@preset("Psy Bass 3", "Bass")
def _psy_bass_3(s):
    bass(s, m1=("Sine", 1, 0.08), m2=("Sine", 1, 0.25), cutoff=1000, res=0.45, drive=2.0, volume=0.6,
         decay=0.1, sustain=0.0)
    s.car("Sine", a=0, d=0.18, s=0.0, r=0.05)
    s.lfo(1, rate=8.0, wave="SawDn", sync="1/16", retrig=True, routes=[("Cutoff", 0.3)])


@preset("Psy Bass", "Bass")
def _psy_bass(s):
    bass(s, m1=("Sine", 1, 0.05), m2=("Sine", 1, 0.18), cutoff=1200, res=0.3, drive=2.0, volume=0.6,
         decay=0.12, sustain=0.0)
    s.car("Sine", a=0, d=0.18, s=0.0, r=0.05)
    s.penv(3.0, a=0, d=0.02)
    s.lfo(1, rate=8.0, sync="1/16", retrig=True, routes=[("Cutoff", 0.2)], curve=ramp_down(0.6))


@preset("Psy Sweep", "FX")
def _psy_sweep(s):
    fx(s, attack=0.5, decay=2.0, sustain=1.0, release=2.0, wave="Saw", cutoff=500, res=0.7)
    s.set(CAR_NOISE=0.4)
    s.lfo(1, rate=0.25, wave="Tri", routes=[("Cutoff", 0.5), ("Res", 0.1)])
    s.delay(sync="1/8T", feed=0.45, mix=0.22, ping=True)
    s.set(VOLUME=0.4)


@preset("Psycopter", "FX")
def _psycopter(s):
    fx(s, attack=0.2, decay=1.5, sustain=1.0, release=1.0, wave="Noise", cutoff=1200, res=0.5)
    s.shape(gate("x.x.x.x.x.x.x.x."), rate=1.0, depth=1.0)
    s.lfo(1, rate=0.2, wave="Tri", routes=[("ShpRate", 0.4), ("Cutoff", 0.2)])
    s.set(SHAPER_RATE=0.8, VOLUME=0.5)


@preset("Retrology", "Lead")
def _retrology(s):
    lead(s, wave="Sine", m1=("Sine", 1, 0.1), m2=("Square", 2, 0.12), cutoff=5000, vibrato=0.1,
         porta=0.04)


@preset("Reverse Rubber", "FX")
def _reverse_rubber(s):
    fx(s, attack=1.8, decay=0.1, sustain=1.0, release=0.1, wave="Saw", cutoff=3000, res=0.4)
    s.rubber(tone=0.5, stretch=0.7, warp=0.4, mix=0.35, feed=0.2)
    s.lfo(1, rate=0.5, wave="Custom", retrig=True, routes=[("RubMix", 0.3), ("Cutoff", 0.3)],
          curve=ramp_up(0.5))


@preset("Riser Complainer", "FX")
def _riser_complainer(s):
    riser(s, semitones=24.0, time=3.0, noise=0.2, volume=0.42)
    s.lfo(2, rate=6.0, wave="Sine", routes=[("Pitch", 0.5)])


@preset("Riser Engine", "FX")
def _riser_engine(s):
    riser(s, semitones=19.0, time=2.5, noise=0.4, volume=0.42)
    s.lfo(2, rate=8.0, wave="Sq", sync="1/16", routes=[("Volume", -0.2), ("Drive", 0.1)])


@preset("Riser Illness", "FX")
def _riser_illness(s):
    riser(s, semitones=31.0, time=3.0, noise=0.3, volume=0.4)
    s.set(DISP_AMT=0.2)
    s.lfo(2, rate=0.5, wave="S&H", routes=[("CarFine", 0.3), ("Fold", 0.2)])


@preset("Saturn", "Pad")
def _saturn(s):
    pad(s, wave="Sine", attack=1.0, release=3.0, cutoff=5000, spread=0.6, level=0.2, ratio=3)
    s.algo("Ring")
    s.set(MOD1_LEVEL=0.35, MOD2_LEVEL=0.3)
    s.lfo(1, rate=0.1, wave="Sine", routes=[("Mod2Lvl", 0.1), ("Helix", 0.02)])
    s.shape(pump(), sync="1/1", depth=0.5)


@preset("Score", "Pad")
def _score(s):
    pad(s, wave="Custom", attack=0.6, release=1.8, cutoff=3000, spread=0.7, drift=0.15, level=0.03)
    s.spectrum("car", saw(24, 1.1))
    s.character(tremor=0.06)
    s.lfo(1, rate=0.2, wave="Sine", routes=[("Cutoff", 0.05)])


@preset("Shimmer", "Pad")
def _shimmer(s):
    pad(s, wave="Sine", attack=1.2, release=3.5, cutoff=9000, spread=0.8, level=0.08, ratio=4,
        size=0.9, mix=0.45)
    s.delay(sync="1/4", feed=0.5, mix=0.22, ping=True, spread=0.5)
    s.lfo(1, rate=0.15, wave="Sine", routes=[("RevSize", 0.1), ("Mod2Lvl", 0.05)])


@preset("Sight Fight", "Lead")
def _sight_fight(s):
    lead(s, wave="Saw", m1=("Square", 1, 0.15), m2=("Sine", 2, 0.2), algo="Stack", cutoff=5000,
         drive=3.0, volume=0.42)
    s.delay(sync="1/8", feed=0.35, mix=0.18, ping=True)


@preset("Sirens", "FX")
def _sirens(s):
    siren(s, rate=0.35, semitones=12.0, wave="Triangle", volume=0.4)
    s.lfo(1, rate=0.35, routes=[("PEnvAmt", 12.0 / 96.0)], curve=swell(0.5, 0.2))
    s.reverb(size=0.7, mix=0.25)


@preset("Slammer", "Drums")
def _slammer(s):
    kick(s, start=40.0, sweep=0.05, decay=0.45, click=0.2, drive=4.0, volume=0.65, noise=0.08)
    s.rubber(tone=0.3, stretch=0.4, warp=0.2, mix=0.2)


@preset("Slap Clap", "Drums")
def _slap_clap(s):
    clap(s, bursts_count=3, spacing=2, decay=0.25, cutoff=1600, res=0.4)
    s.reverb(size=0.35, mix=0.15)


@preset("Snare Laser", "Drums")
def _snare_laser(s):
    snare(s, tone=1, noise=0.35, decay=0.25, cutoff=200, sweep=36.0, volume=0.55)
    s.set(PENV_D=0.08)
    s.delay(time=0.12, feed=0.3, mix=0.15)


@preset("Snare Slap", "Drums")
def _snare_slap(s):
    snare(s, tone=2, noise=0.55, decay=0.18, cutoff=300, sweep=10.0, volume=0.6)


@preset("Snob Squelch", "Bass")
def _snob_squelch(s):
    bass(s, wave="Saw", m1=("Sine", 1, 0.0), m2=("Sine", 1, 0.05), cutoff=400, res=0.85, drive=3.0,
         volume=0.45)
    s.set(PORTA=0.08, MOD1_ON=False)
    s.lfo(1, rate=6.0, wave="SawDn", retrig=True, routes=[("Cutoff", 0.45)])


@preset("Sonar", "FX")
def _sonar(s):
    fx(s, attack=0.005, decay=1.2, sustain=0.0, release=1.5, wave="Sine", cutoff=4000)
    s.mod(1, "Sine", ratio=1, level=0.03, a=0, d=1.0, s=0, r=1.0)
    s.mod(2, "Sine", ratio=2, level=0.02, a=0, d=1.0, s=0, r=1.0)
    s.penv(-2.0, a=0.3, d=1.0, s=0.0)
    s.lfo(1, rate=0.5, routes=[("DlyMix", 0.15)], curve=bounce())
    s.delay(time=0.6, feed=0.5, mix=0.3, damp=0.6)
    s.reverb(size=0.85, mix=0.3)


@preset("Space Mysteries", "Texture")
def _space_mysteries(s):
    texture(s, noise=0.1, cutoff=4000, attack=1.5, release=4.0, volume=0.4)
    s.lfo(1, rate=0.05, wave="Sine", routes=[("Vortex", 0.2), ("Cutoff", 0.15)])
    s.lfo(2, rate=0.13, wave="Tri", routes=[("Helix", 0.05), ("Mod1Lvl", 0.1)])
    s.delay(time=0.75, feed=0.45, mix=0.2, ping=True)
    s.reverb(size=0.95, mix=0.45)


@preset("Squeezed", "Lead")
def _squeezed(s):
    lead(s, wave="Saw", m1=("Sine", 1, 0.05), m2=("Sine", 2, 0.08), cutoff=1500, res=0.6, volume=0.5)
    s.filt("BP", 1500, 0.6)
    s.lfo(1, rate=0.3, wave="Sine", routes=[("Cutoff", 0.2)])
    s.set(DRIVE=2.2)


@preset("Static Burst", "FX")
def _static_burst(s):
    fx(s, attack=0.0, decay=0.8, sustain=0.0, release=0.5, wave="Noise", cutoff=6000, res=0.2)
    s.shape(stutter("9999000099009090"), rate=4.0, depth=0.9, retrig=True)
    s.set(DISP_AMT=0.3, VOLUME=0.45)


@preset("Surdana", "Lead")
def _surdana(s):
    lead(s, wave="Custom", m1=("Sine", 1, 0.04), m2=("Sine", 3, 0.03), cutoff=3800, vibrato=0.12,
         porta=0.06)
    s.spectrum("car", partials({1: 0.6, 2: 0.3, 3: 1.0, 4: 0.2, 5: 0.8, 6: 0.15, 7: 0.5, 9: 0.3,
                                11: 0.2}))
    s.reverb(size=0.5, mix=0.18)


@preset("Swipe 2", "FX")
def _swipe_2(s):
    fx(s, attack=0.3, decay=0.6, sustain=0.0, release=0.6, wave="Noise", cutoff=400, res=0.6)
    s.lfo(1, rate=1.0, retrig=True, routes=[("Cutoff", 0.6)], curve=swell(0.4, 0.3))
    s.delay(sync="1/8", feed=0.3, mix=0.2, ping=True)


@preset("Swipe", "FX")
def _swipe(s):
    fx(s, attack=0.25, decay=0.5, sustain=0.0, release=0.5, wave="Noise", cutoff=300, res=0.5)
    s.lfo(1, rate=1.2, wave="Saw", retrig=True, routes=[("Cutoff", 0.6)])
    s.reverb(size=0.5, mix=0.2)


@preset("Tear Drop", "Pluck")
def _tear_drop(s):
    pluck(s, ratio=1, level=0.06, decay=0.3, volume=0.55, release=0.4)
    s.penv(-12.0, a=0.05, d=0.1, s=0.0)
    s.reverb(size=0.6, mix=0.3)


@preset("Throat Chant", "Texture")
def _throat_chant(s):
    texture(s, noise=0.05, cutoff=3000, attack=0.8, release=2.0, wave="Custom", volume=0.45)
    s.spectrum("car", formant(98, VOWEL_O, 0.4))
    s.set(OCTAVE=-1)
    s.lfo(1, rate=0.15, wave="Sine", routes=[("Cutoff", 0.15)])
    s.character(tremor=0.04)


@preset("Tin Can", "Drums")
def _tin_can(s):
    metal(s, car_ratio=4, mod_ratio=9, fine=15.0, level=0.25, decay=0.2, noise=0.1)
    s.filt("BP", 2500, 0.4)


@preset("Toy Piano", "Keys")
def _toy_piano(s):
    keys(s, m1=("Sine", 4, 0.08), m2=("Sine", 1, 0.04), decay=0.7, sustain=0.0, release=0.3)
    s.car("Sine", ratio=2, a=0.001, d=0.7, s=0.0, r=0.3)


@preset("Toy Scratcher", "FX")
def _toy_scratcher(s):
    fx(s, attack=0.01, decay=0.6, sustain=0.5, release=0.3, wave="Saw", cutoff=3000, res=0.3)
    s.lfo(1, rate=5.0, routes=[("PEnvAmt", 0.15), ("Cutoff", 0.15)], curve=wobble_shape())
    s.penv(0.0, a=0, d=0.1, s=1.0)


@preset("Toy Snare", "Drums")
def _toy_snare(s):
    snare(s, tone=3, noise=0.45, decay=0.12, cutoff=1500, kind="BP", res=0.3, sweep=7.0, volume=0.6)


@preset("Volt Layer", "Texture")
def _volt_layer(s):
    texture(s, noise=0.1, cutoff=5000, kind="LP", res=0.4, attack=0.3, release=1.5, wave="Square",
            volume=0.4)
    s.mod(2, "Square", fixed=50.0, level=0.35, a=0, d=1.0, s=1.0, r=1.5)
    s.algo("Ring")
    s.lfo(1, rate=0.3, wave="Tri", routes=[("Mod2Lvl", 0.2), ("Drive", 0.1)])


@preset("Warm Cloud", "Pad")
def _warm_cloud(s):
    pad(s, wave="Triangle", attack=1.5, release=3.0, cutoff=1500, spread=0.6, drift=0.3)
    s.lfo(1, rate=0.12, wave="Sine", routes=[("Cutoff", 0.08)])


@preset("Water Species", "Texture")
def _water_species(s):
    texture(s, noise=0.05, cutoff=5000, attack=0.05, release=1.5, volume=0.45)
    s.penv(0.0, a=0, d=0.1, s=1.0)
    s.lfo(1, rate=5.0, wave="S&H", routes=[("PEnvAmt", 0.1), ("Mod1Lvl", 0.15)])
    s.liquid(rate=1.6, depth=0.7, tone=0.6, feed=0.3, mix=0.4)


@preset("Wobble hARSH", "Bass")
def _wobble_harsh(s):
    wobble(s, sync="1/8T", cutoff=600, depth=0.45, mod_depth=0.4, res=0.6, drive=5.0, volume=0.4,
           algo="Feedback")
    s.lfo(1, rate=2.0, sync="1/8T", retrig=True,
          routes=[("Cutoff", 0.45), ("Mod2Lvl", 0.4), ("Fold", 0.3)])


@preset("Worm Cave", "Texture")
def _worm_cave(s):
    texture(s, noise=0.25, cutoff=700, res=0.5, attack=1.0, release=3.0, wave="Saw", volume=0.5)
    s.set(OCTAVE=-2)
    s.rubber(tone=0.2, stretch=0.6, warp=0.3, mix=0.4)
    s.lfo(1, rate=0.2, wave="Tri", routes=[("RubWarp", 0.3), ("Cutoff", 0.15)])
    s.reverb(size=0.9, mix=0.4, damp=0.7)


# ------------------------------------------------------------------- building

def schema_of(name):
    for schema, names in SCHEMAS.items():
        if name in names:
            return schema
    return 7


def build_all():
    assert len(ORDER) == 154 and len(set(ORDER)) == 154
    assert set(ORDER) == set(SOUNDS), sorted(set(ORDER) ^ set(SOUNDS))
    sounds = []
    for name in ORDER:
        category, design = SOUNDS[name]
        s = Sound(name, category, schema_of(name))
        design(s)
        apply_levels(s)
        if s.schema == 1:
            # Schema 1 had no global LFOs; the migration adds idle ones synced at "2 bar".
            for n in (1, 2, 3):
                s.set(**{"LFO%d_SYNC" % n: "2 bar"})
        sounds.append(s)
    return sounds
