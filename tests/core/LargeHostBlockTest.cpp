#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "engine/LFODest.h"
#include "engine/VoiceRig.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

// Hosts that bounce offline often call with blocks of thousands of samples.
// The callback's per-block steps (global LFOs, effect settings, shaper
// controls) must still move at least every 512 samples, so that a render does
// not depend on the host's block size.

namespace
{
using tq::LFODest;

constexpr double sampleRate = 48000.0;

struct TimedEvent
{
    int at;
    juce::MidiMessage message;
};

using Patch = std::function<void(TarquellProcessor&)>;

void set(TarquellProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter(id);
    ASSERT_NE(parameter, nullptr) << id;
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

void route(TarquellProcessor& processor, int lfo, int slot, LFODest destination, float amount)
{
    const juce::String prefix = "LFO" + juce::String(lfo) + "_";
    set(processor, prefix + "DEST" + juce::String(slot), (float)destination);
    set(processor, prefix + "AMT" + juce::String(slot), amount);
}

// A sustained plain sine on the carrier, with instant attack and release.
void plainSine(TarquellProcessor& processor)
{
    for (const char* id : { "MOD1_LEVEL", "MOD2_LEVEL", "FILT_ON", "ENV3_A", "ENV3_D", "ENV3_R" })
        set(processor, id, 0.0f);
    set(processor, "ENV3_S", 1.0f);
}

// Channel 0 of a render with the given host block size; events sit at
// absolute sample positions and land in whichever block holds them.
std::vector<float> render(int blockSize, const Patch& patch, const std::vector<TimedEvent>& events,
                          int totalSamples)
{
    TarquellProcessor processor;
    processor.setPlayConfigDetails(0, 2, sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    patch(processor);

    std::vector<float> out;
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < totalSamples; start += blockSize)
    {
        midi.clear();
        for (const auto& event : events)
            if (event.at >= start && event.at < start + blockSize)
                midi.addEvent(event.message, event.at - start);
        processor.processBlock(buffer, midi);
        out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
    }
    out.resize((size_t)totalSamples);
    return out;
}

// Three LFOs at different rates on the voice, every effect and the shaper,
// with a retriggering note, a controller and a release inside the blocks.
void lfoHeavyPatch(TarquellProcessor& processor)
{
    set(processor, "LFO1_RATE", 13.0f);
    route(processor, 1, 1, LFODest::Pitch, 0.4f);
    route(processor, 1, 2, LFODest::Cutoff, -0.5f);
    route(processor, 1, 3, LFODest::DlyMix, 0.3f);
    set(processor, "LFO2_RATE", 5.3f);
    set(processor, "LFO2_RETRIG", 1.0f);
    route(processor, 2, 1, LFODest::Volume, -0.4f);
    route(processor, 2, 2, LFODest::Mod1Lvl, 0.6f);
    route(processor, 2, 3, LFODest::LiqDpth, 0.5f);
    set(processor, "LFO3_RATE", 2.1f);
    route(processor, 3, 1, LFODest::RevMix, 0.4f);
    route(processor, 3, 2, LFODest::RubWarp, 0.7f);
    route(processor, 3, 3, LFODest::ShpRate, 0.3f);
    for (const char* on : { "DLY_ON", "REV_ON", "LIQ_ON", "RUB_ON", "SHAPER_ON", "SHAPER_RETRIG" })
        set(processor, on, 1.0f);
}

// The rate of the wobble of a pitch-modulated tone: the period of every
// cycle of the tone gives its frequency over time, and the crossings of that
// frequency through its mean (with some hysteresis against the measure's
// jitter) count the wobble's cycles.
double wobbleRate(const std::vector<float>& x, int from, int to)
{
    const auto crossings = tq::test::risingZeroCrossings(x, from, to);
    std::vector<std::pair<double, double>> frequency; // time in samples, Hz
    for (size_t i = 1; i < crossings.size(); ++i)
        frequency.emplace_back(0.5 * (crossings[i] + crossings[i - 1]),
                               sampleRate / (crossings[i] - crossings[i - 1]));
    if (frequency.size() < 3)
        return 0.0;

    double lowest = frequency.front().second, highest = lowest, sum = 0.0;
    for (const auto& f : frequency)
    {
        lowest = std::min(lowest, f.second);
        highest = std::max(highest, f.second);
        sum += f.second;
    }
    const double mean = sum / (double)frequency.size();
    const double hysteresis = 0.2 * (highest - lowest);

    int rises = 0;
    double firstRise = 0.0, lastRise = 0.0;
    bool above = frequency.front().second > mean;
    for (const auto& [time, hz] : frequency)
    {
        if (!above && hz > mean + hysteresis)
        {
            above = true;
            if (rises++ == 0)
                firstRise = time;
            lastRise = time;
        }
        else if (above && hz < mean - hysteresis)
            above = false;
    }
    return rises > 1 ? (double)(rises - 1) * sampleRate / (lastRise - firstRise) : 0.0;
}
} // namespace

TEST(LargeHostBlock, RenderIsTheSameAtEveryBlockSize)
{
    const std::vector<TimedEvent> events{
        { 300, juce::MidiMessage::noteOn(1, 57, (juce::uint8)100) },
        { 9000, juce::MidiMessage::controllerEvent(1, 1, 90) },
        { 30001, juce::MidiMessage::noteOn(1, 64, (juce::uint8)80) },
        { 61000, juce::MidiMessage::noteOff(1, 57) },
        { 70500, juce::MidiMessage::noteOff(1, 64) },
    };
    constexpr int length = 96000;

    const auto reference = render(512, lfoHeavyPatch, events, length);
    ASSERT_GT(tq::test::peak(reference, 0, length), 0.01);

    for (const int blockSize : { 2048, 4096 })
    {
        SCOPED_TRACE("block " + std::to_string(blockSize));
        const auto large = render(blockSize, lfoHeavyPatch, events, length);
        double worst = 0.0;
        int worstAt = 0;
        for (int i = 0; i < length; ++i)
        {
            const double difference = std::abs((double)large[(size_t)i] - (double)reference[(size_t)i]);
            if (difference > worst)
            {
                worst = difference;
                worstAt = i;
            }
        }
        EXPECT_LT(worst, 1.0e-6) << "at sample " << worstAt;
    }
}

TEST(LargeHostBlock, TwentyHertzPitchLFOKeepsItsRateAtEveryBlockSize)
{
    const auto patch = [](TarquellProcessor& processor)
    {
        plainSine(processor);
        set(processor, "LFO1_RATE", 20.0f);
        route(processor, 1, 1, LFODest::Pitch, 1.0f);
    };
    const std::vector<TimedEvent> events{ { 0, juce::MidiMessage::noteOn(1, 93, (juce::uint8)100) } };
    constexpr int length = 3 * 48000;

    for (const int blockSize : { 64, 512, 2048, 4096, 8192 })
    {
        SCOPED_TRACE("block " + std::to_string(blockSize));
        const auto out = render(blockSize, patch, events, length);
        EXPECT_NEAR(wobbleRate(out, 9600, length), 20.0, 0.5);
    }
}
