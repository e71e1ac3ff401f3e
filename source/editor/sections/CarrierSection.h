#pragma once

#include "editor/curves/CarrierEnvDisplay.h"
#include "editor/sections/OperatorControls.h"
#include "editor/widgets/ControlAttachments.h"
#include "editor/widgets/ModSlider.h"
#include "editor/widgets/SharedTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class TarquellProcessor;
namespace tq
{
class HarmonicWavetable;
}

// The carrier's panel on the advanced page: wave, tuning, the XOR and sync
// switches, drift, noise and spread, and the envelope as knobs and as a graph
// with draggable handles. Its harmonic view replaces the upper knobs and the
// graph with the 32 bars of the custom wave. Message thread only.
class CarrierSection : public juce::Component, public SharedTimer
{
public:
    CarrierSection(juce::AudioProcessorValueTreeState& apvts, TarquellProcessor& processor,
                   tq::HarmonicWavetable* harmonics);
    ~CarrierSection() override;

    // Shows the harmonic bars (open) or the knobs and the envelope graph.
    void setHarmonicView(bool open);

    // Returns to the knobs, unless the bars are being drawn on right now.
    void closeHarmonicView();

    bool isHarmonicViewOpen() const noexcept { return operatorControls.isViewOpen(); }

    void resized() override;

    // Follows the tuning mode and the wave, refreshes the value texts. Public
    // so the owner and tests can run a tick.
    void timerCallback() override;

    OperatorControls operatorControls;
    juce::ToggleButton xorSwitch{ "XOR" }, syncSwitch{ "Sync" };
    // Drift, noise and spread, in that order.
    std::array<ModSlider, 3> characterKnobs;
    std::array<juce::Label, 3> characterLabels;
    CarrierEnvDisplay envelopeGraph;

private:
    std::unique_ptr<ButtonAttachment> xorAttachment, syncAttachment;
    std::array<std::unique_ptr<SliderAttachment>, 3> characterAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CarrierSection)
};
