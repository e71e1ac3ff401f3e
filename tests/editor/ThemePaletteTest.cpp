/*
 * Checks the light and dark palettes, the shadows derived from them and the small file that
 * remembers the choice. Switching the mode sets the process-wide colours and flag, rebuilds the
 * shadow styles and writes the file; loading reads the file back and acts only when it asks for
 * dark. The expected colours and shadows are written out as tables, so a changed value in the
 * theme has to be changed here as well. Because this state is shared, the tests rely on the
 * fixture to begin and end in light mode.
 */
#include "editor/ThemeFixture.h"

#include "core/base/DataFolders.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using tq::test::ThemeFixture;

struct PaletteEntry
{
    int index;
    juce::uint32 light;
    juce::uint32 dark;
};

// Colours are opaque ARGB values, and the index is the position in themeColours.
constexpr PaletteEntry palette[] = {
    { 0, 0xffe0e5ec, 0xff2e3440 }, { 1, 0xffe0e5ec, 0xff2e3440 },  { 2, 0xff9696a0, 0xff4c566a },
    { 3, 0xff222230, 0xffd8dee9 }, { 4, 0xff24242e, 0xffd8dee9 },  { 5, 0xff8bc34a, 0xff8bc34a },
    { 6, 0xff8bc34a, 0xffa4d65a }, { 7, 0xffb6bcc6, 0xff3b4252 },  { 8, 0xffc4cad4, 0xff3b4252 },
    { 9, 0xffd0d6e0, 0xff353c4a }, { 10, 0xff8896ac, 0xff1a1e26 }, { 11, 0xffffffff, 0xff3a4252 },
};

// These two are palette indices, and the shadow table uses them to say which colour a style is
// made from.
constexpr int shadow = 10;
constexpr int highlight = 11;

struct ShadowEntry
{
    int source;
    float alpha;
    int radius;
    // Used for both x and y. Highlights have negative offsets and fall up and to the left, shadows
    // positive ones and fall down and to the right.
    int offset;
};

// The position in the table is the style number, so the order matters as much as the values.
constexpr ShadowEntry shadowTable[numShadowStyles] = {
    { highlight, 0.65f, 5, -3 }, { shadow, 0.40f, 5, 3 },     { highlight, 0.90f, 8, -4 },
    { shadow, 0.65f, 8, 4 },     { shadow, 0.30f, 4, 2 },     { highlight, 0.30f, 4, -2 },
    { highlight, 0.85f, 5, -2 }, { shadow, 0.55f, 5, 2 },     { shadow, 0.35f, 3, 1 },
    { highlight, 0.35f, 3, -1 }, { shadow, 0.38f, 1, 1 },     { highlight, 0.38f, 1, -1 },
    { shadow, 0.55f, 2, 2 },     { highlight, 0.55f, 2, -2 }, { highlight, 0.60f, 4, -2 },
    { shadow, 0.35f, 4, 2 },
};

// Compares each style with its row, given the two colours it should be built from. With a white
// highlight, style 0 must be white at alpha 0.65 with radius 5 and offset (-3, -3). The row's
// alpha replaces that of the colour.
void expectShadowsFrom(juce::Colour shadowColour, juce::Colour highlightColour)
{
    for (int i = 0; i < numShadowStyles; ++i)
    {
        SCOPED_TRACE("shadow " + std::to_string(i));
        const auto& want = shadowTable[i];
        const auto source = want.source == shadow ? shadowColour : highlightColour;
        const auto& got = shadowStyles[(size_t)i];
        EXPECT_EQ(got.colour, source.withAlpha(want.alpha));
        EXPECT_EQ(got.radius, want.radius);
        EXPECT_EQ(got.offset, juce::Point<int>(want.offset, want.offset));
    }
}

