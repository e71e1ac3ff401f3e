#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TarquellProcessor;
namespace tq
{
class HarmonicWavetable;
}

// The carrier's panel on the advanced page. Its controls are not built yet:
// it takes its place in the layout and draws nothing.
class CarrierSection : public juce::Component
{
public:
    CarrierSection(juce::AudioProcessorValueTreeState& apvts, TarquellProcessor& processor,
                   tq::HarmonicWavetable* harmonics)
    {
    }

    // Returns from the harmonic view to the knobs. No harmonic view yet.
    void closeHarmonicView() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CarrierSection)
};
