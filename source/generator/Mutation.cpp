#include "core/processor/ParameterIds.h"
#include "core/processor/PluginProcessor.h"
#include "generator/LFOCurveBatchEdit.h"
#include "generator/LFOCurveFamilies.h"
#include "generator/PatchGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// Mutate moves the patch part of the way towards a fresh random patch. The
// target comes from the same generator as Random, collected but never
// applied: continuous values are interpolated towards it, switches and
// choices jump to it with a probability equal to the amount, and spectra,
// curves and shaper steps are interpolated or nudged. The engine is not
// silenced, so the sound keeps playing while it changes.

namespace
{
namespace ids = tq::paramIds;

constexpr int customWave = 5;
constexpr int lfoLockBit = static_cast<int>(LockGroup::lfo);
constexpr int volShaperLockBit = static_cast<int>(LockGroup::volShaper);

// How far one mutation at full amount may nudge a value it has no target for.
constexpr float harmonicNudge = 0.2f;
constexpr float curveLevelNudge = 0.25f;
constexpr float curveTensionNudge = 0.2f;

// Repeated mutations creep towards a target of 0 without reaching it. The
// state tree that the undo history records takes values closer than about
// 2e-16 as equal, so a move between two such crumbs would never be recorded
// and its undo would restore the wrong value; a crumb is settled to 0 instead.
float settled(float value)
{
    return std::abs(value) < 1.0e-6f ? 0.0f : value;
}

// old + amount (target - old), except that a full amount lands on the target
// itself rather than a rounding step beside it.
float towards(float old, float target, float amount)
{
    if (amount >= 1.0f || target == old)
        return target;
    return settled(old + amount * (target - old));
}

bool hasDigitAt(const juce::String& id, int index)
{
    return id.length() > index && juce::CharacterFunctions::isDigit(id[index]);
}

// Operator and LFO waves, spectra and shaper steps have passes of their own.
bool handledApart(const juce::String& id)
{
    if (id == ids::mod1Wave || id == ids::mod2Wave || id == ids::carWave)
        return true;
    if (id.startsWith("LFO") && id.endsWith("_WAVE"))
        return true;
    if ((id.startsWith(ids::mod1HarmonicPrefix) || id.startsWith(ids::mod2HarmonicPrefix)) &&
        hasDigitAt(id, 6))
        return true;
    if (id.startsWith(ids::carHarmonicPrefix) && hasDigitAt(id, 5))
        return true;
    return id.startsWith(ids::shaperStepPrefix) && hasDigitAt(id, 8);
}

// Switches and choices have no values in between: they jump or stay.
bool isDiscrete(juce::AudioProcessorParameter* parameter)
{
    return dynamic_cast<juce::AudioParameterChoice*>(parameter) != nullptr ||
           dynamic_cast<juce::AudioParameterBool*>(parameter) != nullptr;
}

void setWithGesture(juce::AudioProcessorParameter& parameter, float value)
{
    // Written as "not equal" so that a NaN on either side counts as a change.
    if (!(parameter.getValue() != value))
        return;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(value);
    parameter.endChangeGesture();
}
} // namespace

