#pragma once

#include "editor/sections/OperatorControls.h"
#include "editor/widgets/ControlAttachments.h"
#include "editor/widgets/ModSlider.h"
#include "editor/widgets/SharedTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class TarquellProcessor;
namespace tq
{
class HarmonicWavetable;
}

// The panel of one modulator operator on the advanced page: its wave, on
// switch, tuning, level and envelope, or in its harmonic view the 32 bars of
// its custom wave in place of the knobs. Message thread only.
class ModulatorSection : public juce::Component, public SharedTimer
{
public:
    // prefix "MOD1" or "MOD2" with envelopePrefix "ENV1" or "ENV2" and the
    // modulator's own table.
    ModulatorSection(juce::AudioProcessorValueTreeState& apvts, TarquellProcessor& processor,
                     const juce::String& prefix, const juce::String& envelopePrefix,
                     tq::HarmonicWavetable* harmonics);
    ~ModulatorSection() override;

    // Shows the harmonic bars (open) or the knobs.
    void setHarmonicView(bool open);

    // Returns to the knobs, unless the bars are being drawn on right now.
    void closeHarmonicView();

    bool isHarmonicViewOpen() const noexcept { return operatorControls.isViewOpen(); }

    void resized() override;

    // Follows the tuning mode and the wave, refreshes the value texts. Public
    // so the owner and tests can run a tick.
    void timerCallback() override;

    OperatorControls operatorControls;
    juce::ToggleButton onSwitch{ "On" };
    ModSlider level;
    juce::Label levelLabel;

private:
    std::unique_ptr<ButtonAttachment> onAttachment;
    std::unique_ptr<SliderAttachment> levelAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulatorSection)
};
