/*
 * Checks how the look and feel places, sizes and paints popup menus, which fonts it hands out, and
 * how it becomes JUCE's default. Geometry and font tests compare returned values, while the
 * painting tests draw into a Canvas and read pixels back. The numbers in separate tests depend on
 * each other: the painted panel starts 12 pixels inside its window, so the menu's target moves 12
 * left and its minimum width grows by 24. Dark mode and the default look and feel are shared
 * beyond one object, so tests set the mode before drawing and put the default back.
 */
#include "editor/ImageProbe.h"
#include "editor/ThemeFixture.h"

#include <gtest/gtest.h>

namespace
{
using tq::test::Canvas;
using tq::test::isTransparent;
using tq::test::ThemeFixture;

class MenusAndFonts : public ThemeFixture
{
protected:
    // GoogleTest builds a new fixture for each test, so what one test does to this instance does
    // not carry over to the next.
    TarquellLookAndFeel lookAndFeel;
};

TEST_F(MenusAndFonts, MenusDropFromAnAreaPulledInToMatchTheirPanel)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> bounds; // of the component in its unscaled parent
        juce::Rectangle<int> target; // expected screen area
    };
    // All offsets grow with the scale: x moves left by 12, the top moves down by 8 and the height
    // loses 16, but only if the scaled height is above 16. At scale 1.25, { 8, 8, 80, 24 } is {
    // 10, 10, 100, 30 } on screen; x becomes 10 - 15 = -5, y 10 + 10 = 20 and the height 30 - 20 =
    // 10. The width is never pulled in.
    const Case cases[] = {
        { 1.0f, { 10, 20, 100, 26 }, { -2, 28, 100, 10 } },
        { 1.0f, { 10, 20, 100, 17 }, { -2, 28, 100, 1 } },
        { 1.0f, { 10, 20, 100, 16 }, { -2, 20, 100, 16 } }, // too short to pull in
        { 1.0f, { 10, 20, 100, 0 }, { -2, 20, 100, 0 } },
        { 2.0f, { 10, 20, 100, 40 }, { -4, 56, 200, 48 } },
        { 2.0f, { 10, 20, 100, 16 }, { -4, 40, 200, 32 } }, // 2 x 16 = 32, not above 32
        { 1.25f, { 8, 8, 80, 24 }, { -5, 20, 100, 10 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bounds.toString() + " at scale " + juce::String(c.scale));
        // The parent is not on the desktop, so its own transformed coordinates count as screen
        // coordinates. Declared first, it outlives the child it holds.
        juce::Component parent, child;
        parent.setBounds(0, 0, 400, 300);
        parent.setTransform(juce::AffineTransform::scale(c.scale));
        parent.addAndMakeVisible(child);
        child.setBounds(c.bounds);

        const auto plain = TarquellLookAndFeel::popupOptionsFor(child, false);
        EXPECT_EQ(plain.getTargetComponent(), &child);
        EXPECT_EQ(plain.getTargetScreenArea(), c.target);
        EXPECT_EQ(plain.getMinimumWidth(), 0);

        const auto wide = TarquellLookAndFeel::popupOptionsFor(child, true);
        EXPECT_EQ(wide.getTargetScreenArea(), c.target);
        // The minimum width comes from the unscaled bounds: a component 100 wide asks for 124 at
        // scale 2 as well, although its target is 200 wide.
        EXPECT_EQ(wide.getMinimumWidth(), c.bounds.getWidth() + 24);
    }
}

TEST_F(MenusAndFonts, ComboBoxesPlaceTheirTextAndOpenOneColumnAtTheSelection)
{
    juce::ComboBox box;
    box.addItem("Sine", 1);
    // The id differs from the item's position, so the checks on 7 below fail if a position is
    // passed instead.
    box.addItem("Saw", 7);
    box.setSelectedId(7, juce::dontSendNotification);
    box.setSize(120, 24);
    juce::Label label;

    lookAndFeel.positionComboBoxText(box, label);
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(8, 0, 92, 24));
    EXPECT_EQ(label.getFont().getHeight(), 12.0f);
    EXPECT_EQ(label.getFont().getTypefaceName(), juce::Font::getDefaultMonospacedFontName());

    // A box narrower than the 28 pixels kept free around the text must give a width of 0, not 10 -
    // 28 = -18.
    box.setSize(10, 10);
    lookAndFeel.positionComboBoxText(box, label);
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(3, 0, 0, 10));

    // The label's height now differs from the box's 10, which shows that the item height is taken
    // from the label. The minimum width still follows the box: 10 + 24 = 34.
    label.setSize(50, 22);
    const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu(box, label);
    EXPECT_EQ(options.getTargetComponent(), &box);
    EXPECT_EQ(options.getMinimumWidth(), 34);
    EXPECT_EQ(options.getItemThatMustBeVisible(), 7);
    EXPECT_EQ(options.getInitiallySelectedItemId(), 7);
    EXPECT_EQ(options.getMaximumNumColumns(), 1);
    EXPECT_EQ(options.getStandardItemHeight(), 22);
}

