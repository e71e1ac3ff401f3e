#pragma once

#include "engine/CurvePoint.h"
#include "generator/GatePatterns.h"
#include "generator/LockGroup.h"
#include "generator/Recipes.h"
#include "generator/SpectrumGenerators.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <optional>
#include <vector>

class TarquellProcessor;

// The object behind the editor's Random and Mutate functions.
//
// While staging is on, every value the generator writes is collected instead
// of applied; commitStaged then applies the whole collected patch inside the
// undo transaction that is open, LFO curves included. Message thread only.
class PatchGenerator
{
public:
    using Spectrum = tq::Spectrum;
    using ShaperSteps = tq::ShaperSteps;
    static constexpr int numOperators = 3; // modulator 1, modulator 2, carrier
    static constexpr int numLFOs = 3;

    explicit PatchGenerator(TarquellProcessor& processorToWrite);

    // ---- Lock rules ------------------------------------------------------

    // The LockGroup number (0..9) that holds a parameter.
    static int lockGroupOf(const juce::String& parameterID);

    // Whether a parameter may be written under a lock mask.
    static bool isWritable(const juce::String& parameterID, int mask);

    // ---- Entry points ----------------------------------------------------

    // The editor's Random button: replaces the patch by a new random one,
    // leaving the locked groups exactly as they are, as one undo transaction
    // named "Randomize". The engine is silenced first so that no old voice
    // or effect tail plays on with the new sound.
    void randomize(int mask);
    // The editor's Mutate control: moves the patch part of the way (amount
    // 0..1) towards a fresh random patch, as one undo transaction named
    // "Mutate", while the sound keeps playing. An amount of 0 or less does
    // nothing at all, not even an empty transaction.
    void mutate(float amount, int mask);

    // Writes one random patch through the lock rules. Callers stage first, so
    // that it only collects; it reads its own choices back through getReal.
    void generate(int mask);
    // Writes a recipe through the lock rules (collected while staging).
    void applyRecipe(const tq::Recipe& recipe, int mask);

    // ---- Random source ---------------------------------------------------

    // Replays generations: the same seed and the same calls give the same
    // patch, for tests and for reproducing a reported patch. Unseeded, the
    // source starts from JUCE's own random seed.
    void setSeed(juce::int64 seed);
    // The source every value of a generation is drawn from.
    juce::Random& randomSource() noexcept { return random; }

    // ---- Staging ---------------------------------------------------------

    // Drops everything collected and stops collecting.
    void clearStaged();
    // Starts collecting with an empty staging area.
    void beginStaging();

    // Writes a parameter by its normalised value: collected while staging,
    // applied at once otherwise.
    void setNormalised(const juce::String& parameterID, float normalisedValue);
    // The same in the parameter's own units (a choice's index, an integer's value).
    void setReal(const juce::String& parameterID, float value);
    // Writes a parameter's default value, collected while staging.
    void setToDefault(const juce::String& parameterID);
    // Applies a normalised value now, as one host gesture, unless the
    // parameter already holds it.
    void applyNow(const juce::String& parameterID, float normalisedValue);
    // A parameter in its own units, as generated so far: a collected value
    // while staging, the current value otherwise; 0 for an unknown identifier.
    float getReal(const juce::String& parameterID) const;

    // An operator's 32 harmonic amplitudes (operator 0..2): collected while
    // staging; otherwise written to its wavetable and harmonic parameters,
    // and the wavetable rebuilt so the voices hear it at once.
    void applyHarmonics(int operatorIndex, const Spectrum& amplitudes);
    // The volume shaper's 32 steps: collected while staging; otherwise written
    // to the shaper table and the step parameters.
    void applyShaperSteps(const ShaperSteps& steps);
    // A curve for global LFO 0..2, collected for the next commit.
    void stageCurve(int lfoIndex, std::vector<tq::CurvePoint> curve);

    // Applies everything collected inside the open undo transaction, with the
    // curve changes bracketed so that undo and redo restore them, then clears
    // the staging area.
    void commitStaged();

    // Whether an LFO slot, as generated so far, sweeps the filter cutoff.
    bool anyLfoTargetsCutoff() const;
    // What has been collected so far.
    bool isStaged(const juce::String& parameterID) const { return stagedValues.count(parameterID) > 0; }
    bool hasStagedHarmonics(int operatorIndex) const;
    bool hasStagedSteps() const noexcept { return stagedSteps.engaged; }
    const std::optional<std::vector<tq::CurvePoint>>& stagedCurve(int lfoIndex) const;

private:
    struct StagedHarmonics
    {
        Spectrum amplitudes{};
        bool engaged = false;
    };

    struct StagedSteps
    {
        ShaperSteps steps{};
        bool engaged = false;
    };

    tq::HarmonicWavetable* wavetableOf(int operatorIndex) const;
    // Writes pending parameter values into the state tree, so that the
    // changes before it belong to the transaction that was open until then.
    void flushParameterTree();

    TarquellProcessor* processor;
    juce::Random random; // the generator's only random source
    bool staging = false;
    std::map<juce::String, float> stagedValues; // identifier -> normalised value
    std::array<StagedHarmonics, numOperators> stagedHarmonics;
    std::array<std::optional<std::vector<tq::CurvePoint>>, numLFOs> stagedCurves;
    StagedSteps stagedSteps;

    JUCE_DECLARE_NON_COPYABLE(PatchGenerator)
};
