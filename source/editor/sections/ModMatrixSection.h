#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The four macro knobs' panel on the advanced page. Its controls are not built yet: it
// takes its place in the layout and draws nothing.
class ModMatrixSection : public juce::Component
{
public:
    explicit ModMatrixSection(juce::AudioProcessorValueTreeState& apvts) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModMatrixSection)
};
