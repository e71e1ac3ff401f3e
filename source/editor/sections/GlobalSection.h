#pragma once

#include "editor/widgets/ControlAttachments.h"
#include "editor/widgets/ModSlider.h"
#include "editor/widgets/SharedTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// The panel of the global voice settings: the mono and retrigger switches,
// portamento, drive, fold and volume. Message thread only.
class GlobalSection : public juce::Component, public SharedTimer
{
public:
    explicit GlobalSection(juce::AudioProcessorValueTreeState& apvts);
    ~GlobalSection() override;

    void resized() override;

    // Shows each knob's value under it while the knob is hovered or dragged.
    void timerCallback() override;

    static constexpr int numKnobs = 4;
    juce::ToggleButton monoSwitch{ "Mono" }, retriggerSwitch{ "Rtrg" };
    // Portamento, drive, fold and volume, left to right.
    std::array<ModSlider, numKnobs> knobs;
    std::array<juce::Label, numKnobs> labels;

private:
    std::unique_ptr<ButtonAttachment> monoAttachment, retriggerAttachment;
    std::array<std::unique_ptr<SliderAttachment>, numKnobs> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GlobalSection)
};
