/*
 * Flattens a processor's parameters and tables into two float vectors, so that two states can be
 * compared bit by bit, and checks a live processor for values out of range. The constructor fixes
 * the order of the values, and the indices in the difference messages count in that order.
 * findInsaneValue takes no snapshot: it reads the processor directly and stops at the first fault.
 */
#include "support/ProcessorSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tq::test
{
namespace
{
// A parameter that is not a ranged one is named by its position, such as "#5".
juce::String parameterID(TarquellProcessor& processor, size_t index)
{
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(processor.getParameters()[(int)index]))
        return ranged->getParameterID();
    return "#" + juce::String((int)index);
}
} // namespace

ProcessorSnapshot::ProcessorSnapshot(TarquellProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        parameters.push_back(parameter->getValue());

    for (const auto& step : processor.shaperTable)
        tables.push_back(step.load());

    // Each spectrum adds its amplitudes and then its wavetable, so a changed amplitude is reported
    // ahead of the table built from it.
    for (auto* spectrum : { &processor.mod1Harmonics, &processor.mod2Harmonics, &processor.carHarmonics })
    {
        for (const auto& amplitude : spectrum->amplitudes)
            tables.push_back(amplitude.load());
        const auto wave = spectrum->readTable();
        tables.insert(tables.end(), wave.data(), wave.data() + tq::HarmonicWavetable::Table::size);
    }

    for (auto& lfo : processor.lfos)
    {
        // Each point adds four floats, so three points add 12. The number of points varies, and
        // with it the length of tables.
        for (const auto& point : lfo.getCurvePoints())
            tables.insert(tables.end(), { point.x, point.y, point.tension, (float)point.type });
        const auto table = lfo.readTable();
        tables.insert(tables.end(), table.data(), table.data() + tq::LFO::Table::size);
    }
}

namespace
{
// Bitwise, so that a NaN that sneaked in never hides behind a comparison.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    // The sizes are compared first, so memcmp does not read past the shorter vector. Equal NaN
    // bits count as the same, while 0.0f and -0.0f differ.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Gives -1 for identical vectors. If one merely continues the other, the result is the shorter
// length: sizes 5 and 8 with the same first five values give 5.
int firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return (int)i;
    return a.size() == b.size() ? -1 : (int)std::min(a.size(), b.size());
}
} // namespace

bool ProcessorSnapshot::operator==(const ProcessorSnapshot& other) const
{
    return sameBits(parameters, other.parameters) && sameBits(tables, other.tables);
}

juce::String ProcessorSnapshot::firstDifferenceFrom(const ProcessorSnapshot& other,
                                                    TarquellProcessor& processor) const
{
    // The other snapshot is the earlier state and this one the later, hence "from" and "to". The
    // index equals parameters.size() when the other holds more values, so it is checked before
    // this vector is read.
    if (const int i = firstDifference(parameters, other.parameters); i >= 0 && i < (int)parameters.size())
        return parameterID(processor, (size_t)i) + " went from " + juce::String(other.parameters[(size_t)i]) +
               " to " + juce::String(parameters[(size_t)i]);
    // Reached when no parameter difference was reported. Only the position is given, counted
    // through all the tables together.
    if (const int i = firstDifference(tables, other.tables); i >= 0)
        return "table value " + juce::String(i) + " (of steps, spectra and wavetables, then curves) changed" +
               (tables.size() != other.tables.size() ? " and the curves changed length" : "");
    return {};
}

juce::String findInsaneValue(TarquellProcessor& processor)
{
    const auto parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]);
        const float normalised = parameters[i]->getValue();
        // A parameter without a range has no plain value of its own, so the normalised one stands
        // in.
        const float plain = ranged != nullptr ? ranged->convertFrom0to1(normalised) : normalised;
        // NaN passes both range comparisons, since each is false for it, so finiteness is tested
        // separately.
        if (!std::isfinite(normalised) || normalised < 0.0f || normalised > 1.0f || !std::isfinite(plain))
            return parameterID(processor, (size_t)i) + " = " + juce::String(normalised);
        if (ranged != nullptr)
        {
            // The parameter tree holds the plain value in an atomic of its own, so it is checked
            // in addition to getValue, against the range's own limits.
            const float raw = processor.apvts.getRawParameterValue(ranged->getParameterID())->load();
            const auto& range = ranged->getNormalisableRange();
            if (!std::isfinite(raw) || raw < range.start || raw > range.end)
                return ranged->getParameterID() + " reads " + juce::String(raw);
        }
    }

    for (size_t i = 0; i < processor.shaperTable.size(); ++i)
    {
        const float step = processor.shaperTable[i].load();
        // Written as a negated "inside the range", so that NaN, for which both comparisons are
        // false, counts as a fault.
        if (!(step >= 0.0f && step <= 1.0f))
            return "shaper step " + juce::String((int)i) + " = " + juce::String(step);
    }

    for (auto* table : { &processor.mod1Harmonics, &processor.mod2Harmonics, &processor.carHarmonics })
    {
        for (const auto& amplitude : table->amplitudes)
            if (!(amplitude.load() >= 0.0f && amplitude.load() <= 16.0f))
                return "harmonic amplitude " + juce::String(amplitude.load());
        const auto wave = table->readTable();
        // The bound is inclusive: tableSize + 1 points are checked.
        for (int i = 0; i <= tq::HarmonicWavetable::tableSize; ++i)
            if (!std::isfinite(wave[i]))
                return "wavetable point " + juce::String(i) + " is not finite";
    }

    for (size_t n = 0; n < processor.lfos.size(); ++n)
    {
        const auto table = processor.lfos[n].readTable();
        // Also inclusive. Unlike the harmonic wavetables, these points must lie within 0 to 1 as
        // well as be finite.
        for (int i = 0; i <= tq::LFO::tableSize; ++i)
            if (!std::isfinite(table[i]) || table[i] < 0.0f || table[i] > 1.0f)
                return "LFO " + juce::String((int)n + 1) + " table point " + juce::String(i) + " = " +
                       juce::String(table[i]);
    }
    return {};
}

} // namespace tq::test
