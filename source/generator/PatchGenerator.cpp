#include "generator/PatchGenerator.h"

#include "core/processor/ParameterIds.h"
#include "core/processor/PluginProcessor.h"
#include "engine/LFODest.h"
#include "engine/LFORouting.h"
#include "generator/LFOCurveBatchEdit.h"
#include "generator/ValueDistributions.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace ids = tq::paramIds;

constexpr const char* harmonicPrefixes[] = { ids::mod1HarmonicPrefix, ids::mod2HarmonicPrefix,
                                             ids::carHarmonicPrefix };

// A slot counts as a cutoff sweep only when its amount is audible.
constexpr float audibleSlotAmount = 0.05f;
} // namespace

PatchGenerator::PatchGenerator(TarquellProcessor& processorToWrite)
    : processor(&processorToWrite)
{
}

void PatchGenerator::setSeed(juce::int64 seed)
{
    random = tq::seededRandom(seed);
}

void PatchGenerator::clearStaged()
{
    staging = false;
    stagedValues.clear();
    for (auto& set : stagedHarmonics)
        set.engaged = false;
    for (auto& curve : stagedCurves)
        curve.reset();
    stagedSteps.engaged = false;
}

void PatchGenerator::beginStaging()
{
    clearStaged();
    staging = true;
}

void PatchGenerator::setNormalised(const juce::String& parameterID, float normalisedValue)
{
    if (staging)
        stagedValues[parameterID] = normalisedValue;
    else
        applyNow(parameterID, normalisedValue);
}

void PatchGenerator::setReal(const juce::String& parameterID, float value)
{
    if (auto* parameter = processor->apvts.getParameter(parameterID))
        setNormalised(parameterID, parameter->convertTo0to1(value));
}

void PatchGenerator::setToDefault(const juce::String& parameterID)
{
    if (auto* parameter = processor->apvts.getParameter(parameterID))
        setNormalised(parameterID, parameter->getDefaultValue());
}

void PatchGenerator::applyNow(const juce::String& parameterID, float normalisedValue)
{
    auto* parameter = processor->apvts.getParameter(parameterID);
    if (parameter == nullptr)
        return;

    // Written as "not equal" so that a NaN on either side counts as a change.
    if (!(parameter->getValue() != normalisedValue))
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(normalisedValue);
    parameter->endChangeGesture();
}

float PatchGenerator::getReal(const juce::String& parameterID) const
{
    if (staging)
    {
        const auto staged = stagedValues.find(parameterID);
        if (staged != stagedValues.end())
            if (auto* parameter = processor->apvts.getParameter(parameterID))
                return parameter->convertFrom0to1(staged->second);
    }

    if (auto* value = processor->apvts.getRawParameterValue(parameterID))
        return value->load();
    return 0.0f;
}

tq::HarmonicWavetable* PatchGenerator::wavetableOf(int operatorIndex) const
{
    switch (operatorIndex)
    {
        case 0:
            return &processor->mod1Harmonics;
        case 1:
            return &processor->mod2Harmonics;
        case 2:
            return &processor->carHarmonics;
        default:
            return nullptr;
    }
}

void PatchGenerator::applyHarmonics(int operatorIndex, const Spectrum& amplitudes)
{
    auto* table = wavetableOf(operatorIndex);
    if (table == nullptr)
        return;

    if (staging)
    {
        auto& set = stagedHarmonics[(size_t)operatorIndex];
        set.amplitudes = amplitudes;
        set.engaged = true;
        return;
    }

    // Staging is off here, so setReal applies each parameter at once.
    for (int i = 0; i < tq::HarmonicWavetable::numHarmonics; ++i)
    {
        table->amplitudes[(size_t)i].store(amplitudes[(size_t)i]);
        table->markDirty();
        setReal(ids::tableEntry(harmonicPrefixes[operatorIndex], i), amplitudes[(size_t)i]);
    }
    // Rebuilt here rather than left to the editor's timer: the voices must
    // hear the new wave even while no editor is open.
    table->rebuild();
}

