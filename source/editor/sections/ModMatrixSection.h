#pragma once

#include "editor/widgets/ControlAttachments.h"
#include "editor/widgets/ModSlider.h"
#include "editor/widgets/SharedTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// The four macro knobs (the editor captions the panel "Macros"): Vortex,
// Helix, Plasma and the macro time scale. Message thread only.
class ModMatrixSection : public juce::Component, public SharedTimer
{
public:
    explicit ModMatrixSection(juce::AudioProcessorValueTreeState& apvts);
    ~ModMatrixSection() override;

    void resized() override;

    // Shows each knob's value under it while the knob is hovered or dragged.
    void timerCallback() override;

    static constexpr int numKnobs = 4;
    std::array<ModSlider, numKnobs> knobs;
    std::array<juce::Label, numKnobs> labels;

private:
    std::array<std::unique_ptr<SliderAttachment>, numKnobs> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModMatrixSection)
};
