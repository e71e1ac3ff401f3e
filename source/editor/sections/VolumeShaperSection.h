#pragma once

#include "editor/curves/ShaperDisplay.h"
#include "editor/widgets/ControlAttachments.h"
#include "editor/widgets/ModSlider.h"
#include "editor/widgets/SharedTimer.h"
#include "engine/RelaxedAtomic.h"
#include "engine/VolumeShaper.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// The "Vol Shaper" panel of the advanced page: the shaper's switches, its
// free rate or tempo division, its depth, the 32 steps drawn on a graph and a
// list of stock shapes that follows the steps. A drag on the graph writes the
// step parameters inside host change gestures that close when the mouse is
// released. Message thread only.
class VolumeShaperSection : public juce::Component, public SharedTimer
{
public:
    // steps and phase are the processor's and must outlive the section.
    VolumeShaperSection(juce::AudioProcessorValueTreeState& apvts, tq::VolumeShaper::Steps& steps,
                        const tq::RelaxedAtomic<double>& phase);
    ~VolumeShaperSection() override;

    void resized() override;
    void timerCallback() override;

    // Shows the rate or the division controls as SHAPER_SYNC says, with
    // their labels.
    void refreshSyncMode();

    // The first stock shape whose levels all lie within 0.02 of the steps, or
    // -1 when none does.
    int findMatchingShape() const;

    // The controls, for the editor's tests.
    juce::ToggleButton& onSwitch() { return onButton; }
    juce::ComboBox& shapeList() { return shapeBox; }
    juce::TextButton& resolutionButton() { return resolution; }
    ShaperDisplay& graph() { return display; }
    juce::ToggleButton& syncSwitch() { return syncButton; }
    juce::ToggleButton& retriggerSwitch() { return retrigButton; }
    ModSlider& rateKnob() { return rate; }
    juce::Label& rateLabel() { return rateValue; }
    juce::Slider& divisionKnob() { return division; }
    juce::Label& divisionLabel() { return divisionValue; }
    ModSlider& depthKnob() { return depth; }
    juce::Label& depthLabel() { return depthCaption; }
    int rememberedDivision() const { return lastDivision; }

private:
    void writeStep(int index, float level);
    void endStepGestures();
    void loadShape(int index);
    void syncClicked();
    void divisionChanged();
    float rawValue(const char* parameter) const;

    juce::AudioProcessorValueTreeState& apvts;
    tq::VolumeShaper::Steps& steps;

    juce::ToggleButton onButton;
    juce::ComboBox shapeBox;
    juce::TextButton resolution;
    ShaperDisplay display;
    juce::ToggleButton syncButton;
    juce::ToggleButton retrigButton;
    ModSlider rate;
    juce::Label rateValue;
    juce::Slider division;
    juce::Label divisionValue;
    ModSlider depth;
    juce::Label depthCaption;

    std::unique_ptr<ButtonAttachment> onAttachment, retrigAttachment;
    std::unique_ptr<SliderAttachment> rateAttachment, depthAttachment;

    int lastDivision = 3; // restored when sync is switched on again
    // The step parameters whose gesture the current drag has opened.
    std::array<bool, tq::VolumeShaper::numSteps> stepGestureOpen{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VolumeShaperSection)
};
