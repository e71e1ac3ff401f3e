#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TarquellProcessor;
namespace tq
{
class HarmonicWavetable;
}

// The panel of one modulator operator on the advanced page. Its controls are
// not built yet: it takes its place in the layout and draws nothing.
class ModulatorSection : public juce::Component
{
public:
    ModulatorSection(juce::AudioProcessorValueTreeState& apvts, TarquellProcessor& processor,
                     const juce::String& prefix, const juce::String& envelopePrefix,
                     tq::HarmonicWavetable* harmonics)
    {
    }

    // Returns from the harmonic view to the knobs. No harmonic view yet.
    void closeHarmonicView() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulatorSection)
};