void PatchGenerator::applyShaperSteps(const ShaperSteps& steps)
{
    if (staging)
    {
        stagedSteps.steps = steps;
        stagedSteps.engaged = true;
        return;
    }

    for (int i = 0; i < tq::VolumeShaper::numSteps; ++i)
    {
        processor->shaperTable[(size_t)i].store(steps[(size_t)i]);
        setReal(ids::shaperStep(i), steps[(size_t)i]);
    }
}

void PatchGenerator::stageCurve(int lfoIndex, std::vector<tq::CurvePoint> curve)
{
    if (lfoIndex >= 0 && lfoIndex < numLFOs)
        stagedCurves[(size_t)lfoIndex] = std::move(curve);
}

bool PatchGenerator::hasStagedHarmonics(int operatorIndex) const
{
    return operatorIndex >= 0 && operatorIndex < numOperators &&
           stagedHarmonics[(size_t)operatorIndex].engaged;
}

const std::optional<std::vector<tq::CurvePoint>>& PatchGenerator::stagedCurve(int lfoIndex) const
{
    return stagedCurves[(size_t)juce::jlimit(0, numLFOs - 1, lfoIndex)];
}

void PatchGenerator::flushParameterTree()
{
    // Copying the state makes JUCE write every pending parameter value into
    // the tree, recorded by the undo manager; the copy itself is not needed.
    const auto ignored = processor->apvts.copyState();
    juce::ignoreUnused(ignored);
}

void PatchGenerator::commitStaged()
{
    staging = false;

    const tq::LFOCurveBatchEdit::LFOs lfos{ &processor->lfos[0], &processor->lfos[1], &processor->lfos[2] };
    const bool curvesStaged = std::any_of(stagedCurves.begin(), stagedCurves.end(),
                                          [](const auto& curve) { return curve.has_value(); });

    // The old curves of exactly the LFOs that change go first, so that undoing
    // the transaction ends by putting them back.
    if (curvesStaged)
    {
        tq::LFOCurveBatchEdit::Curves oldCurves;
        for (size_t i = 0; i < stagedCurves.size(); ++i)
            if (stagedCurves[i].has_value())
                oldCurves[i] = copyCurvePoints(*lfos[i]);
        processor->undoManager.perform(
            new tq::LFOCurveBatchEdit(lfos, tq::LFOCurveBatchEdit::beforePhase, std::move(oldCurves)));
    }

    for (const auto& [id, value] : stagedValues)
        applyNow(id, value);

    for (int op = 0; op < numOperators; ++op)
        if (stagedHarmonics[(size_t)op].engaged)
            applyHarmonics(op, stagedHarmonics[(size_t)op].amplitudes);

    if (stagedSteps.engaged)
        applyShaperSteps(stagedSteps.steps);

    flushParameterTree();

    // The new curves go last, and the wave changes above are marked as done:
    // the LFO panel would otherwise give their LFOs the waves' default curves
    // afterwards, and the staged curves must win.
    if (curvesStaged)
    {
        processor->undoManager.perform(
            new tq::LFOCurveBatchEdit(lfos, tq::LFOCurveBatchEdit::afterPhase, stagedCurves));
        processor->discardWaveChanges();
    }

    clearStaged();
}

bool PatchGenerator::anyLfoTargetsCutoff() const
{
    for (int n = 1; n <= numLFOs; ++n)
    {
        for (int slot = 1; slot <= tq::LFORouting::numSlots; ++slot)
        {
            const auto destination = (int)getReal(ids::lfoDest(n, slot));
            const float amount = getReal(ids::lfoAmt(n, slot));
            if (destination == tq::LFODest::Cutoff && std::abs(amount) >= audibleSlotAmount)
                return true;
        }
    }
    return false;
}
