#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"

namespace
{
void set(TarquellProcessor& p, const char* id, float value)
{
    auto* parameter = p.apvts.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

float peakOver(TarquellProcessor& p, juce::MidiBuffer& midi, int blocks)
{
    juce::AudioBuffer<float> buffer(2, 512);
    float peak = 0.0f;
    for (int i = 0; i < blocks; ++i)
    {
        p.processBlock(buffer, midi);
        midi.clear();
        peak = std::max(peak, buffer.getMagnitude(0, 512));
    }
    return peak;
}

// Browsing from a pad to a one-shot while the pad's release still sounds: the
// load's reset cuts the old note, and the one-shot's first note must decay
// with its own settings rather than hold at the pad's level.
TEST(NoteAfterLoad, AOneShotLoadedDuringALongReleaseStillDecays)
{
    TarquellProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    juce::MidiBuffer midi;

    set(processor, "ENV3_R", 3.0f);
    midi.addEvent(juce::MidiMessage::noteOn(1, 48, 1.0f), 0);
    peakOver(processor, midi, 190);
    midi.addEvent(juce::MidiMessage::noteOff(1, 48), 0);
    peakOver(processor, midi, 10);

    set(processor, "ENV3_A", 0.0f);
    set(processor, "ENV3_D", 0.3f);
    set(processor, "ENV3_S", 0.0f);
    set(processor, "ENV3_R", 0.3f);
    processor.resetRequested = true;
    peakOver(processor, midi, 1);

    midi.addEvent(juce::MidiMessage::noteOn(1, 48, 1.0f), 0);
    const float start = peakOver(processor, midi, 10);
    peakOver(processor, midi, 84);
    const float afterOneSecond = peakOver(processor, midi, 10);

    EXPECT_GT(start, 0.1f);
    EXPECT_LT(afterOneSecond, 1e-4f);
}
} // namespace