TEST_F(MenusAndFonts, MenuWindowsAreTransparentAroundARoundedPanel)
{
    EXPECT_EQ(lookAndFeel.getPopupMenuBorderSize(), 18);
    EXPECT_EQ(lookAndFeel.getMenuWindowFlags(), 2);

    juce::Component window;
    // Starts opaque so that the check below can only pass if the call clears the flag; an opaque
    // window could not show what lies behind the panel's margin.
    window.setOpaque(true);
    lookAndFeel.preparePopupMenuWindow(window);
    EXPECT_FALSE(window.isOpaque());

    for (const bool dark : { false, true })
    {
        TarquellLookAndFeel::setDarkMode(dark);
        Canvas canvas(200, 120);
        juce::Graphics g(canvas.image);
        lookAndFeel.drawPopupMenuBackground(g, 200, 120);
        const auto panel = dark ? themeColour(0).brighter(0.06f) : themeColour(0);
        EXPECT_EQ(canvas.image.getPixelAt(100, 60), panel);
        // Columns 12 and 187 are the panel's outermost ones in a 200 pixel window: 12 pixels stay
        // free on either side.
        EXPECT_EQ(canvas.image.getPixelAt(12, 60), panel);
        EXPECT_EQ(canvas.image.getPixelAt(187, 60), panel);
        EXPECT_TRUE(isTransparent(canvas.image.getPixelAt(2, 2)));
        EXPECT_TRUE(isTransparent(canvas.image.getPixelAt(2, 60)));
        // Rounded corner: the panel's corner pixel is not filled.
        EXPECT_NE(canvas.image.getPixelAt(12, 12), panel);
    }
}

TEST_F(MenusAndFonts, MenuItemsHighlightWithAnInsetPillAndSeparatorsClampTheirWidth)
{
    struct Case
    {
        const char* what;
        bool separator, active, highlighted;
        juce::Rectangle<int> area;
        // Inclusive limits on the count of pixels that are not transparent. Equal limits demand an
        // exact count; the pill gets a range because its rounded corners leave some pixels out.
        int filledPixelsAtLeast, filledPixelsAtMost;
    };
    // Empty texts: only the palette parts are looked at.
    const Case cases[] = {
        { "plain item", false, true, false, { 0, 0, 200, 28 }, 0, 0 },
        { "highlighted item", false, true, true, { 0, 0, 200, 28 }, 164 * 20, 164 * 24 },
        { "highlighted inactive item", false, false, true, { 0, 0, 200, 28 }, 0, 0 },
        { "separator", true, true, false, { 0, 0, 200, 8 }, 144, 144 },
        { "narrow separator", true, true, false, { 0, 0, 40, 8 }, 0, 0 },
    };
    // Dark comes last, so the mode is still dark after the loop and has to be set back before the
    // light colour is checked.
    for (const bool dark : { false, true })
    {
        TarquellLookAndFeel::setDarkMode(dark);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(c.what) + (dark ? " dark" : " light"));
            Canvas canvas(c.area.getWidth(), c.area.getHeight());
            juce::Graphics g(canvas.image);
            lookAndFeel.drawPopupMenuItem(g, c.area, c.separator, c.active, c.highlighted, false, false, {},
                                          {}, nullptr, nullptr);
            const int filled = canvas.count([](juce::Colour p) { return !isTransparent(p); });
            EXPECT_GE(filled, c.filledPixelsAtLeast);
            EXPECT_LE(filled, c.filledPixelsAtMost);
        }
    }

    // The pill runs from x 18 to 18 less than the item's right end.
    TarquellLookAndFeel::setDarkMode(false);
    Canvas canvas(200, 28);
    juce::Graphics g(canvas.image);
    lookAndFeel.drawPopupMenuItem(g, { 0, 0, 200, 28 }, false, true, true, false, false, {}, {}, nullptr,
                                  nullptr);
    EXPECT_EQ(canvas.image.getPixelAt(100, 14), themeColour(0).darker(0.05f));
    EXPECT_TRUE(isTransparent(canvas.image.getPixelAt(16, 14)));
    EXPECT_TRUE(isTransparent(canvas.image.getPixelAt(183, 14)));
    // Row 0 stays clear because the pill is inset at the top too, not just at the sides.
    EXPECT_TRUE(isTransparent(canvas.image.getPixelAt(100, 0)));
}

