#pragma once

#include "engine/VolumeShaper.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The volume shaper's panel on the advanced page. Its controls are not built
// yet: it takes its place in the layout and draws nothing.
class VolumeShaperSection : public juce::Component
{
public:
    VolumeShaperSection(juce::AudioProcessorValueTreeState& apvts, tq::VolumeShaper::Steps& steps) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VolumeShaperSection)
};
