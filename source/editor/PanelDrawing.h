#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing helpers of the raised-and-inset style that the panels share. They
// read the active palette and shadow table at call time.

// A raised surface: the panel shadow pair, then r filled with colour 0.
void drawRaisedPanel(juce::Graphics& g, juce::Rectangle<float> r, float corner);

// Draws the two shadows inside p's edges only, as if p were pressed in.
void drawInnerShadow(juce::Graphics& g, const juce::Path& p, const juce::DropShadow& a,
                     const juce::DropShadow& b);

// The shallow inner-shadow pair on p, plus the deep pair when depth is 1.
void drawInsetShadows(juce::Graphics& g, const juce::Path& p, int depth);

// Borderless text field whose text starts where the inset pill's curve ends.
void styleFlatTextEditor(juce::TextEditor& editor);
