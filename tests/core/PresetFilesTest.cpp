/*
 * Checks the preset helpers that need no processor: the category lists, the sort order of entries,
 * the entries made from factory XML and user files, and the two ways a name becomes a file name.
 * makeLegalPresetFileName repairs a name by dropping or prefixing characters, whereas
 * presetFileInFolder refuses a name it would have to change and returns an empty File. Apart from
 * the user entry test, which writes to a temporary folder, the tests work on values and paths
 * alone.
 */
#include <gtest/gtest.h>

#include "core/presets/PresetFiles.h"

namespace
{
// Fills in just the two fields the ordering cases vary; the others keep their defaults.
PresetEntry entry(const char* category, const char* name)
{
    PresetEntry e;
    e.category = category;
    e.name = name;
    return e;
}

TEST(PresetCategories, BrowserCategoriesAndSortOrderAreFixed)
{
    const juce::StringArray browser{ "Bass", "Lead", "Pluck", "Keys", "Pad", "Texture", "Drums", "FX" };
    EXPECT_EQ(presetCategoryOrder(), browser);
    EXPECT_EQ(makePresetCategoryList(), browser);

    // Init takes part in sorting but is not offered as a browser category, so the two lists differ
    // by this one entry in front.
    juce::StringArray sort{ "Init" };
    sort.addArray(browser);
    EXPECT_EQ(presetSortOrder(), sort);
}

TEST(PresetOrdering, CategoryRankComesFirstThenCaseSensitiveName)
{
    struct Case
    {
        PresetEntry a, b;
        bool aFirst, bFirst;
        const char* why;
    };
    // Each pair is compared both ways, as a sort needs a strict order: at most one direction may
    // be true, and neither for equal entries. "bass" in lower case is an unknown category, so it
    // ranks after FX and its name "Aa" does not help it. "Zap" precedes "abduction" because
    // upper-case letters have lower character codes.
    const Case cases[]{
        { entry("Init", "Zed"), entry("Bass", "Aardvark"), true, false, "Init sorts before every category" },
        { entry("Bass", "Zz"), entry("Lead", "Aa"), true, false, "browser categories in their order" },
        { entry("Drums", "Zz"), entry("FX", "Aa"), true, false, "FX is the last known category" },
        { entry("FX", "Zz"), entry("Weird", "Aa"), true, false, "unknown categories sort after FX" },
        { entry("FX", "Zz"), entry("User", "Aa"), true, false, "user entries rank like unknown categories" },
        { entry("Weird", "b"), entry("Other", "a"), false, true, "two unknown categories sort by name" },
        { entry("Bass", "Zz"), entry("bass", "Aa"), true, false, "category names are case-sensitive" },
        { entry("Lead", "Zap"), entry("Lead", "abduction"), true, false, "upper case before lower case" },
        { entry("Lead", "Psy Bass 2"), entry("Lead", "Psy Bass"), false, true, "a prefix sorts first" },
        { entry("Pad", "Same"), entry("Pad", "Same"), false, false, "equal entries keep no order" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(comparePresetEntries(c.a, c.b), c.aFirst);
        EXPECT_EQ(comparePresetEntries(c.b, c.a), c.bFirst);
    }
}

TEST(PresetEntries, FactoryEntriesTakeTheirAttributesWithDefaults)
{
    struct Case
    {
        const char* xml;
        const char *name, *category, *pack, *author;
    };
    // An empty pack and the exact text "User" both turn into "Factory", but "user" in lower case
    // is kept. The root tag is not checked, as the last case shows, and the uuid in the first case
    // is dropped.
    const Case cases[]{
        { R"(<TarquellState name="Shown" category="Lead" pack="Deep" author="Ann" uuid="u1"/>)", "Shown",
          "Lead", "Deep", "Ann" },
        { R"(<TarquellState/>)", "Psy Bass 2", "Init", "Factory", "" },
        { R"(<TarquellState pack=""/>)", "Psy Bass 2", "Init", "Factory", "" },
        { R"(<TarquellState pack="User"/>)", "Psy Bass 2", "Init", "Factory", "" },
        { R"(<Other pack="user" category="Pad"/>)", "Psy Bass 2", "Pad", "user", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const auto xml = juce::parseXML(juce::String(c.xml));
        ASSERT_NE(xml, nullptr);
        // Without a name attribute, the name comes from the last argument with its extension
        // removed: "Psy Bass 2.prst" gives "Psy Bass 2".
        const auto e = tq::makeFactoryPresetEntry(*xml, "Psy_Bass_2_prst", "Psy Bass 2.prst");
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(e.category, c.category);
        EXPECT_EQ(e.pack, c.pack);
        EXPECT_EQ(e.author, c.author);
        EXPECT_EQ(e.uuid, "") << "factory entries carry no uuid";
        EXPECT_TRUE(e.isFactory);
        EXPECT_EQ(e.resourceName, "Psy_Bass_2_prst");
        EXPECT_EQ(e.fileBase, "");
    }
}

TEST(PresetFileNames, LegalNamesAvoidReservedDevicesSeparatorsControlsAndLeadingDots)
{
    // A reserved device name is recognised by the part before the first dot, in any case and even
    // with a space after it, so "Nul .x" gets the underscore. COM10 and "console" merely start
    // like one and stay. "../x" loses its slash and both leading dots, while trailing dots as in
    // "Wow..." are kept. The result can be empty, which callers have to handle.
    const std::pair<juce::String, juce::String> cases[]{
        { "My Bass", "My Bass" },
        { "a.b", "a.b" },
        { "con", "_con" },
        { "CON", "_CON" },
        { "con.txt", "_con.txt" },
        { "Nul .x", "_Nul .x" },
        { "COM1", "_COM1" },
        { "lpt9", "_lpt9" },
        { "COM10", "COM10" },
        { "console", "console" },
        { "a/b", "ab" },
        { "a\\b", "ab" },
        { "../x", "x" },
        { "..", "" },
        { ".", "" },
        { ".hidden", "hidden" },
        { "Wow...", "Wow..." },
        { "a\nb\r\tc", "abc" },
        { "\"#@,;:<>*^|?\\/", "" },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ(tq::makeLegalPresetFileName(name), expected) << tq::printablePresetName(name);
}

TEST(PresetFileNames, OnlyNamesThatStayInsideThePresetFolderResolveToAFile)
{
    // Only paths are compared, so this folder need not exist.
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("Presets");
    // sizeof counts the closing terminator too, so one is taken off where the array is used; the
    // NUL inside the text is still passed on.
    const char withNul[] = "x\0/../../y";

    // nullptr stands for a refused name. Unlike in the previous test, "../x" and ".hidden" are not
    // shortened to something usable, so a lookup cannot end up at a file with a different name.
    const std::pair<juce::String, const char*> cases[]{
        { "My Bass", "My Bass.prst" },
        { "a.b", "a.b.prst" },
        { "Wow...", "Wow....prst" },
        { juce::String(juce::CharPointer_UTF8(withNul), sizeof(withNul) - 1), "x.prst" }, // ends at the NUL
        { "", nullptr },
        { "../x", nullptr },
        { "..", nullptr },
        { ".", nullptr },
        { ".hidden", nullptr },
        { "a/b", nullptr },
        { "a\\b", nullptr },
        { "/etc/passwd", nullptr },
        { "C:x", nullptr },
        { "a\nb", nullptr },
        { "a\rb", nullptr },
        { juce::String("a") + juce::String::charToString(0x7f), nullptr },
    };

    for (const auto& [name, expected] : cases)
    {
        SCOPED_TRACE(tq::printablePresetName(name).toStdString());
        const auto file = tq::presetFileInFolder(folder, name);
        if (expected == nullptr)
        {
            EXPECT_EQ(file, juce::File());
        }
        else
        {
            EXPECT_EQ(file, folder.getChildFile(expected));
            // Checked as well as the path, so that the file lies directly in the folder and not
            // somewhere below it.
            EXPECT_EQ(file.getParentDirectory(), folder);
        }
    }
}
} // namespace

namespace
{
// The list reads a user preset's start tag from the file's first kilobytes;
// a start tag that runs on past them is read from the whole file.
TEST(PresetEntries, UserEntriesReadTheStartTagHoweverLongItIs)
{
    // createTempFile only picks an unused path, which is why a folder can be created there.
    const auto folder = juce::File::createTempFile("presets");
    ASSERT_TRUE(folder.createDirectory());
    // Each repetition adds 4 characters, so the wanted attributes start after about 0, 12,000 or
    // 80,000 characters of table text.
    for (const int padding : { 0, 3000, 20000 })
    {
        SCOPED_TRACE(padding);
        const auto file = folder.getChildFile("Long.prst");
        // The attributes under test come after the long table on purpose. The 500 child elements
        // add about 12,500 characters, so even without padding the file goes on well past its
        // start tag.
        ASSERT_TRUE(file.replaceWithText("<?xml version=\"1.0\"?>\n<TarquellState table=\"" +
                                         juce::String::repeatedString("0.5,", padding) +
                                         "\" category=\"Keys\" pack=\"Shared\" author=\"Ann\">" +
                                         juce::String::repeatedString("<PARAM id=\"X\" value=\"1\"/>", 500) +
                                         "</TarquellState>"));
        const auto entry = tq::makeUserPresetEntry(file);
        EXPECT_EQ(entry.category, "Keys");
        EXPECT_EQ(entry.pack, "Shared");
        EXPECT_EQ(entry.author, "Ann");
    }
    folder.deleteRecursively();
}
} // namespace
