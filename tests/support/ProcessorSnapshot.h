#pragma once

#include "core/processor/PluginProcessor.h"

#include <vector>

namespace tq::test
{

// Everything a state or preset load may change, captured for comparing
// before and after, bit for bit: every parameter's normalised value in layout
// order, the shaper steps, the three spectra with their published wavetables,
// and each LFO's curve points with its published table.
struct ProcessorSnapshot
{
    explicit ProcessorSnapshot(TarquellProcessor& processor);

    std::vector<float> parameters;
    std::vector<float> tables;

    bool operator==(const ProcessorSnapshot& other) const;
    bool operator!=(const ProcessorSnapshot& other) const { return !(*this == other); }

    // The first difference, in words, for failure messages.
    juce::String firstDifferenceFrom(const ProcessorSnapshot& other, TarquellProcessor& processor) const;
};

// What must hold after any load that succeeded, however odd its input: every
// parameter finite and within its range, tables finite and within their
// ranges, every LFO table finite. Empty when all holds, else the first fault.
juce::String findInsaneValue(TarquellProcessor& processor);

} // namespace tq::test
