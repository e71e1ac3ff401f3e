"""The factory set's output levels, matched by loudness.

A held C3 (2 s at velocity 100, then its release) of every preset measures
-18 LUFS within a few LU (ITU-R BS.1770), so that stepping through the
presets is no volume ride; where a chord would go past full scale the volume
is lowered until a C4 triad stays below 0 dBTP. Only the output volume moves,
which the engine applies after the drive, so a sound's character stays.
A few sounds, whose chord peaks more than 22 dB above their held note's
loudness, cannot reach the band by volume alone: three voices that start in
phase, and share their noise, peak at almost three times one voice, and a
hit shorter than the meter's 400 ms block reads below its short-term level.
They sit at the true-peak ceiling instead (the level test names them). More
reverb or echo does not help them: a tail adds quiet blocks that lower the
integrated loudness, and only echoes short enough to colour the tone close
any of the gap.
Where a reverb or an echo still sounded beyond the 12 s tail the plug-in
reports, its decay is shortened in EFFECTS.

VOLUMES is written by match_levels.py from the plug-in's level test; Init
keeps every default and is not in it.
"""

# BEGIN VOLUMES
VOLUMES = {
    'abduction': 0.547,
    'Aggrotuff': 0.117,
    'alien perc': 0.407,
    'Anvil': 0.229,
    'babylon': 0.96,
    'barf growl': 0.11,
    'beefy snare': 0.349,
    'bloop': 0.738,
    'Brainperc': 0.355,
    'bubble puncher': 0.155,
    'Bubbler Bump': 0.281,
    'Bulldog': 0.136,
    'datacenter': 0.423,
    'depreco square': 0.165,
    'digital dreamland': 0.965,
    'Droid': 0.179,
    'dystopia': 0.406,
    'flex latex': 0.196,
    'floating tinitus': 0.606,
    'formanty reese': 0.276,
    'harsh gurgle': 0.122,
    'How Minus': 0.213,
    'Inharmolead': 0.173,
    'Intermod': 0.441,
    'malaise': 0.555,
    'multiply': 0.226,
    'og dubstep wobble': 0.124,
    'og grime wob': 0.105,
    'Psyop': 0.244,
    'rave stabby': 0.458,
    'Rizzler': 0.206,
    'screamy snap': 0.259,
    'send help': 0.427,
    'sine alternator': 0.428,
    'slavic': 0.293,
    'soft glass': 0.446,
    'sophism': 0.557,
    'Stack Me': 0.694,
    'Stomper': 0.234,
    'telekom': 0.252,
    'Thinkpad': 0.551,
    'twangy': 0.38,
    'wasteland': 0.83,
    'yeay shot': 0.864,
    'Zoning Out': 0.537,
    '808 Distorted': 0.162,
    'Alarm Kick': 0.151,
    'Alarma': 0.15,
    'Alien Farm': 0.413,
    'Aquakick': 0.407,
    'Balise': 0.544,
    'Base Kick 2': 0.285,
    'Base Kick': 0.343,
    'Bass Nectar': 0.135,
    'Bassissm': 0.21,
    'Bit Snap': 0.2,
    'Bubble Pop': 0.513,
    'Cave Kick': 0.455,
    'Choir': 0.73,
    'Clap Move': 0.773,
    'Click Dust': 0.517,
    'Click Me': 0.476,
    'Coos': 0.623,
    'Crackle': 0.625,
    'Crispy Alien': 0.125,
    'Crispy': 0.186,
    'Crystal': 0.552,
    'Cute Voice': 0.145,
    'Debris': 0.483,
    'Deeper': 0.181,
    'Digi Bell': 0.315,
    'Digi Rim': 0.78,
    'Disaster': 0.158,
    'Donkish': 0.343,
    'Drama': 0.393,
    'Drifter': 0.556,
    'Dystopian Stab': 0.592,
    'Electric Cicada': 0.569,
    'Emopluck': 0.758,
    'Ethereal Pad': 0.424,
    'FM Kick': 0.286,
    'Floppy': 0.521,
    'Gargle': 0.053,
    'Glass Pluck': 0.558,
    'Glide Kick': 0.248,
    'Glitch Perc': 0.325,
    'Glitch Pop': 0.324,
    'Glitchorama': 0.396,
    'Grit': 0.156,
    'Grotesque': 0.111,
    'Hard Kick': 0.198,
    'Harder Kick': 0.173,
    'Harsh': 0.081,
    'Hazard': 0.24,
    'Hex Drum': 0.532,
    'Hyperkey 2': 0.436,
    'Hyperkey': 0.417,
    'Interference Blast': 0.167,
    'Kick Body': 0.354,
    'Kick Stubborn': 0.34,
    'Laser Pluck': 0.576,
    'Lento Reverse': 0.853,
    'Lethal Noise': 0.109,
    'Metal Slap': 0.409,
    'Micro Blip': 0.754,
    'Moisture': 0.576,
    'Morning Jogger': 0.199,
    'Mover Groover': 0.131,
    'Mythologics 64': 0.188,
    'Neo': 0.375,
    'No Access': 0.289,
    'Nonchalant': 0.405,
    'Nuclear Trick': 0.414,
    'Overdoser': 0.101,
    'Pew Pew': 0.422,
    'Psy Bass 2': 0.371,
    'Psy Bass 3': 0.406,
    'Psy Bass': 0.39,
    'Psy Sweep': 0.307,
    'Psycopter': 0.399,
    'Retrology': 0.134,
    'Reverse Rubber': 0.138,
    'Riser Complainer': 0.376,
    'Riser Engine': 0.44,
    'Riser Illness': 0.272,
    'Saturn': 0.46,
    'Score': 0.473,
    'Shimmer': 0.498,
    'Sight Fight': 0.189,
    'Sirens': 0.335,
    'Slammer': 0.294,
    'Slap Clap': 0.842,
    'Snare Laser': 0.448,
    'Snare Slap': 0.402,
    'Snob Squelch': 0.174,
    'Sonar': 0.618,
    'Space Mysteries': 0.407,
    'Squeezed': 0.353,
    'Static Burst': 0.372,
    'Surdana': 0.335,
    'Swipe 2': 0.249,
    'Swipe': 0.633,
    'Tear Drop': 0.485,
    'Throat Chant': 0.686,
    'Tin Can': 0.49,
    'Toy Piano': 0.272,
    'Toy Scratcher': 0.284,
    'Toy Snare': 0.654,
    'Volt Layer': 0.219,
    'Warm Cloud': 0.491,
    'Water Species': 0.343,
    'Wobble hARSH': 0.098,
    'Worm Cave': 0.584,
}
# END VOLUMES

