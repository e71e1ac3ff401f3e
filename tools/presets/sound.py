"""A patch under construction: named parameter values plus the tables that
travel as state attributes (LFO curves, harmonic spectra, shaper steps), with
small helpers in the vocabulary a sound designer thinks in."""

from tarquell_params import (BY_ID, LFO_DESTINATIONS, NAMED, NUM_HARMONICS, NUM_SHAPER_STEPS,
                             normalise_curve)


def _ratio_to_coarse(ratio):
    if ratio == 0.5:
        return 0
    if ratio != int(ratio) or not 1 <= ratio <= 48:
        raise ValueError("operator ratio must be 0.5 or a whole number 1..48, got %r" % ratio)
    return int(ratio)


class Sound:
    def __init__(self, name, category, schema=7):
        self.name = name
        self.category = category
        self.schema = schema
        self.p = {param.id: param.default for param in NAMED}
        self.curves = [None, None, None]
        self.harmonics = {"mod1": None, "mod2": None, "car": None}
        self.shaper = None

    # ------------------------------------------------------------ raw values

    def set(self, **values):
        for pid, value in values.items():
            param = BY_ID[pid]
            if isinstance(value, str):
                value = param.choices.index(value)
            if isinstance(value, bool):
                value = 1.0 if value else 0.0
            self.p[pid] = param.snap(value)
        return self

    # ------------------------------------------------------------- operators

    def mod(self, n, wave="Sine", ratio=1, level=0.1, a=0.0, d=0.3, s=0.0, r=0.3, fine=0.0,
            fixed=None, multi=4, on=True):
        """Modulator n; `fixed` (Hz) replaces key tracking with an absolute frequency."""
        prefix, env = "MOD%d" % n, "ENV%d" % n
        values = {prefix + "_ON": on, prefix + "_WAVE": wave, prefix + "_LEVEL": level,
                  env + "_A": a, env + "_D": d, env + "_S": s, env + "_R": r}
        if fixed is None:
            values.update({prefix + "_KB": True, prefix + "_COARSE": _ratio_to_coarse(ratio),
                           prefix + "_FINE": fine})
        else:
            values.update({prefix + "_KB": False, prefix + "_FIXED_FREQ": fixed,
                           prefix + "_MULTI": multi, prefix + "_COARSE": 1, prefix + "_FINE": 0})
        return self.set(**values)

    def mod_off(self, n):
        return self.set(**{"MOD%d_ON" % n: False, "MOD%d_LEVEL" % n: 0.0})

    def car(self, wave="Sine", ratio=1, a=0.005, d=0.3, s=1.0, r=0.3, fine=0.0, spread=0.0,
            drift=0.0, noise=0.0, fixed=None, multi=4):
        values = {"CAR_WAVE": wave, "ENV3_A": a, "ENV3_D": d, "ENV3_S": s, "ENV3_R": r,
                  "CAR_SPREAD": spread, "CAR_DRIFT": drift, "CAR_NOISE": noise}
        if fixed is None:
            values.update({"CAR_KB": True, "CAR_COARSE": _ratio_to_coarse(ratio), "CAR_FINE": fine})
        else:
            values.update({"CAR_KB": False, "CAR_FIXED_FREQ": fixed, "CAR_MULTI": multi})
        return self.set(**values)

    def algo(self, name):
        return self.set(FM_ALGO=name)

    def penv(self, amt, a=0.0, d=0.08, s=0.0, r=0.1):
        return self.set(PENV_ON=True, PENV_AMT=amt, PENV_A=a, PENV_D=d, PENV_S=s, PENV_R=r)

    def character(self, tremor=0.0, vein=0.0, flux=0.0, xor=False, sync=False):
        return self.set(TREMOR=tremor, VEIN=vein, FLUX=flux, XOR_ON=xor, SYNC=sync)

    def macros(self, vortex=0.5, helix=0.0, plasma=0.5, time=0.5):
        return self.set(VORTEX=vortex, HELIX=helix, PLASMA=plasma, MACRO_TIME=time)

    # ---------------------------------------------------------------- stages

    def filt(self, kind="LP", cutoff=20000, res=0.0, on=True):
        return self.set(FILT_ON=on, FILT_TYPE=kind, FILT_CUTOFF=cutoff, FILT_RES=res)

    def glob(self, volume=0.5, drive=1.0, mono=True, retrig=True, porta=0.0, fold=0.0, octave=0):
        return self.set(VOLUME=volume, DRIVE=drive, MONO=mono, RETRIG=retrig, PORTA=porta,
                        DISP_AMT=fold, OCTAVE=octave)

    def poly(self):
        return self.set(MONO=False)

    def delay(self, time=0.3, sync="Free", feed=0.3, mix=0.25, damp=0.4, ping=False, spread=0.0):
        return self.set(DLY_ON=True, DLY_TIME=time, DLY_SYNC=sync, DLY_FEED=feed, DLY_MIX=mix,
                        DLY_DAMP=damp, DLY_PING=ping, DLY_SPREAD=spread)

    def reverb(self, size=0.5, mix=0.3, damp=0.5, width=1.0, predelay=0):
        return self.set(REV_ON=True, REV_SIZE=size, REV_MIX=mix, REV_DAMP=damp, REV_WIDTH=width,
                        REV_PDLY=predelay)

    def liquid(self, rate=0.5, depth=0.5, tone=0.5, feed=0.2, mix=0.4):
        return self.set(LIQ_ON=True, LIQ_RATE=rate, LIQ_DEPTH=depth, LIQ_TONE=tone, LIQ_FEED=feed,
                        LIQ_MIX=mix)

    def rubber(self, tone=0.5, stretch=0.3, warp=0.0, mix=0.4, feed=0.0):
        return self.set(RUB_ON=True, RUB_TONE=tone, RUB_STRETCH=stretch, RUB_WARP=warp, RUB_MIX=mix,
                        RUB_FEED=feed)

    # ------------------------------------------------------------ modulation

    def lfo(self, n, rate=1.0, wave="Sine", sync="Free", retrig=False, routes=(), curve=None):
        """Global LFO n with up to eight (destination, amount) routes. A drawn
        curve makes the wave "Custom"."""
        if len(routes) > 8:
            raise ValueError("an LFO has eight slots")
        prefix = "LFO%d_" % n
        values = {prefix + "RATE": rate, prefix + "WAVE": "Custom" if curve else wave,
                  prefix + "SYNC": sync, prefix + "RETRIG": retrig}
        for k in range(1, 9):
            dest, amount = routes[k - 1] if k <= len(routes) else ("None", 0.0)
            values[prefix + "DEST%d" % k] = LFO_DESTINATIONS.index(dest)
            values[prefix + "AMT%d" % k] = amount
        self.curves[n - 1] = normalise_curve(curve) if curve else None
        return self.set(**values)

    def spectrum(self, which, amplitudes):
        amps = [float(a) for a in amplitudes][:NUM_HARMONICS]
        amps += [0.0] * (NUM_HARMONICS - len(amps))
        self.harmonics[which] = amps
        wave_param = {"mod1": "MOD1_WAVE", "mod2": "MOD2_WAVE", "car": "CAR_WAVE"}[which]
        return self.set(**{wave_param: "Custom"})

    def shape(self, steps, rate=4.0, sync="Free", depth=0.75, retrig=False):
        if len(steps) != NUM_SHAPER_STEPS:
            raise ValueError("the shaper has 32 steps")
        self.shaper = [min(max(float(v), 0.0), 1.0) for v in steps]
        return self.set(SHAPER_ON=True, SHAPER_RATE=rate, SHAPER_SYNC=sync, SHAPER_DEPTH=depth,
                        SHAPER_RETRIG=retrig)

    # ------------------------------------------------------- derived tables

    def harmonic_table(self, which):
        amps = self.harmonics[which]
        return amps if amps is not None else [1.0] + [0.0] * (NUM_HARMONICS - 1)

    def shaper_table(self):
        return self.shaper if self.shaper is not None else [1.0] * NUM_SHAPER_STEPS
