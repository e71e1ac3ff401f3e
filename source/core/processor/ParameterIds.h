#pragma once

#include <juce_core/juce_core.h>

// The identifier of every parameter, spelled once. The layout declares the
// parameters under these names, the pointer cache looks them up by them, and
// the editor and the patch generator address parameters through them, so a
// rename cannot leave one of them behind. Identifiers are part of every saved
// state and preset: never change one without a migration step.
//
// The names follow the identifiers (MOD1_FIXED_FREQ is mod1FixedFreq). Numbers
// passed to the family functions are the numbers the identifiers carry: LFOs 1
// to 3, slots 1 to 8, table indices 0 to 31.
namespace tq::paramIds
{

// Macros
inline constexpr const char* vortex = "VORTEX";
inline constexpr const char* helix = "HELIX";
inline constexpr const char* plasma = "PLASMA";
inline constexpr const char* macroTime = "MACRO_TIME";

// Modulator 1
inline constexpr const char* mod1On = "MOD1_ON";
inline constexpr const char* mod1Wave = "MOD1_WAVE";
inline constexpr const char* mod1Pitch = "MOD1_PITCH";
inline constexpr const char* mod1Kb = "MOD1_KB";
inline constexpr const char* mod1Level = "MOD1_LEVEL";
inline constexpr const char* mod1Coarse = "MOD1_COARSE";
inline constexpr const char* mod1Fine = "MOD1_FINE";
inline constexpr const char* mod1FixedFreq = "MOD1_FIXED_FREQ";
inline constexpr const char* mod1Multi = "MOD1_MULTI";
inline constexpr const char* env1A = "ENV1_A";
inline constexpr const char* env1D = "ENV1_D";
inline constexpr const char* env1S = "ENV1_S";
inline constexpr const char* env1R = "ENV1_R";

// Modulator 2
inline constexpr const char* mod2On = "MOD2_ON";
inline constexpr const char* mod2Wave = "MOD2_WAVE";
inline constexpr const char* mod2Pitch = "MOD2_PITCH";
inline constexpr const char* mod2Kb = "MOD2_KB";
inline constexpr const char* mod2Level = "MOD2_LEVEL";
inline constexpr const char* mod2Coarse = "MOD2_COARSE";
inline constexpr const char* mod2Fine = "MOD2_FINE";
inline constexpr const char* mod2FixedFreq = "MOD2_FIXED_FREQ";
inline constexpr const char* mod2Multi = "MOD2_MULTI";
inline constexpr const char* env2A = "ENV2_A";
inline constexpr const char* env2D = "ENV2_D";
inline constexpr const char* env2S = "ENV2_S";
inline constexpr const char* env2R = "ENV2_R";

// Carrier
inline constexpr const char* carWave = "CAR_WAVE";
inline constexpr const char* carOctave = "CAR_OCTAVE";
inline constexpr const char* carCoarse = "CAR_COARSE";
inline constexpr const char* carFine = "CAR_FINE";
inline constexpr const char* carFixedFreq = "CAR_FIXED_FREQ";
inline constexpr const char* carMulti = "CAR_MULTI";
inline constexpr const char* carKb = "CAR_KB";
inline constexpr const char* env3A = "ENV3_A";
inline constexpr const char* env3D = "ENV3_D";
inline constexpr const char* env3S = "ENV3_S";
inline constexpr const char* env3R = "ENV3_R";
inline constexpr const char* carDrift = "CAR_DRIFT";
inline constexpr const char* carNoise = "CAR_NOISE";
inline constexpr const char* carSpread = "CAR_SPREAD";

// Character and algorithm
inline constexpr const char* tremor = "TREMOR";
inline constexpr const char* vein = "VEIN";
inline constexpr const char* flux = "FLUX";
inline constexpr const char* xorOn = "XOR_ON";
inline constexpr const char* sync = "SYNC";
inline constexpr const char* fmAlgo = "FM_ALGO";

// Pitch envelope
inline constexpr const char* penvOn = "PENV_ON";
inline constexpr const char* penvAmt = "PENV_AMT";
inline constexpr const char* penvA = "PENV_A";
inline constexpr const char* penvD = "PENV_D";
inline constexpr const char* penvS = "PENV_S";
inline constexpr const char* penvR = "PENV_R";

// Filter
inline constexpr const char* filtOn = "FILT_ON";
inline constexpr const char* filtType = "FILT_TYPE";
inline constexpr const char* filtCutoff = "FILT_CUTOFF";
inline constexpr const char* filtRes = "FILT_RES";

// Delay
inline constexpr const char* dlyOn = "DLY_ON";
inline constexpr const char* dlyTime = "DLY_TIME";
inline constexpr const char* dlySync = "DLY_SYNC";
inline constexpr const char* dlyFeed = "DLY_FEED";
inline constexpr const char* dlyDamp = "DLY_DAMP";
inline constexpr const char* dlyMix = "DLY_MIX";
inline constexpr const char* dlyPing = "DLY_PING";
inline constexpr const char* dlySpread = "DLY_SPREAD";

// Reverb
inline constexpr const char* revOn = "REV_ON";
inline constexpr const char* revSize = "REV_SIZE";
inline constexpr const char* revDamp = "REV_DAMP";
inline constexpr const char* revMix = "REV_MIX";
inline constexpr const char* revWidth = "REV_WIDTH";
inline constexpr const char* revPdly = "REV_PDLY";

// Liquid
inline constexpr const char* liqOn = "LIQ_ON";
inline constexpr const char* liqRate = "LIQ_RATE";
inline constexpr const char* liqDepth = "LIQ_DEPTH";
inline constexpr const char* liqTone = "LIQ_TONE";
inline constexpr const char* liqFeed = "LIQ_FEED";
inline constexpr const char* liqMix = "LIQ_MIX";

// Rubber
inline constexpr const char* rubOn = "RUB_ON";
inline constexpr const char* rubTone = "RUB_TONE";
inline constexpr const char* rubStretch = "RUB_STRETCH";
inline constexpr const char* rubWarp = "RUB_WARP";
inline constexpr const char* rubMix = "RUB_MIX";
inline constexpr const char* rubFeed = "RUB_FEED";

// Volume shaper
inline constexpr const char* shaperOn = "SHAPER_ON";
inline constexpr const char* shaperSync = "SHAPER_SYNC";
inline constexpr const char* shaperRate = "SHAPER_RATE";
inline constexpr const char* shaperDepth = "SHAPER_DEPTH";
inline constexpr const char* shaperRetrig = "SHAPER_RETRIG";

// Global
inline constexpr const char* volume = "VOLUME";
inline constexpr const char* drive = "DRIVE";
inline constexpr const char* mono = "MONO";
inline constexpr const char* retrig = "RETRIG";
inline constexpr const char* porta = "PORTA";
inline constexpr const char* dispAmt = "DISP_AMT";
inline constexpr const char* octave = "OCTAVE";

// The two modulators share one set of controls; code that builds or shows
// either of them takes its identifiers from here.
struct ModulatorIds
{
    const char* on;
    const char* wave;
    const char* pitch;
    const char* kb;
    const char* level;
    const char* coarse;
    const char* fine;
    const char* fixedFreq;
    const char* multi;
    const char* envA;
    const char* envD;
    const char* envS;
    const char* envR;
};

inline constexpr ModulatorIds modulator1{ mod1On,     mod1Wave, mod1Pitch,     mod1Kb,    mod1Level,
                                          mod1Coarse, mod1Fine, mod1FixedFreq, mod1Multi, env1A,
                                          env1D,      env1S,    env1R };
inline constexpr ModulatorIds modulator2{ mod2On,     mod2Wave, mod2Pitch,     mod2Kb,    mod2Level,
                                          mod2Coarse, mod2Fine, mod2FixedFreq, mod2Multi, env2A,
                                          env2D,      env2S,    env2R };

// Global LFO n (1..3) and its modulation slots (1..8): "LFO2_RATE", "LFO1_DEST3".
inline juce::String lfoParam(int lfoNumber, const char* name)
{
    return "LFO" + juce::String(lfoNumber) + "_" + name;
}
inline juce::String lfoRate(int lfoNumber)
{
    return lfoParam(lfoNumber, "RATE");
}
inline juce::String lfoWave(int lfoNumber)
{
    return lfoParam(lfoNumber, "WAVE");
}
inline juce::String lfoSync(int lfoNumber)
{
    return lfoParam(lfoNumber, "SYNC");
}
inline juce::String lfoRetrig(int lfoNumber)
{
    return lfoParam(lfoNumber, "RETRIG");
}
inline juce::String lfoDest(int lfoNumber, int slotNumber)
{
    return lfoParam(lfoNumber, "DEST") + juce::String(slotNumber);
}
inline juce::String lfoAmt(int lfoNumber, int slotNumber)
{
    return lfoParam(lfoNumber, "AMT") + juce::String(slotNumber);
}

// The 128 internal parameters that mirror the harmonic and shaper tables: a
// prefix and the table index in two digits ("MOD1_H00", "SHAPER_S31").
inline constexpr const char* mod1HarmonicPrefix = "MOD1_H";
inline constexpr const char* mod2HarmonicPrefix = "MOD2_H";
inline constexpr const char* carHarmonicPrefix = "CAR_H";
inline constexpr const char* shaperStepPrefix = "SHAPER_S";

inline juce::String tableEntry(const char* prefix, int index)
{
    return prefix + juce::String(index).paddedLeft('0', 2);
}
inline juce::String mod1Harmonic(int index)
{
    return tableEntry(mod1HarmonicPrefix, index);
}
inline juce::String mod2Harmonic(int index)
{
    return tableEntry(mod2HarmonicPrefix, index);
}
inline juce::String carHarmonic(int index)
{
    return tableEntry(carHarmonicPrefix, index);
}
inline juce::String shaperStep(int index)
{
    return tableEntry(shaperStepPrefix, index);
}

} // namespace tq::paramIds
