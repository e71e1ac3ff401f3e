#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Every text of the editor uses the platform's default monospaced typeface.
juce::Font monoFont(float height, bool bold = false);

// True when the font's typeface has its own outline for the character (not
// the "missing glyph" box).
bool fontHasGlyph(const juce::Font& font, juce::juce_wchar character);

// Draws text like Graphics::drawText with ellipsis, in the current colour.
// A text that is a single symbol the font lacks (U+2630, the menu trigram) is
// drawn as a path of the same size instead, so it never shows as a box.
void drawTextOrSymbol(juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> area, juce::Justification justification);
