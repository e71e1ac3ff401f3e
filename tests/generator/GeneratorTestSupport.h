#pragma once

#include "core/processor/PluginProcessor.h"
#include "generator/LockGroup.h"
#include "generator/PatchGenerator.h"
#include "support/ProcessorSnapshot.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tq::test
{

// Everything of a processor that the locks of a mask hold back from the
// generator: the values of the parameters it may not write, and the tables
// and curves of the locked groups (spectra with their published wavetables,
// LFO curves with their tables, the shaper steps).
inline std::vector<float> lockedParts(TarquellProcessor& processor, int mask)
{
    std::vector<float> parts;
    for (auto* parameter : processor.getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
            if (!PatchGenerator::isWritable(withID->paramID, mask))
                parts.push_back(parameter->getValue());

    tq::HarmonicWavetable* spectra[] = { &processor.mod1Harmonics, &processor.mod2Harmonics,
                                         &processor.carHarmonics };
    for (int op = 0; op < 3; ++op)
    {
        if ((mask & (1 << op)) == 0)
            continue;
        for (const auto& amplitude : spectra[op]->amplitudes)
            parts.push_back(amplitude.load());
        const auto wave = spectra[op]->readTable();
        parts.insert(parts.end(), wave.data(), wave.data() + tq::HarmonicWavetable::Table::size);
    }

    if (isLocked(mask, LockGroup::lfo))
    {
        for (auto& lfo : processor.lfos)
        {
            for (const auto& point : lfo.getCurvePoints())
                parts.insert(parts.end(), { point.x, point.y, point.tension, (float)point.type });
            const auto table = lfo.readTable();
            parts.insert(parts.end(), table.data(), table.data() + tq::LFO::Table::size);
        }
    }

    if (isLocked(mask, LockGroup::volShaper))
        for (const auto& step : processor.shaperTable)
            parts.push_back(step.load());
    return parts;
}

// Bitwise, so that a NaN never hides behind a comparison.
inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// What the editor's harmonic view does on its timer: an undo restores the
// amplitudes and marks the wavetables dirty, and the view rebuilds them.
inline void rebuildDirtyWavetables(TarquellProcessor& processor)
{
    for (auto* table : { &processor.mod1Harmonics, &processor.mod2Harmonics, &processor.carHarmonics })
        if (table->isDirty())
            table->rebuild();
}

// The first way an undone or redone patch differs from the one it should
// bring back, in words; empty when none. The undo history restores a
// parameter from the real value it recorded, so a skewed parameter's
// normalised value may come back one rounding step beside where it was;
// everything else (tables, spectra, curves) must be bit-equal.
inline std::string undoMismatch(const ProcessorSnapshot& actual, const ProcessorSnapshot& expected,
                                TarquellProcessor& processor)
{
    const auto describe = [](float value)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%.9g", (double)value);
        return std::string(text);
    };

    if (actual.parameters.size() != expected.parameters.size())
        return "parameter count";
    for (size_t i = 0; i < actual.parameters.size(); ++i)
        if (!(std::abs(actual.parameters[i] - expected.parameters[i]) <= 1e-6f))
            return (processor.getParameters()[(int)i]->getName(64) + " is " +
                    juce::String(actual.parameters[i]) + ", was " + juce::String(expected.parameters[i]))
                .toStdString();
    if (actual.tables.size() != expected.tables.size())
        return "the curves changed length";
    for (size_t i = 0; i < actual.tables.size(); ++i)
        if (std::memcmp(&actual.tables[i], &expected.tables[i], sizeof(float)) != 0)
            return "table value " + std::to_string(i) +
                   " (of steps, spectra and wavetables, then curves) is " + describe(actual.tables[i]) +
                   ", was " + describe(expected.tables[i]);
    return {};
}

} // namespace tq::test
