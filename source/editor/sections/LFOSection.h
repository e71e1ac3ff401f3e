#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TarquellProcessor;

// The panel of the three global LFOs on the advanced page. Its controls are
// not built yet: it takes its place in the layout and draws nothing.
class LFOSection : public juce::Component
{
public:
    LFOSection(juce::AudioProcessorValueTreeState& apvts, TarquellProcessor& processor) {}

    // Shows LFO tab + 1. No tabs yet.
    void selectTab(int tab) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LFOSection)
};
