/*
 * Supplies the editor's monospaced font and draws button and label texts, with a fallback for a
 * lone symbol the typeface cannot show. drawTextOrSymbol asks fontHasGlyph about one-character
 * texts; on a no it tries symbolPath, and whatever has no path there is drawn as ordinary text.
 * The glyph test compares outlines with that of a noncharacter and keeps its answers in a
 * mutex-guarded map for the life of the process.
 */
#include "editor/EditorFonts.h"

#include <map>
#include <mutex>
#include <optional>

namespace
{
// A noncharacter: no font maps it, so its outline is the font's "missing
// glyph" shape.
constexpr juce::juce_wchar neverMapped = 0xfdd0;

constexpr juce::juce_wchar trigramForHeaven = 0x2630;

// JUCE returns one more offset than glyphs, so offsets[1] is where the first glyph ends: its
// advance. False means no glyph or no outline, and the outputs are then not to be used.
bool outlineOf(juce::Typeface& typeface, juce::juce_wchar character, juce::Path& outline, float& advance)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions(juce::String::charToString(character), glyphs, offsets);
    if (glyphs.isEmpty() || offsets.size() < 2)
        return false;
    advance = offsets[1];
    return typeface.getOutlineForGlyph(glyphs[0], outline);
}

// Bars snapped to whole pixels, so the symbol stays crisp at small sizes.
juce::Path trigramPath(float height, juce::Rectangle<float> area, juce::Justification justification)
{
    // At height 11 the bars are 1 pixel thick, 3 apart and 9 wide, a 9 by 7 box. The minimum step
    // of bar + 1 keeps a gap between bars at tiny heights.
    const float bar = juce::jmax(1.0f, std::round(height * 0.1f));
    const float step = juce::jmax(bar + 1.0f, std::round(height * 0.27f));
    const float width = juce::jmax(3.0f, std::round(height * 0.8f));
    auto box = justification.appliedToRectangle(juce::Rectangle<float>(width, 2.0f * step + bar), area);
    box.setPosition(std::round(box.getX()), std::round(box.getY()));

    juce::Path path;
    for (int i = 0; i < 3; ++i)
        path.addRectangle(box.getX(), box.getY() + (float)i * step, width, bar);
    return path;
}

std::optional<juce::Path> symbolPath(juce::juce_wchar character, float height, juce::Rectangle<float> area,
                                     juce::Justification justification)
{
    if (character == trigramForHeaven)
        return trigramPath(height, area, justification);
    return std::nullopt;
}
} // namespace

juce::Font monoFont(float height, bool bold)
{
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), height,
                      bold ? juce::Font::bold : juce::Font::plain);
}

bool fontHasGlyph(const juce::Font& font, juce::juce_wchar character)
{
    auto typeface = font.getTypefacePtr();
    if (typeface == nullptr)
        return false;

    // Comparing outlines costs tens of microseconds; buttons ask on every paint.
    static std::mutex lock;
    static std::map<juce::String, bool> known;
    // The height is left out of the key, as typeface outlines do not depend on the font's size.
    const auto key =
        typeface->getName() + "/" + typeface->getStyle() + "/" + juce::String::toHexString((int)character);
    {
        const std::lock_guard<std::mutex> held(lock);
        if (const auto found = known.find(key); found != known.end())
            return found->second;
    }

    // Measured without holding the lock: two threads may both do the work, but they store the same
    // answer.
    juce::Path glyph, missing;
    float glyphAdvance = 0.0f, missingAdvance = 0.0f;
    // An empty outline, such as a space, counts as absent; symbolPath has nothing for it, so it
    // still goes the text way.
    bool present = outlineOf(*typeface, character, glyph, glyphAdvance) && !glyph.isEmpty();
    if (present && outlineOf(*typeface, neverMapped, missing, missingAdvance))
        present = glyphAdvance != missingAdvance || glyph.toString() != missing.toString();

    const std::lock_guard<std::mutex> held(lock);
    known[key] = present;
    return present;
}

void drawTextOrSymbol(juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> area, juce::Justification justification)
{
    if (text.length() == 1 && !fontHasGlyph(font, text[0]))
    {
        if (auto path = symbolPath(text[0], font.getHeight(), area, justification))
        {
            g.fillPath(*path);
            return;
        }
    }
    g.setFont(font);
    g.drawText(text, area, justification, true);
}
