#pragma once

#include "editor/curves/PitchEnvDisplay.h"
#include "editor/widgets/ControlAttachments.h"
#include "editor/widgets/ModSlider.h"
#include "editor/widgets/SharedTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// The pitch envelope's panel: its switch, the amount and the four times
// above a read-only graph of the envelope. Message thread only.
class PitchEnvSection : public juce::Component, public SharedTimer
{
public:
    explicit PitchEnvSection(juce::AudioProcessorValueTreeState& apvts);
    ~PitchEnvSection() override;

    void resized() override;

    // Shows each knob's value under it while the knob is hovered or dragged.
    void timerCallback() override;

    static constexpr int numKnobs = 5;
    juce::ToggleButton onSwitch{ "On" };
    // Amount, then attack, decay, sustain and release.
    std::array<ModSlider, numKnobs> knobs;
    std::array<juce::Label, numKnobs> labels;
    PitchEnvDisplay graph;

private:
    std::unique_ptr<ButtonAttachment> onAttachment;
    std::array<std::unique_ptr<SliderAttachment>, numKnobs> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PitchEnvSection)
};
