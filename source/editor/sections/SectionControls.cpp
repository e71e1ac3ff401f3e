/*
 * Prepares, lays out and reads the controls of the section panels. addCaptionedKnob takes one
 * table row through setUpModKnob and setUpLabel, adds both controls to the owner and returns the
 * attachment for the caller to keep. Later the caller passes the same row to showCaptionOrValue
 * whenever the label should be brought up to date. Nothing is stored here: controls, attachments
 * and tables belong to the caller.
 */
#include "editor/sections/SectionControls.h"

#include "editor/EditorFonts.h"
#include "editor/widgets/ModSlider.h"

namespace sectionControls
{

void setUpKnob(juce::Slider& knob, int dragPixels)
{
    knob.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    knob.setSliderSnapsToMousePosition(false);
    knob.setMouseDragSensitivity(dragPixels);
}

void setUpModKnob(ModSlider& knob, juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId,
                  tq::LFODest destination, int dragPixels)
{
    setUpKnob(knob, dragPixels);
    // The knob's menu resets the parameter named by its component id.
    knob.setComponentID(parameterId);
    // The knob keeps a plain pointer, so the parameter tree must outlive it.
    knob.apvts = &apvts;
    knob.destination = destination;
    knob.setPaintingIsUnclipped(true);
    // Started last, so that a tick finds the tree and the destination already set.
    knob.startTimerHz(20);
}

void setUpLabel(juce::Label& label, const juce::String& text, bool small)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    if (small)
        label.setFont(monoFont(9.0f));
}

void setUpCombo(juce::ComboBox& combo, const juce::StringArray& items)
{
    // Ids start at 1 because a combo box uses 0 for "nothing selected"; choice index 0 is
    // therefore item id 1.
    combo.addItemList(items, 1);
    combo.setWantsKeyboardFocus(false);
}

void showCaptionOrValue(juce::Label& label, const juce::Slider& knob, const juce::String& caption,
                        const juce::String& valueText)
{
    label.setText(knob.isMouseOverOrDragging() ? valueText : caption, juce::dontSendNotification);
}

void showCaptionOrValue(juce::Label& label, const juce::Slider& knob, const juce::String& caption,
                        juce::String (*valueText)(float))
{
    // The formatter runs in this branch only, so an untouched knob costs no text building.
    if (knob.isMouseOverOrDragging())
        label.setText(valueText((float)knob.getValue()), juce::dontSendNotification);
    else
        label.setText(caption, juce::dontSendNotification);
}

std::unique_ptr<SliderAttachment> addCaptionedKnob(juce::Component& owner, ModSlider& knob,
                                                   juce::Label& label,
                                                   juce::AudioProcessorValueTreeState& apvts,
                                                   const CaptionedKnob& entry, bool smallLabel)
{
    setUpModKnob(knob, apvts, entry.parameter, entry.destination);
    setUpLabel(label, entry.caption, smallLabel);
    owner.addAndMakeVisible(knob);
    owner.addAndMakeVisible(label);
    auto* parameter = apvts.getParameter(entry.parameter);
    // With a missing parameter the knob and its caption still show, but the knob controls nothing
    // through an attachment.
    return parameter != nullptr ? std::make_unique<SliderAttachment>(*parameter, knob) : nullptr;
}

void showCaptionOrValue(juce::Label& label, const juce::Slider& knob, const CaptionedKnob& entry)
{
    showCaptionOrValue(label, knob, entry.caption, entry.valueText);
}

juce::Array<juce::Rectangle<int>> columns(juce::Rectangle<int> row, int count)
{
    juce::Array<juce::Rectangle<int>> cells;
    // The lower bound of 1 avoids a division by zero; a count of 0 then yields one cell holding
    // the whole row. A row of 100 split in 3 gives 33, 33 and 34.
    const int width = row.getWidth() / juce::jmax(1, count);
    for (int i = 0; i < count - 1; ++i)
        cells.add(row.removeFromLeft(width));
    cells.add(row);
    return cells;
}

void placeKnobAboveLabel(juce::Rectangle<int> cell, juce::Component& knob, juce::Component& label,
                         int labelHeight)
{
    // The label is served first: in a cell no taller than labelHeight it takes everything and the
    // knob gets no height.
    label.setBounds(cell.removeFromBottom(labelHeight));
    knob.setBounds(cell);
}

int rawInt(juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId)
{
    if (auto* value = apvts.getRawParameterValue(parameterId))
        return (int)value->load();
    return 0;
}

void writeValue(juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId, float value)
{
    // The host call expects a normalised value, hence the conversion from the parameter's own
    // units. The value is sent alone, without a change gesture around it.
    if (auto* parameter = apvts.getParameter(parameterId))
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

} // namespace sectionControls
