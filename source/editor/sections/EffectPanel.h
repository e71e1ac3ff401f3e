#pragma once

#include "editor/sections/SectionControls.h"
#include "editor/widgets/ControlAttachments.h"
#include "editor/widgets/ModSlider.h"
#include "editor/widgets/SharedTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// What every master effect's panel shares: an on switch in a first column
// and five captioned knobs in the columns after it, in one 48-pixel row
// centred in the panel. A caption shows its knob's value text while the knob
// is hovered or dragged. The panels draw nothing themselves. Message thread
// only.
class EffectPanel : public juce::Component, public SharedTimer
{
public:
    static constexpr int numKnobs = 5;
    static constexpr int rowHeight = 48;
    static constexpr int labelHeight = 12;

    using KnobSpec = sectionControls::CaptionedKnob;

    EffectPanel(juce::AudioProcessorValueTreeState& apvts, const char* onParameter,
                const std::array<KnobSpec, numKnobs>& knobs);
    ~EffectPanel() override;

    void resized() override;
    void timerCallback() override;

    juce::ToggleButton& onSwitch() { return onButton; }
    ModSlider& knob(int column) { return knobs[(size_t)column]; }
    juce::Label& captionLabel(int column) { return labels[(size_t)column]; }

protected:
    // The text of a knob's caption label at a tick.
    virtual juce::String labelText(int column);

    // Places the switches in the first column: x and width of the switches,
    // and the top of the knob row.
    virtual void placeSwitches(int x, int width, int rowTop);

    // Where a knob went at the last layout.
    juce::Rectangle<int> knobBounds(int column) const { return knobs[(size_t)column].getBounds(); }

    juce::AudioProcessorValueTreeState& apvts;
    juce::ToggleButton onButton;
    std::array<ModSlider, numKnobs> knobs;
    std::array<juce::Label, numKnobs> labels;

private:
    std::array<KnobSpec, numKnobs> specs;
    std::unique_ptr<ButtonAttachment> onAttachment;
    std::array<std::unique_ptr<SliderAttachment>, numKnobs> knobAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectPanel)
};
