#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"

#include <memory>
#include <vector>

// A preset must sound the same in every instance of the plug-in: its noise
// and pitch drift may not depend on how many instances the process made
// before (a host with several tracks, or a test run after other tests).

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

int presetNamed(const TarquellProcessor& processor, const juce::String& name)
{
    for (size_t i = 0; i < processor.presets.size(); ++i)
        if (processor.presets[i].isFactory && processor.presets[i].name == name)
            return (int)i;
    return -1;
}

// A chord of 0.3 s with its release, left then right.
std::vector<float> renderChord(TarquellProcessor& processor, int presetIndex)
{
    processor.loadPreset(presetIndex);
    processor.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi); // the load's reset drops this block's events

    std::vector<float> out;
    for (int block = 0; block < 40; ++block)
    {
        midi.clear();
        for (int note : { 48, 60, 64, 67 })
        {
            if (block == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), 0);
            if (block == 28)
                midi.addEvent(juce::MidiMessage::noteOff(1, note), 0);
        }
        processor.processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.insert(out.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + blockSize);
    }
    return out;
}
} // namespace

TEST(InstanceSeeds, APresetRendersTheSameWhateverInstancesWereMadeBefore)
{
    // Sounds built on the Noise wave and on pitch drift.
    for (const char* name : { "Drifter", "Lethal Noise", "Crackle" })
    {
        SCOPED_TRACE(name);
        auto first = std::make_unique<TarquellProcessor>();
        const int index = presetNamed(*first, name);
        ASSERT_GE(index, 0);
        const auto expected = renderChord(*first, index);
        first.reset();

        std::vector<std::unique_ptr<TarquellProcessor>> others;
        for (int i = 0; i < 3; ++i)
            others.push_back(std::make_unique<TarquellProcessor>());
        TarquellProcessor later;
        const auto actual = renderChord(later, index);

        float peak = 0.0f;
        for (float s : expected)
            peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.01f) << "the chord sounds";
        EXPECT_EQ(actual, expected);
    }
}