TEST_F(ThemeFixture, EachThemeSetsItsTwelveColoursAndTheFlag)
{
    // The fixture starts light, so going dark first makes every pass a real switch, and the third
    // shows that dark can be entered again.
    for (const bool dark : { true, false, true })
    {
        TarquellLookAndFeel::setDarkMode(dark);
        EXPECT_EQ(darkModeEnabled.load(), dark);
        for (const auto& entry : palette)
        {
            SCOPED_TRACE("colour " + std::to_string(entry.index) + (dark ? " dark" : " light"));
            EXPECT_EQ(themeColour(entry.index).getARGB(), dark ? entry.dark : entry.light);
            // The accessor and the stored value are checked separately, since other code may read
            // either.
            EXPECT_EQ(themeColours[(size_t)entry.index].load(), dark ? entry.dark : entry.light);
        }
    }
    // An index just below or just past the palette gives the default transparent colour instead of
    // reading outside the array.
    EXPECT_EQ(themeColour(-1), juce::Colour());
    EXPECT_EQ(themeColour(numThemeColours), juce::Colour());
}

TEST_F(ThemeFixture, ShadowsFollowTheShadowAndHighlightColours)
{
    TarquellLookAndFeel::setDarkMode(true);
    expectShadowsFrom(juce::Colour(0xff1a1e26), juce::Colour(0xff3a4252));

    TarquellLookAndFeel::setDarkMode(false);
    expectShadowsFrom(juce::Colour(0xff8896ac), juce::Colour(0xffffffff));

    // Rebuilt from whatever colours 10 and 11 hold at the time.
    themeColours[10] = 0xff102030;
    themeColours[11] = 0xffa0b0c0;
    // The colours were stored directly, not through setDarkMode, so the styles need this call to
    // follow them. The fixture's return to light mode puts the normal palette back.
    TarquellLookAndFeel::rebuildShadowStyles();
    expectShadowsFrom(juce::Colour(0xff102030), juce::Colour(0xffa0b0c0));
}

