#include "editor/sections/SectionControls.h"

#include "editor/EditorFonts.h"

void setUpSectionKnob(juce::Slider& knob, int dragPixels)
{
    knob.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    knob.setSliderSnapsToMousePosition(false);
    knob.setMouseDragSensitivity(dragPixels);
}

void setUpModulatableKnob(ModSlider& knob, juce::AudioProcessorValueTreeState& apvts, const char* parameter,
                          int destination, int dragPixels)
{
    setUpSectionKnob(knob, dragPixels);
    knob.apvts = &apvts;
    knob.destination = destination;
    if (parameter != nullptr)
    {
        knob.setComponentID(parameter);
        if (auto* p = apvts.getParameter(parameter))
            knob.setDoubleClickReturnValue(true, p->convertFrom0to1(p->getDefaultValue()),
                                           juce::ModifierKeys::altModifier);
    }
    // The modulation ring draws outside the knob's bounds.
    knob.setPaintingIsUnclipped(true);
    knob.startTimerHz(20);
}

void setUpCaptionLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
}

void setUpSmallLabel(juce::Label& label, const juce::String& text)
{
    setUpCaptionLabel(label, text);
    label.setFont(monoFont(9.0f));
}

juce::String captionOrValue(const juce::Slider& knob, const juce::String& caption,
                            const juce::String& valueText)
{
    return knob.isMouseOverOrDragging(false) ? valueText : caption;
}

int rawIntValue(juce::AudioProcessorValueTreeState& apvts, const juce::String& parameter)
{
    if (auto* value = apvts.getRawParameterValue(parameter))
        return (int)value->load();
    return 0;
}

void writeParameterValue(juce::AudioProcessorValueTreeState& apvts, const juce::String& parameter,
                         float value)
{
    if (auto* p = apvts.getParameter(parameter))
        p->setValueNotifyingHost(p->convertTo0to1(value));
}
