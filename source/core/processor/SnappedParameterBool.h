#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A switch that hosts always read as a clean 0 or 1, whatever value their
// automation lanes have interpolated to.
class SnappedParameterBool : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

    float getValue() const override { return get() ? 1.0f : 0.0f; }
};
