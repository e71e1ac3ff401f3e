#pragma once

#include "engine/CurvePoint.h"
#include "generator/GatePatterns.h"
#include "generator/SpectrumGenerators.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// Small hand-designed sound ideas that a random patch may be built around: a
// filter sweep, a metallic bell, a formant voice, a gated rhythm. Each recipe
// function draws its own variation from the generator's random source and
// returns a record; PatchGenerator::applyRecipe writes it through the lock
// rules.
namespace tq
{

struct Recipe
{
    enum Id
    {
        none = 0,
        filterSweep = 1,
        metallic = 2,
        driveWobble = 3,
        fixedMod2 = 4,
        shaperGate = 5,
        fmStack = 6,
        fixedMod1 = 7
    };

    struct Entry
    {
        juce::String parameterID;
        float value; // in the parameter's own units: a choice's index, an integer's value
    };

    struct Harmonics
    {
        Spectrum amplitudes{};
        bool set = false;
    };

    int id = none;
    std::vector<Entry> entries;                      // applied in order
    std::array<int, 3> lfoWave{ -1, -1, -1 };        // a wave index per LFO; -1 leaves it alone
    std::array<std::vector<CurvePoint>, 3> lfoCurve; // a Custom curve per LFO; empty = none
    std::array<Harmonics, 3> harmonics;              // modulator 1, modulator 2, carrier
    ShaperSteps steps{};
    bool stepsSet = false;

    // Drops every entry for a parameter.
    void removeEntries(const juce::String& parameterID);
    // The value of the last entry for a parameter, or fallback without one.
    float valueOf(const juce::String& parameterID, float fallback) const;
    bool has(const juce::String& parameterID) const;
};

// A resonant low-pass swept by LFO 1.
Recipe recipeFilterSweep(juce::Random& random);
// Ring modulation with a fixed-frequency modulator and bell-like envelopes.
Recipe recipeMetallic(juce::Random& random);
// The feedback algorithm, drive, and LFO 2 wobbling the Plasma macro.
Recipe recipeDriveWobble(juce::Random& random);
// A formant carrier spectrum with modulator 2 fixed at a formant frequency.
Recipe recipeFixedMod2(juce::Random& random);
// A rhythmic volume-shaper gate.
Recipe recipeShaperGate(juce::Random& random);
// The Mix algorithm with harmonic ratios and slow modulator envelopes.
Recipe recipeFmStack(juce::Random& random);
// Modulator 1 fixed at a very low frequency: a slow pitch wobble.
Recipe recipeFixedMod1(juce::Random& random);

// The recipe of an identifier 1..7; an empty record for any other.
Recipe makeRecipe(int id, juce::Random& random);

} // namespace tq