# Effect settings changed for the level match, applied before the volume:
# reverbs shortened so that the sound has died away within the 12 s tail the
# plug-in reports, and, for short hits, less of their reverb or echo: a
# hit's integrated loudness averages over its tail too, so a long quiet tail
# kept it below the band however far the volume went before its chord passed
# full scale.
EFFECTS = {
    # tails
    "Space Mysteries": {"REV_SIZE": 0.65},
    "Worm Cave": {"REV_SIZE": 0.62},
    "floating tinitus": {"REV_SIZE": 0.62},
    "Shimmer": {"REV_SIZE": 0.75},
    "Zoning Out": {"REV_SIZE": 0.6},
    "Ethereal Pad": {"REV_SIZE": 0.78},
    "malaise": {"REV_SIZE": 0.65},
    "Drama": {"REV_SIZE": 0.65},
    "dystopia": {"REV_SIZE": 0.6},
    "wasteland": {"REV_SIZE": 0.75},
    "abduction": {"REV_SIZE": 0.72},
    "Dystopian Stab": {"REV_SIZE": 0.7},
    # hits whose echoes or reverb drew their loudness below the band
    "Tear Drop": {"REV_MIX": 0.08},
    "Balise": {"REV_MIX": 0.15, "DLY_MIX": 0.12},
    "Slap Clap": {"REV_MIX": 0.06},
    "Click Me": {"DLY_MIX": 0.06},
    "rave stabby": {"REV_MIX": 0.12},
    "screamy snap": {"REV_MIX": 0.08},
    # a texture whose reverb tail, after its release, drew its loudness below
    # the band at the true-peak ceiling
    "Electric Cicada": {"REV_MIX": 0.2},
}


def apply_levels(sound):
    for pid, value in EFFECTS.get(sound.name, {}).items():
        sound.set(**{pid: value})
    if sound.name in VOLUMES:
        sound.set(VOLUME=VOLUMES[sound.name])
