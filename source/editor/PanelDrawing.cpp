#include "editor/PanelDrawing.h"

#include "editor/ThemePalette.h"

void drawRaisedPanel(juce::Graphics&, juce::Rectangle<float>, float) {}

void drawInnerShadow(juce::Graphics&, const juce::Path&, const juce::DropShadow&, const juce::DropShadow&) {}

void drawInsetShadows(juce::Graphics&, const juce::Path&, int) {}

void styleFlatTextEditor(juce::TextEditor&) {}
