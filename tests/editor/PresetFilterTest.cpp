/*
 * Checks which presets a filter lets through, in what order, and how the overlay lays the result
 * out as cards. The first two tests call the list builder directly and turn its indices back into
 * names; the last one opens an overlay on the same filter and clicks its toggles. In both views
 * factory presets come first and user presets follow as a group of their own. The expected names
 * depend on the user presets and favourites that the fixture adds.
 */
#include "editor/PresetLibraryFixture.h"

namespace
{
using tq::test::PresetLibraryTest;
using PresetFilter = PresetLibraryTest;

// One filter setting with the list it must give; all four filter fields are spelled out in each
// case.
struct FilterCase
{
    const char* what;
    const char* category;
    const char* pack;
    bool favouritesOnly;
    const char* search;
    std::vector<const char*> names; // in order, the factory group first
    // Position in the list where the user group begins: 2 after two factory names, 0 when only
    // user presets match, -1 when none do.
    int userStart;
};

TEST_F(PresetFilter, SearchCategoryPackAndFavouritesPickAndOrderThePresets)
{
    // The Keys case shows the ordering by name: "rave stabby" stands between "Nonchalant" and
    // "soft glass", where a case-sensitive sort would put both lower-case names after "Toy Piano".
    const std::vector<FilterCase> cases{
        { "search matches any case, factory by category rank then user by name",
          "All",
          "All",
          false,
          "glass",
          { "Glass Pluck", "soft glass", "Glass Lead", "glass pad" },
          2 },
        { "blanks around the search text do not count",
          "All",
          "All",
          false,
          "  GLASS \t",
          { "Glass Pluck", "soft glass", "Glass Lead", "glass pad" },
          2 },
        { "one category: by name ignoring case",
          "Keys",
          "All",
          false,
          "",
          { "Crystal", "Digi Bell", "Dystopian Stab", "Hyperkey", "Hyperkey 2", "Neo", "Nonchalant",
            "rave stabby", "soft glass", "Stack Me", "Toy Piano" },
          -1 },
        { "favourites only", "All", "All", true, "", { "Crystal", "glass pad" }, 1 },
        { "a user preset of category Init is listed, factory Init is not",
          "Init",
          "All",
          false,
          "",
          { "Init Mine" },
          0 },
        { "one pack", "All", "Shared", false, "", { "Traded" }, 0 },
        { "category and search together", "Pad", "All", false, "glass", { "glass pad" }, 0 },
        { "nothing matches", "All", "All", false, "zzzz", {}, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every field is written in each round, so nothing carries over from the case before.
        filter.category = c.category;
        filter.pack = c.pack;
        filter.favouritesOnly = c.favouritesOnly;
        filter.searchText = c.search;
        const auto list = PresetBrowser::buildFilteredList(processor.presets, filter, processor);

        juce::StringArray names;
        // Indices point into processor.presets and shift with its contents, so the comparison is
        // made on names.
        for (const int index : list.indices)
            names.add(processor.presets[(size_t)index].name);
        juce::StringArray expected;
        for (const auto* name : c.names)
            expected.add(name);
        EXPECT_EQ(names, expected);
        EXPECT_EQ(list.userStart, c.userStart);
    }
}

TEST_F(PresetFilter, AllCategoriesOrderFactoryPresetsByCategoryRankThenName)
{
    const auto list = PresetBrowser::buildFilteredList(processor.presets, filter, processor);
    ASSERT_EQ(list.userStart, factoryCount() - 1); // every factory preset but "Init"
    // Compares neighbours inside the factory group only; the pair across userStart follows no
    // common order.
    for (int i = 1; i < list.userStart; ++i)
    {
        const auto& a = processor.presets[(size_t)list.indices[(size_t)i - 1]];
        const auto& b = processor.presets[(size_t)list.indices[(size_t)i]];
        const int rankA = presetCategoryRank(a.category), rankB = presetCategoryRank(b.category);
        // Equal ranks fall back to the name without regard to case, and equal names are allowed.
        EXPECT_TRUE(rankA < rankB || (rankA == rankB && a.name.compareIgnoreCase(b.name) <= 0))
            << a.name << " before " << b.name;
    }
    // "Init" shares rank 8 with the wrongly cased "bass", so both sort after "FX".
    EXPECT_EQ(presetCategoryRank("FX"), 7);
    EXPECT_EQ(presetCategoryRank("Init"), 8);
    EXPECT_EQ(presetCategoryRank("bass"), 8); // case-sensitive
}

TEST_F(PresetFilter, TheOverlayShowsTheFilteredListAsCardsWithTheUserHeader)
{
    PresetOverlay overlay(processor, &filter);
    overlay.setBounds(0, 0, 912, 555);
    PresetOverlayProbe probe(overlay);
    // Set before open(), which has to pick the stored text up.
    filter.searchText = "glass";
    overlay.open();

    EXPECT_EQ(probe.cardNames(processor),
              juce::StringArray({ "Glass Pluck", "soft glass", "Glass Lead", "glass pad" }));
    // The search row came back with the stored text.
    ASSERT_NE(probe.searchField(), nullptr);
    EXPECT_TRUE(probe.searchField()->isVisible());
    EXPECT_EQ(probe.searchField()->getText(), "glass");

    const auto& cards = probe.cards();
    // Four presets and one header: cards 0 and 1 are factory, 2 is the header, 3 and 4 are user
    // presets. cardNames() leaves the header out.
    ASSERT_EQ(cards.size(), 5u);
    EXPECT_TRUE(cards[2].isHeader);
    // Four to a row; the user group starts a row of its own below the header.
    EXPECT_EQ(cards[0].bounds.getY(), cards[1].bounds.getY());
    EXPECT_EQ(cards[1].bounds.getX() - cards[0].bounds.getRight(), 8);
    EXPECT_EQ(cards[3].bounds.getX(), cards[0].bounds.getX());
    EXPECT_EQ(cards[3].bounds.getY(), cards[2].bounds.getY() + 14);

    // Hiding the search row clears the stored text and shows every preset.
    probe.click(probe.searchToggle().getCentre());
    EXPECT_TRUE(filter.searchText.isEmpty());
    // The factory "Init" stays hidden even without a search; the 5 are the fixture's user presets.
    EXPECT_EQ(probe.cardNames(processor).size(), factoryCount() - 1 + 5);

    // The favourites toggle filters at once and starts from the top.
    probe.click(probe.favouritesToggle().getCentre());
    EXPECT_TRUE(filter.favouritesOnly);
    EXPECT_EQ(probe.cardNames(processor), juce::StringArray({ "Crystal", "glass pad" }));
    // No card is selected once the grid has been filtered anew.
    EXPECT_EQ(probe.selectedCard(), -1);
}
} // namespace
