/*
 * Calls the look-and-feel's drawing functions directly on off-screen canvases and compares the
 * pixels with theme colours, so no window is needed. Dark mode is a static setting that both the
 * drawing code and themeColour() follow, so the tests that cover both modes set it before they
 * draw or look up a colour. Where a shape matters more than a shade, the tests count the pixels
 * that are not transparent.
 */
#include "editor/ImageProbe.h"
#include "editor/ThemeFixture.h"

#include <gtest/gtest.h>

namespace
{
using tq::test::Canvas;
using tq::test::isTransparent;
using tq::test::ThemeFixture;

// fromUTF8 is needed because the plain String constructor expects ASCII.
const juce::String trigram = juce::String::fromUTF8("\xe2\x98\xb0");

class ControlSurfaces : public ThemeFixture
{
protected:
    TarquellLookAndFeel lookAndFeel;
};

TEST_F(ControlSurfaces, EachControlFillsWithItsShadeOfTheSurface)
{
    struct Case
    {
        const char* what;
        std::function<void(juce::Graphics&, TarquellLookAndFeel&)> draw;
        // A function rather than a stored colour, because the theme colour has to be looked up
        // after the loop has switched the mode.
        std::function<juce::Colour(bool dark)> fill;
    };
    const auto surface = [](bool) { return themeColour(0); };
    juce::TextButton plain, presetDisplay;
    // The two buttons differ only in name, so the name is what earns the preset display its darker
    // shade.
    presetDisplay.setName("presetDisplay");
    for (auto* b : { &plain, &presetDisplay })
        b->setSize(120, 26);
    juce::ComboBox box;
    box.setSize(120, 24);
    juce::TextEditor editor;
    editor.setSize(120, 26);

    const Case cases[] = {
        { "button",
          [&](auto& g, auto& lf) { lf.drawButtonBackground(g, plain, themeColour(0), false, false); },
          surface },
        { "highlighted button",
          [&](auto& g, auto& lf) { lf.drawButtonBackground(g, plain, themeColour(0), true, false); },
          [](bool) { return themeColour(0).brighter(0.03f); } },
        { "pressed button",
          [&](auto& g, auto& lf) { lf.drawButtonBackground(g, plain, themeColour(0), false, true); },
          surface },
        { "preset display",
          [&](auto& g, auto& lf) { lf.drawButtonBackground(g, presetDisplay, themeColour(0), false, false); },
          [](bool dark) { return themeColour(0).darker(dark ? 0.1f : 0.03f); } },
        { "combo box", [&](auto& g, auto& lf) { lf.drawComboBox(g, 120, 24, false, 0, 0, 0, 0, box); },
          surface },
        { "open combo box", [&](auto& g, auto& lf) { lf.drawComboBox(g, 120, 24, true, 0, 0, 0, 0, box); },
          surface },
        { "text editor", [&](auto& g, auto& lf) { lf.fillTextEditorBackground(g, 120, 26, editor); },
          [](bool) { return themeColour(0).darker(0.008f); } },
        { "raised panel",
          [&](auto& g, auto&) {
              drawRaisedPanel(g, { 0.0f, 0.0f, 120.0f, 26.0f }, 8.0f);
          },
          surface },
    };

    for (const bool dark : { false, true })
    {
        TarquellLookAndFeel::setDarkMode(dark);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(c.what) + (dark ? " dark" : " light"));
            Canvas canvas(120, 26);
            juce::Graphics g(canvas.image);
            c.draw(g, lookAndFeel);
            // Column 60 is the middle of the 120 pixel width, away from the outline and from the
            // combo box arrow, which starts at 103, so only the fill is sampled.
            EXPECT_EQ(canvas.image.getPixelAt(60, 12), c.fill(dark));
        }
    }
}

TEST_F(ControlSurfaces, DropDownArrowsSitAtTheRightInTheTextColour)
{
    for (const bool dark : { false, true })
    {
        TarquellLookAndFeel::setDarkMode(dark);
        juce::ComboBox box;
        Canvas boxCanvas(120, 24);
        juce::Graphics boxGraphics(boxCanvas.image);
        // Here the corner is at 120 - 17 = 103 and 22 / 2 - 2 = 9, so the arrow spans x 103 to 111
        // from y 9 down. Pixel (107, 10) is in its middle, while (100, 10) lies three pixels to
        // its left and shows the surface.
        lookAndFeel.drawComboBox(boxGraphics, 120, 24, false, 0, 0, 0, 0, box);
        // Left corner at (width - 17, (height - 2) / 2 - 2), 8 wide, 5 high.
        EXPECT_EQ(boxCanvas.image.getPixelAt(107, 10), themeColour(4));
        EXPECT_EQ(boxCanvas.image.getPixelAt(100, 10), themeColour(0));

        juce::TextButton presetDisplay;
        presetDisplay.setName("presetDisplay");
        presetDisplay.setSize(200, 26);
        Canvas buttonCanvas(200, 26);
        juce::Graphics buttonGraphics(buttonCanvas.image);
        // The sampled pixel (187, 11) is 4 right of and 1 below the corner, the same offset as in
        // the combo box above.
        lookAndFeel.drawButtonBackground(buttonGraphics, presetDisplay, themeColour(0), false, false);
        // Pill (1, 1, 198, 24): left corner at (183, 10).
        EXPECT_EQ(buttonCanvas.image.getPixelAt(187, 11), themeColour(4));
    }
}

