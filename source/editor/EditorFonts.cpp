#include "editor/EditorFonts.h"

juce::Font monoFont(float height, bool bold)
{
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), height,
                      bold ? juce::Font::bold : juce::Font::plain);
}

bool fontHasGlyph(const juce::Font&, juce::juce_wchar)
{
    return true;
}

void drawTextOrSymbol(juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> area, juce::Justification justification)
{
    g.setFont(font);
    g.drawText(text, area, justification, true);
}