TEST_F(MenusAndFonts, MenuItemsAskForTheirTextWidthAndAFixedHeight)
{
    int width = 0, height = 0;
    // The 17 passed as the standard height is ignored: separators are 8 high, and the items below
    // are 28.
    lookAndFeel.getIdealPopupMenuItemSize({}, true, 17, width, height);
    EXPECT_EQ(width, 50);
    EXPECT_EQ(height, 8);

    for (const juce::String text : { "", "Dark Mode", "Manage Account" })
    {
        lookAndFeel.getIdealPopupMenuItemSize(text, false, 17, width, height);
        EXPECT_EQ(width, monoFont(12.0f).getStringWidth(text) + 44);
        EXPECT_EQ(height, 28);
    }
}

TEST_F(MenusAndFonts, DefaultFacesBecomeMonospacedAndNamedFacesStay)
{
    // A missing face becomes an empty name, so a failed lookup shows up as a mismatch instead of a
    // crash.
    const auto faceName = [](const juce::Typeface::Ptr& face)
    { return face == nullptr ? juce::String() : face->getName(); };
    const auto mono = faceName(juce::Font::getDefaultTypefaceForFont(monoFont(12.0f)));
    // Without this, two missing faces would compare equal and the checks below would prove
    // nothing.
    ASSERT_TRUE(mono.isNotEmpty());

    // These names are JUCE's placeholders for the default families, not names of installed faces.
    // They are what gets redirected to the monospaced face.
    const auto sans = juce::Font(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    const auto serif = juce::Font(juce::Font::getDefaultSerifFontName(), 12.0f, juce::Font::bold);
    EXPECT_EQ(faceName(lookAndFeel.getTypefaceForFont(sans)), mono);
    EXPECT_EQ(faceName(lookAndFeel.getTypefaceForFont(serif)), mono);
    EXPECT_EQ(faceName(lookAndFeel.getTypefaceForFont(monoFont(9.0f, true))), mono);

    // Asks JUCE directly, past the look and feel, for the real face behind the sans placeholder.
    // Requesting that face by its own name must return it unchanged.
    const auto named = juce::Font::getDefaultTypefaceForFont(sans);
    ASSERT_NE(named, nullptr);
    // If both defaults were the same face, the next check could not tell a kept face from a
    // replaced one.
    EXPECT_NE(named->getName(), mono);
    EXPECT_EQ(faceName(lookAndFeel.getTypefaceForFont(juce::Font(named->getName(), 12.0f, 0))),
              named->getName());
}

TEST_F(MenusAndFonts, LabelsWithoutAFontOfTheirOwnUseTheHouseSize)
{
    juce::Label plain, small;
    // Only this label sets a font, so it keeps its 9 while the untouched one gets 11.
    small.setFont(monoFont(9.0f));
    EXPECT_EQ(lookAndFeel.getLabelFont(plain), monoFont(11.0f));
    EXPECT_EQ(lookAndFeel.getLabelFont(small), monoFont(9.0f));

    juce::ComboBox box;
    EXPECT_EQ(lookAndFeel.getComboBoxFont(box), monoFont(12.0f));
    EXPECT_EQ(monoFont(10.0f, true).getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_TRUE(monoFont(10.0f, true).isBold());
    EXPECT_FALSE(monoFont(10.0f).isBold());
}

TEST_F(MenusAndFonts, InstallingAsDefaultIsUndoneOnlyByItsOwner)
{
    auto& original = juce::LookAndFeel::getDefaultLookAndFeel();
    {
        TarquellLookAndFeel other;
        lookAndFeel.installAsDefault();
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &lookAndFeel);
        // This instance is not the current default, so its removal must leave the installed one in
        // place.
        other.removeAsDefault();
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &lookAndFeel);
    }
    {
        auto temporary = std::make_unique<TarquellLookAndFeel>();
        // Replaces the fixture's instance as the default. Installs do not nest: when this one
        // goes, JUCE's original comes back, not the instance installed before it.
        temporary->installAsDefault();
        // Going away as the default hands the default back to JUCE.
        temporary.reset();
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &original);
    }
    // By now the fixture's instance is no longer the default, so this call must change nothing.
    lookAndFeel.removeAsDefault();
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &original);
}

} // namespace
