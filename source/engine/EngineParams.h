#pragma once

#include "engine/LFODest.h"
#include "engine/RelaxedAtomic.h"

#include <array>
#include <atomic>

namespace tq
{

class HarmonicWavetable;

// The engine's view of the parameters: the raw values of the parameter tree,
// cached once so that the audio thread never searches the tree, plus the
// per-block modulation sums the voices, effects and knobs share.
//
// The pointers are filled on the message thread before any audio runs and
// never change afterwards. Read them with readParam / readSwitch / readIndex
// (engine/ParamRead.h) and the fallbacks below, so that a reader running before
// the cache is filled behaves like a sensible default patch.
struct EngineParams
{
    // Modulator 1
    std::atomic<float>* mod1On = nullptr;
    std::atomic<float>* mod1Wave = nullptr;
    std::atomic<float>* mod1Kb = nullptr;
    std::atomic<float>* mod1Level = nullptr;
    std::atomic<float>* mod1Coarse = nullptr;
    std::atomic<float>* mod1Fine = nullptr;
    std::atomic<float>* mod1FixedFreq = nullptr;
    std::atomic<float>* mod1Multi = nullptr;
    std::atomic<float>* env1A = nullptr;
    std::atomic<float>* env1D = nullptr;
    std::atomic<float>* env1S = nullptr;
    std::atomic<float>* env1R = nullptr;

    // Modulator 2
    std::atomic<float>* mod2On = nullptr;
    std::atomic<float>* mod2Wave = nullptr;
    std::atomic<float>* mod2Kb = nullptr;
    std::atomic<float>* mod2Level = nullptr;
    std::atomic<float>* mod2Coarse = nullptr;
    std::atomic<float>* mod2Fine = nullptr;
    std::atomic<float>* mod2FixedFreq = nullptr;
    std::atomic<float>* mod2Multi = nullptr;
    std::atomic<float>* env2A = nullptr;
    std::atomic<float>* env2D = nullptr;
    std::atomic<float>* env2S = nullptr;
    std::atomic<float>* env2R = nullptr;

    // The Custom wave of each operator; set by the processor, not parameters.
    const HarmonicWavetable* mod1Wavetable = nullptr;
    const HarmonicWavetable* mod2Wavetable = nullptr;
    const HarmonicWavetable* carWavetable = nullptr;

    // Carrier
    std::atomic<float>* carWave = nullptr;
    std::atomic<float>* carCoarse = nullptr;
    std::atomic<float>* carFine = nullptr;
    std::atomic<float>* carFixedFreq = nullptr;
    std::atomic<float>* carMulti = nullptr;
    std::atomic<float>* carKb = nullptr;
    std::atomic<float>* carNoise = nullptr;
    std::atomic<float>* carSpread = nullptr;
    std::atomic<float>* env3A = nullptr;
    std::atomic<float>* env3D = nullptr;
    std::atomic<float>* env3S = nullptr;
    std::atomic<float>* env3R = nullptr;

    // Character
    std::atomic<float>* tremor = nullptr;
    std::atomic<float>* vein = nullptr;
    std::atomic<float>* flux = nullptr;
    std::atomic<float>* xorOn = nullptr;
    std::atomic<float>* sync = nullptr;
    std::atomic<float>* fmAlgo = nullptr;

    // Pitch envelope
    std::atomic<float>* penvOn = nullptr;
    std::atomic<float>* penvAmt = nullptr;
    std::atomic<float>* penvA = nullptr;
    std::atomic<float>* penvD = nullptr;
    std::atomic<float>* penvS = nullptr;
    std::atomic<float>* penvR = nullptr;

    // Filter
    std::atomic<float>* filtOn = nullptr;
    std::atomic<float>* filtCutoff = nullptr;
    std::atomic<float>* filtRes = nullptr;
    std::atomic<float>* filtType = nullptr;

    // Global
    std::atomic<float>* volume = nullptr;
    std::atomic<float>* drive = nullptr;
    std::atomic<float>* mono = nullptr;
    std::atomic<float>* retrig = nullptr;
    std::atomic<float>* porta = nullptr;
    std::atomic<float>* dispAmt = nullptr;
    std::atomic<float>* carDrift = nullptr;
    std::atomic<float>* vortex = nullptr;
    std::atomic<float>* helix = nullptr;
    std::atomic<float>* plasma = nullptr;
    std::atomic<float>* macroTime = nullptr;
    std::atomic<float>* octave = nullptr;

    // Element d-1 is the summed LFO modulation of destination d (LFODest 1..64),
    // written once per block by the audio thread and drawn by the editor's knobs.
    std::array<RelaxedAtomic<float>, numModTargets> modulation{};

    // Peak of the curve table each global LFO plays; 1 while it drives nothing.
    std::array<RelaxedAtomic<float>, 3> lfoPeak{ 1.0f, 1.0f, 1.0f };

    // Audio thread only.
    float lastNoteFreq = 0.0f; // Hz of the most recent note start, 0 before the first
    float modWheel = 0.0f;     // controller 1 / 127
    float expression = 1.0f;   // controller 11 / 127

    // What a reader assumes for a pointer that is still null; every other
    // value falls back to 0 (off).
    static constexpr bool mod1OnFallback = true;
    static constexpr bool mod2OnFallback = true;
    static constexpr bool carKbFallback = true;
    static constexpr int carCoarseFallback = 1;
    static constexpr float carFixedFreqFallback = 440.0f;
    static constexpr int carMultiFallback = 4;
    static constexpr float vortexFallback = 0.5f;
    static constexpr float plasmaFallback = 0.5f;
};

} // namespace tq
