#pragma once

#include "editor/widgets/ControlAttachments.h"
#include "engine/LFODest.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class ModSlider;

// The set-up and cell layout that every section panel applies to its knobs,
// labels and combo boxes, so that all panels look and respond alike.
namespace sectionControls
{

// A rotary knob without a text box, dragged vertically: dragPixels for the
// full range, and no jump to where it is pressed.
void setUpKnob(juce::Slider& knob, int dragPixels = 200);

// setUpKnob, plus what a modulatable knob needs: the parameter tree, its
// modulation destination, the parameter it resets from its menu, room to
// draw its modulation ring outside its bounds and its 20 Hz timer (on the
// clock all knobs share).
void setUpModKnob(ModSlider& knob, juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId,
                  tq::LFODest destination, int dragPixels = 200);

// A centred label; small labels use the 9-point monospaced font, the others
// the look-and-feel's label font.
void setUpLabel(juce::Label& label, const juce::String& text, bool small = false);

// A combo box whose item ids follow the choice indices from 1, and which
// leaves the keyboard with the host.
void setUpCombo(juce::ComboBox& combo, const juce::StringArray& items);

// A label under a knob: the caption, or the value text while the knob is
// under the mouse or being dragged. Only a changed text repaints.
void showCaptionOrValue(juce::Label& label, const juce::Slider& knob, const juce::String& caption,
                        const juce::String& valueText);

// The same with the value text made from the knob's value only when it is
// shown: the sections' timers ask for every label on every tick.
void showCaptionOrValue(juce::Label& label, const juce::Slider& knob, const juce::String& caption,
                        juce::String (*valueText)(float));

// A modulatable knob with a caption label under it, as the sections' tables
// list them: the value text replaces the caption while the knob is touched.
struct CaptionedKnob
{
    const char* parameter;
    const char* caption;
    tq::LFODest destination;
    juce::String (*valueText)(float);
};

// Sets up the knob and its label as the table says, adds both to owner and
// attaches the knob to its parameter (null when the parameter is missing).
std::unique_ptr<SliderAttachment> addCaptionedKnob(juce::Component& owner, ModSlider& knob,
                                                   juce::Label& label,
                                                   juce::AudioProcessorValueTreeState& apvts,
                                                   const CaptionedKnob& entry, bool smallLabel = false);

// showCaptionOrValue with the table entry's caption and value text.
void showCaptionOrValue(juce::Label& label, const juce::Slider& knob, const CaptionedKnob& entry);

// Splits a row into columns of width / count, the last taking the remainder.
juce::Array<juce::Rectangle<int>> columns(juce::Rectangle<int> row, int count);

// A knob above a label of labelHeight pixels at the bottom of a cell.
void placeKnobAboveLabel(juce::Rectangle<int> cell, juce::Component& knob, juce::Component& label,
                         int labelHeight = 12);

// The raw value of a choice or integer parameter, truncated; 0 when missing.
int rawInt(juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId);

// Sets a parameter to a value in its own units and tells the host; nothing
// when the parameter is missing.
void writeValue(juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId, float value);

} // namespace sectionControls
