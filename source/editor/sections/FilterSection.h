#pragma once

#include "editor/widgets/ControlAttachments.h"
#include "editor/widgets/ModSlider.h"
#include "editor/widgets/SharedTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The voice filter's panel: its switch, type, cutoff and resonance. Message
// thread only.
class FilterSection : public juce::Component, public SharedTimer
{
public:
    explicit FilterSection(juce::AudioProcessorValueTreeState& apvts);
    ~FilterSection() override;

    void resized() override;

    // Shows each knob's value under it while the knob is hovered or dragged.
    void timerCallback() override;

    juce::ToggleButton onSwitch{ "On" };
    juce::ComboBox type;
    ModSlider cutoff, resonance;
    juce::Label cutoffLabel, resonanceLabel;

private:
    std::unique_ptr<ButtonAttachment> onAttachment;
    std::unique_ptr<ComboAttachment> typeAttachment;
    std::unique_ptr<SliderAttachment> cutoffAttachment, resonanceAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilterSection)
};