TEST_F(ControlSurfaces, ATransparentButtonGetsNoBackgroundButKeepsItsText)
{
    juce::TextButton button(trigram);
    button.setSize(40, 26);
    Canvas canvas(40, 26);
    juce::Graphics g(canvas.image);

    // Highlighted and pressed are both set, so neither state may bring a fill back. The canvas
    // stays empty, which means that whatever is counted after the next call is text.
    lookAndFeel.drawButtonBackground(g, button, juce::Colours::transparentBlack, true, true);
    EXPECT_EQ(canvas.count([](juce::Colour c) { return !isTransparent(c); }), 0);

    lookAndFeel.drawButtonText(g, button, false, false);
    EXPECT_GT(canvas.count([](juce::Colour c) { return !isTransparent(c); }), 0);
}

TEST_F(ControlSurfaces, AMenuSymbolTheFontLacksIsDrawnAsThreeBars)
{
    juce::TextButton button(trigram);
    button.setSize(40, 26);
    // Red is set on this button alone, so finding it in the middle bar shows that the bars take
    // the button's own text colour.
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::red);
    Canvas canvas(40, 26);
    juce::Graphics g(canvas.image);
    lookAndFeel.drawButtonText(g, button, false, false);

    const auto drawn = [](juce::Colour c) { return !isTransparent(c); };
    // Compared below with the count inside x 12 to 28 and y 6 to 20, an area centred on (20, 13).
    // Equal counts mean that nothing was drawn outside it.
    const int total = canvas.count(drawn);
    EXPECT_GT(total, 10);
    // Centred in the button, well inside it.
    EXPECT_EQ(canvas.count({ 12, 6, 16, 14 }, drawn), total);

    // Three separate bars down the middle column.
    int runs = 0;
    // A run is counted only on the step from clear to opaque, so a bar several pixels thick counts
    // once. Without the flag each opaque row would add one.
    bool inside = false;
    for (int y = 0; y < 26; ++y)
    {
        const bool opaque = drawn(canvas.image.getPixelAt(20, y));
        runs += (opaque && !inside) ? 1 : 0;
        inside = opaque;
    }
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(canvas.image.getPixelAt(20, 13), juce::Colours::red);
}

TEST_F(ControlSurfaces, GlyphCheckTellsTheSymbolsTheMonospacedFontHas)
{
    // DejaVu Sans Mono, the default monospaced face on Debian, draws every
    // symbol the editor uses except the menu trigram.
    struct Case
    {
        juce::juce_wchar character;
        bool present;
    };
    // The expected values hold for that font; where another face is the monospaced default, they
    // may differ. The last entry is a code point that Unicode reserves as a noncharacter.
    const Case cases[] = { { 'A', true },    { 0x00b7, true }, { 0x00d7, true },  { 0x2192, true },
                           { 0x21ba, true }, { 0x21bb, true }, { 0x270e, true },  { 0x2713, true },
                           { 0x2715, true }, { 0x2716, true }, { 0x2630, false }, { 0xfdd1, false } };
    for (const auto& c : cases)
        EXPECT_EQ(fontHasGlyph(monoFont(12.0f), c.character), c.present) << std::hex << (int)c.character;
}

TEST_F(ControlSurfaces, FlatTextFieldsLoseTheirBorderAndIndentByJustification)
{
    struct Case
    {
        juce::Justification justification;
        int leftIndent;
    };
    // Only horizontal centring gives the small indent: "centred" also carries the vertical flag
    // and "horizontallyCentred" does not, yet both expect 2. Left and right justification both
    // expect 10.
    const Case cases[] = { { juce::Justification::centred, 2 },
                           { juce::Justification::horizontallyCentred, 2 },
                           { juce::Justification::centredLeft, 10 },
                           { juce::Justification::topLeft, 10 },
                           { juce::Justification::centredRight, 10 } };
    for (const auto& c : cases)
    {
        juce::TextEditor editor;
        // Set before styling, because styleFlatTextEditor() chooses the indent from it.
        editor.setJustification(c.justification);
        styleFlatTextEditor(editor);
        EXPECT_EQ(editor.getLeftIndent(), c.leftIndent) << c.justification.getFlags();
        EXPECT_EQ(editor.getTopIndent(), 0);
        EXPECT_EQ(editor.getBorder(), juce::BorderSize<int>(0));
    }
}

TEST_F(ControlSurfaces, InsetShadowsStayInsideTheirShape)
{
    for (const bool dark : { false, true })
    {
        TarquellLookAndFeel::setDarkMode(dark);
        for (const int depth : { 0, 1 })
        {
            Canvas canvas(80, 40);
            juce::Graphics g(canvas.image);
            juce::Path pill;
            // A radius of 10 on a height of 20 makes the ends half circles. The canvas leaves 20
            // pixels free at the sides and 10 above and below, where a shadow that spilled over
            // would show.
            pill.addRoundedRectangle(20.0f, 10.0f, 40.0f, 20.0f, 10.0f);
            drawInsetShadows(g, pill, depth);
            const auto drawn = [](juce::Colour c) { return !isTransparent(c); };
            EXPECT_GT(canvas.count({ 20, 10, 40, 20 }, drawn), 0);
            // The total equals the count inside the pill's bounds only if no pixel outside them
            // was touched.
            EXPECT_EQ(canvas.count(drawn), canvas.count({ 20, 10, 40, 20 }, drawn));
        }
    }
}

} // namespace