void PatchGenerator::mutate(float requestedAmount, int mask)
{
    // Nothing at all for 0, below, or a value that is no number.
    if (!(requestedAmount > 0.0f))
        return;
    const float amount = std::min(requestedAmount, 1.0f);

    const auto& parameters = processor->getParameters();
    flushParameterTree();
    processor->undoManager.beginNewTransaction("Mutate");

    // ---- The patch as it is -----------------------------------------------
    std::vector<float> oldValues;
    oldValues.reserve((size_t)parameters.size());
    for (auto* parameter : parameters)
        oldValues.push_back(parameter->getValue());

    std::array<Spectrum, numOperators> oldSpectra{};
    for (int op = 0; op < numOperators; ++op)
        for (size_t h = 0; h < oldSpectra[(size_t)op].size(); ++h)
            oldSpectra[(size_t)op][h] = wavetableOf(op)->amplitudes[h].load();

    tq::LFOCurveBatchEdit::Curves oldCurves;
    for (size_t n = 0; n < (size_t)numLFOs; ++n)
        oldCurves[n] = copyCurvePoints(processor->lfos[n]);

    std::array<int, numLFOs> oldLfoWaves{};
    for (int n = 1; n <= numLFOs; ++n)
        oldLfoWaves[(size_t)n - 1] = (int)getReal(ids::lfoWave(n));

    const char* operatorWaveIDs[] = { ids::mod1Wave, ids::mod2Wave, ids::carWave };
    std::array<int, numOperators> oldOperatorWaves{};
    for (int op = 0; op < numOperators; ++op)
        oldOperatorWaves[(size_t)op] = (int)getReal(operatorWaveIDs[op]);

    ShaperSteps oldSteps{};
    for (size_t k = 0; k < oldSteps.size(); ++k)
        oldSteps[k] = processor->shaperTable[k].load();

    // ---- The target, collected only ---------------------------------------
    beginStaging();
    generate(mask);
    staging = false;

    const tq::LFOCurveBatchEdit::LFOs lfos{ &processor->lfos[0], &processor->lfos[1], &processor->lfos[2] };
    const bool lfosUnlocked = !isLocked(mask, lfoLockBit);
    if (lfosUnlocked)
        processor->undoManager.perform(
            new tq::LFOCurveBatchEdit(lfos, tq::LFOCurveBatchEdit::beforePhase, oldCurves));

    // ---- Pass 1: parameters -----------------------------------------------
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[i]);
        if (parameter == nullptr || handledApart(parameter->paramID))
            continue;

        const bool discrete = isDiscrete(parameter);
        // Drawn before the lock test, so locks leave the other draws alone.
        const bool jump = discrete && amount > random.nextFloat();
        if (!isWritable(parameter->paramID, mask))
            continue;

        const float old = oldValues[(size_t)i];
        const auto staged = stagedValues.find(parameter->paramID);
        const float target = staged != stagedValues.end() ? staged->second : old;
        // Linear in the normalised domain, so skewed ranges move along their skew.
        const float value = discrete ? (jump ? target : old) : towards(old, target, amount);
        setWithGesture(*parameter, value);
    }

    // ---- Pass 2: operator waves and spectra -------------------------------
    for (int op = 0; op < numOperators; ++op)
    {
        const bool jump = amount > random.nextFloat();
        if (isLocked(mask, op))
            continue;

        const auto& stagedSet = stagedHarmonics[(size_t)op];
        if (jump)
        {
            if (auto* wave = processor->apvts.getParameter(operatorWaveIDs[op]))
            {
                const auto staged = stagedValues.find(operatorWaveIDs[op]);
                setWithGesture(*wave, staged != stagedValues.end() ? staged->second : wave->getValue());
            }
            if (stagedSet.engaged)
                applyHarmonics(op, stagedSet.amplitudes);
        }
        else if (oldOperatorWaves[(size_t)op] == customWave)
        {
            Spectrum amplitudes = oldSpectra[(size_t)op];
            for (size_t h = 0; h < amplitudes.size(); ++h)
            {
                const float a = amplitudes[h];
                if (stagedSet.engaged)
                    amplitudes[h] = towards(a, stagedSet.amplitudes[h], amount);
                else
                    amplitudes[h] = settled(juce::jlimit(
                        0.0f, 1.0f, a + (2.0f * random.nextFloat() - 1.0f) * harmonicNudge * amount));
            }
            applyHarmonics(op, amplitudes);
        }
    }

    // ---- Pass 3: LFO waves and curves -------------------------------------
    tq::LFOCurveBatchEdit::Curves newCurves;
    for (int n = 1; n <= numLFOs; ++n)
    {
        const bool jump = amount > random.nextFloat();
        if (!lfosUnlocked)
            continue;

        const auto index = (size_t)n - 1;
        if (jump)
        {
            const auto waveID = ids::lfoWave(n);
            if (auto* wave = processor->apvts.getParameter(waveID))
            {
                const auto staged = stagedValues.find(waveID);
                setWithGesture(*wave, staged != stagedValues.end() ? staged->second : wave->getValue());
            }
            newCurves[index] = stagedCurves[index];
        }
        else if (oldLfoWaves[index] == customWave)
        {
            auto curve = *oldCurves[index];
            if (curve.size() >= 2)
            {
                for (auto& point : curve)
                {
                    point.y = juce::jlimit(
                        0.0f, 1.0f, point.y + (2.0f * random.nextFloat() - 1.0f) * curveLevelNudge * amount);
                    point.tension = juce::jlimit(-tq::generatedTensionLimit, tq::generatedTensionLimit,
                                                 point.tension + (2.0f * random.nextFloat() - 1.0f) *
                                                                     curveTensionNudge * amount);
                }
                curve.back().y = curve.front().y; // the cycle stays closed
            }
            newCurves[index] = std::move(curve);
        }
    }

    // ---- Shaper steps -----------------------------------------------------
    if (!isLocked(mask, volShaperLockBit) && stagedSteps.engaged)
    {
        ShaperSteps steps{};
        bool changed = false;
        for (size_t k = 0; k < steps.size(); ++k)
        {
            steps[k] = towards(oldSteps[k], stagedSteps.steps[k], amount);
            changed = changed || steps[k] != oldSteps[k];
        }
        if (changed)
            applyShaperSteps(steps);
    }

    flushParameterTree();

    // The new curves go last, and the wave changes above are marked as done:
    // the LFO panel would otherwise give their LFOs the waves' default curves
    // afterwards, and the mutated curves must win.
    if (lfosUnlocked)
    {
        processor->undoManager.perform(
            new tq::LFOCurveBatchEdit(lfos, tq::LFOCurveBatchEdit::afterPhase, newCurves));
        processor->discardWaveChanges();
    }

    clearStaged();
    processor->markModified();
}
