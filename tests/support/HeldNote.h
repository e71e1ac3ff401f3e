#pragma once

#include "core/processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq::test
{

// The peak of one note held from a silenced engine, over both channels, and
// whether every sample was finite.
struct HeldNote
{
    float peak = 0.0f;
    bool finite = true;
};

// The processor must be prepared at sampleRate and blockSize.
inline HeldNote renderHeldNote(TarquellProcessor& processor, int note, double seconds, double sampleRate,
                               int blockSize)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;

    // Silences what the previous render left; that block's MIDI is dropped.
    processor.resetRequested.store(true);
    processor.processBlock(buffer, midi);

    HeldNote result;
    const int blocks = (int)std::ceil(seconds * sampleRate / blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        midi.clear();
        if (b == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)127), 0);
        processor.processBlock(buffer, midi);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const float* samples = buffer.getReadPointer(channel);
            for (int i = 0; i < blockSize; ++i)
            {
                if (!std::isfinite(samples[i]))
                    result.finite = false;
                else
                    result.peak = std::max(result.peak, std::abs(samples[i]));
            }
        }
    }
    return result;
}

inline float toDecibels(float gain)
{
    return gain > 0.0f ? 20.0f * std::log10(gain) : -1000.0f;
}

} // namespace tq::test
