#pragma once

#include "editor/widgets/ModSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The control set-up that every section panel shares, so that a knob or a
// label looks and drags the same in every panel.

// A rotary knob without a text box, dragged vertically; dragPixels is the
// drag that covers its whole range.
void setUpSectionKnob(juce::Slider& knob, int dragPixels = 200);

// The above for a modulatable knob on a parameter: it shows the LFO slots of
// its destination (painting outside its bounds) and its menu resets the
// parameter. Pass a null parameter for a knob whose owner writes the value.
void setUpModulatableKnob(ModSlider& knob, juce::AudioProcessorValueTreeState& apvts, const char* parameter,
                          int destination, int dragPixels = 200);

// A centred label in the look-and-feel's label font.
void setUpCaptionLabel(juce::Label& label, const juce::String& text);

// A centred label in the small 9 pt font.
void setUpSmallLabel(juce::Label& label, const juce::String& text);

// What a caption label under a knob shows: the value text while the knob is
// hovered or dragged, the caption otherwise.
juce::String captionOrValue(const juce::Slider& knob, const juce::String& caption,
                            const juce::String& valueText);

// The raw value of a choice or integer parameter, truncated; 0 when missing.
int rawIntValue(juce::AudioProcessorValueTreeState& apvts, const juce::String& parameter);

// Sets a parameter to a value in its own units and tells the host; nothing
// when the parameter is missing.
void writeParameterValue(juce::AudioProcessorValueTreeState& apvts, const juce::String& parameter,
                         float value);
