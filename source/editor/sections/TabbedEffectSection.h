#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The panel of the four master effects on the advanced page. Its effect panels
// are not built yet: it takes its place in the layout and draws nothing.
class TabbedEffectSection : public juce::Component
{
public:
    explicit TabbedEffectSection(juce::AudioProcessorValueTreeState& apvts) {}

    // 0 shows one effect behind tabs, 1 all four stacked. Nothing to show yet.
    void setShowAll(int mode) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TabbedEffectSection)
};
