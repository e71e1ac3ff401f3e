#pragma once

#include "editor/widgets/SharedTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The pitch envelope (PENV_AMT, PENV_A..PENV_R) as a read-only graph around a
// zero line: a positive amount rises above it, a negative one falls below.
// Shows "OFF" while the envelope is switched off. Message thread only.
class PitchEnvDisplay : public juce::Component, public SharedTimer
{
public:
    explicit PitchEnvDisplay(juce::AudioProcessorValueTreeState& state);

    void paint(juce::Graphics& g) override;

    // Repaints when the envelope changed since the last repaint request.
    // Public so the owner and tests can run a tick.
    void timerCallback() override;

    // The envelope's five points (start, attack end, decay end, sustain end,
    // release end) for the current size and values.
    std::array<juce::Point<float>, 5> envelopePoints() const;

private:
    struct Frame
    {
        float left = 0.0f, width = 0.0f, zero = 0.0f, pixelsPerSemitone = 0.0f;
    };
    Frame frame() const;
    float raw(const char* id) const;
    float checksum() const;

    juce::AudioProcessorValueTreeState* state;
    float lastDrawnSum = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PitchEnvDisplay)
};