TEST_F(ThemeFixture, SwitchingWritesTheBareWordThroughAFreshFolder)
{
    const auto folder = tq::DataFolders::userDataFolder();
    // With the folder gone, the switch has to create it before it can write the file.
    folder.deleteRecursively();

    TarquellLookAndFeel::setDarkMode(true);
    EXPECT_EQ(themeFile(), folder.getChildFile("ui_prefs.txt"));
    EXPECT_EQ(themeFileBytes(), "dark");

    TarquellLookAndFeel::setDarkMode(false);
    EXPECT_EQ(themeFileBytes(), "light");
    // Five bytes are just the letters of "light", with no line end, terminator or byte-order mark.
    EXPECT_EQ(themeFile().getSize(), 5);

    // Only the file: the temporary copy was moved over it.
    EXPECT_EQ(folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

TEST_F(ThemeFixture, OnlyTheWordDarkAroundWhiteSpaceStartsDark)
{
    struct Case
    {
        const char* content;
        bool dark;
    };
    // White space around the word is ignored, but the case must match and nothing else may stand
    // beside it.
    const Case cases[] = {
        { "dark", true },
        { " dark\n", true },
        { "\r\n\tdark \r\n", true },
        { "light", false },
        { "Dark", false },
        { "DARK", false },
        { "", false },
        { "dark mode", false },
        { "darkness", false },
        { "\x01\xff garbage", false },
        { "\xef\xbb\xbf"
          "dark",
          true }, // a byte-order mark marks the encoding; the rewrite drops it
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String("content \"") + c.content + "\"");
        // A dark result from the previous case would otherwise remain, as loading does not switch
        // back to light. This call writes the file too, so it must come before the test content is
        // put in place.
        TarquellLookAndFeel::setDarkMode(false);
        ASSERT_TRUE(themeFile().replaceWithData(c.content, strlen(c.content)));

        TarquellLookAndFeel::loadThemePreference();

        EXPECT_EQ(darkModeEnabled.load(), c.dark);
        EXPECT_EQ(themeColour(0).getARGB(), c.dark ? 0xff2e3440u : 0xffe0e5ecu);
        // Style 0 is made from the highlight colour, so this fails if loading changes the palette
        // without rebuilding the shadows.
        EXPECT_EQ(shadowStyles[0].colour, themeColour(11).withAlpha(0.65f));
        // A dark start rewrites the file cleanly; anything else is left as found.
        juce::MemoryBlock data;
        themeFile().loadFileAsData(data);
        if (c.dark)
            EXPECT_EQ(data.toString(), "dark");
        else
            // Compared as bytes: JUCE's block comparison hands a null pointer to
            // memcmp when both blocks are empty.
            EXPECT_EQ(std::string(static_cast<const char*>(data.getData()), data.getSize()),
                      std::string(c.content));
    }
}

TEST_F(ThemeFixture, WithoutADarkFileLoadingLeavesThePaletteAsItIs)
{
    TarquellLookAndFeel::loadThemePreference();
    EXPECT_FALSE(darkModeEnabled.load());
    // Loading with no file present must not create one.
    EXPECT_FALSE(themeFile().exists());

    // Another editor of the process went dark; a "light" file does not undo it.
    TarquellLookAndFeel::setDarkMode(true);
    // Replaces the "dark" that the switch has just written, so that the file and the palette in
    // memory disagree.
    ASSERT_TRUE(themeFile().replaceWithText("light"));
    TarquellLookAndFeel::loadThemePreference();
    EXPECT_TRUE(darkModeEnabled.load());
    EXPECT_EQ(themeColour(4).getARGB(), 0xffd8dee9u);
}

TEST_F(ThemeFixture, AFolderInTheFilesPlaceIsNeitherReadNorReplaced)
{
    ASSERT_TRUE(themeFile().createDirectory());
    // Gives the folder some content, so that it could not be removed as an empty one and a read
    // that went inside would find the word.
    ASSERT_TRUE(themeFile().getChildFile("dark").replaceWithText("dark"));

    TarquellLookAndFeel::loadThemePreference();
    EXPECT_FALSE(darkModeEnabled.load());

    // The switch still happens in memory, without a word about the file.
    TarquellLookAndFeel::setDarkMode(true);
    EXPECT_TRUE(darkModeEnabled.load());
    EXPECT_EQ(themeColour(0).getARGB(), 0xff2e3440u);
    EXPECT_TRUE(themeFile().isDirectory());
    // Only files directly in the data folder are counted, so the one inside the subfolder does not
    // matter, while a temporary copy left behind by the failed write would.
    EXPECT_EQ(tq::DataFolders::userDataFolder().findChildFiles(juce::File::findFiles, false, "*").size(), 0);
}

TEST_F(ThemeFixture, ColourIdsCarryTheActivePalette)
{
    const juce::Colour none = juce::Colours::transparentBlack;
    for (const bool dark : { false, true })
    {
        TarquellLookAndFeel::setDarkMode(dark);
        TarquellLookAndFeel lookAndFeel;
        // Blanks one style after construction, so the check at the end passes only if
        // applyColourIds rebuilds the shadows as well as setting the colours.
        shadowStyles[5] = juce::DropShadow();
        lookAndFeel.applyColourIds();

        const auto c = [](int n) { return themeColour(n); };
        const std::pair<int, juce::Colour> expected[] = {
            { juce::ResizableWindow::backgroundColourId, c(0) },
            { juce::Slider::textBoxTextColourId, c(4) },
            { juce::Slider::textBoxOutlineColourId, none },
            { juce::Label::textColourId, c(4) },
            { juce::ComboBox::backgroundColourId, c(0) },
            { juce::ComboBox::textColourId, c(4) },
            { juce::ComboBox::outlineColourId, none },
            { juce::PopupMenu::backgroundColourId, c(0) },
            { juce::PopupMenu::textColourId, c(4) },
            { juce::PopupMenu::highlightedBackgroundColourId, c(5) },
            { juce::PopupMenu::highlightedTextColourId, juce::Colours::white },
            { juce::TextButton::textColourOffId, c(4) },
            { juce::TextButton::textColourOnId, c(4) },
            { juce::TextButton::buttonColourId, c(0) },
            { juce::TextEditor::backgroundColourId, none },
            { juce::TextEditor::outlineColourId, none },
            { juce::TextEditor::focusedOutlineColourId, none },
            { juce::TextEditor::textColourId, c(4) },
            { juce::TextEditor::highlightColourId, c(5).withAlpha(0.25f) },
            { juce::TextEditor::highlightedTextColourId, c(4) },
            { juce::CaretComponent::caretColourId, c(5) },
        };
        for (const auto& [id, colour] : expected)
        {
            SCOPED_TRACE(juce::String::toHexString(id) + (dark ? " dark" : " light"));
            EXPECT_EQ(lookAndFeel.findColour(id), colour);
        }
        // Style 5 is a highlight with alpha 0.30 in the table above.
        EXPECT_EQ(shadowStyles[5].colour, c(11).withAlpha(0.30f));
    }
}

} // namespace
