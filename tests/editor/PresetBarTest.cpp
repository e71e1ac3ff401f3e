/*
 * Drives a preset bar without an editor window, over the fixture's small library, and reads its
 * text, buttons and layout through a probe. The bar and the tests share one filter, so changing it
 * changes which presets the steps visit. A counter on the bar's callback shows which actions
 * report a preset change. Tests that set processor state by hand call refresh() before they read
 * the text.
 */
#include "editor/PresetLibraryFixture.h"

namespace
{
class PresetBar : public tq::test::PresetLibraryTest
{
protected:
    void SetUp() override
    {
        PresetLibraryTest::SetUp();
        bar.setBounds(0, 0, 598, 26);
        bar.onPresetChanged = [this] { ++changes; };
    }

    void setDisplayName(const juce::String& name) { processor.setDisplayName(name); }

    // Member initialisers run before SetUp() fills the library, and the probe has to come after
    // the bar it is given.
    PresetBrowser bar{ processor, &filter };
    PresetBrowserProbe probe{ bar };
    int changes = 0;
};

TEST_F(PresetBar, TheDisplayShowsTheLoadedNameWithTheModifiedMarker)
{
    struct Case
    {
        const char* what;
        const char* displayName;
        int preset; // -1: none
        bool dirty;
        const char* shown;
    };
    const int crystal = indexOf("Crystal");
    for (const auto& c :
         { Case{ "a factory preset", "", crystal, false, "Crystal" },
           Case{ "modified", "", crystal, true, "Crystal*" }, Case{ "no preset", "", -1, false, "Init" },
           Case{ "no preset, modified", "", -1, true, "Init*" },
           Case{ "random never shows the marker", "Random", crystal, true, "Random" },
           Case{ "another display name does", "Shared Sound", crystal, true, "Shared Sound*" } })
    {
        SCOPED_TRACE(c.what);
        // Fields are set directly, with no load, so a case can pair an index, a name and a marker
        // freely. A display name wins over the preset's own: the index of Crystal with "Random"
        // reads "Random".
        processor.isUserPreset = false;
        processor.presetIndex = c.preset;
        setDisplayName(c.displayName);
        processor.isDirty.store(c.dirty);
        bar.refresh();
        EXPECT_EQ(probe.displayText(), c.shown);
    }

    // The last case left "Shared Sound" as the display name; a real load has to replace it.
    processor.loadPreset(indexOf("Zeta Bass"));
    processor.isDirty.store(false);
    bar.refresh();
    EXPECT_EQ(probe.displayText(), "Zeta Bass");
}

TEST_F(PresetBar, StepsWalkTheFilteredListAndWrapAtBothEnds)
{
    filter.category = "Keys";
    const auto keys = PresetBrowser::buildFilteredList(processor.presets, filter, processor).indices;
    ASSERT_GE(keys.size(), 2u);

    processor.presetIndex = -1; // not in the list: ">" takes the first, "<" the last
    bar.stepPreset(+1);
    EXPECT_EQ(processor.presetIndex, keys.front());
    // The first key is current now, so a step back wraps to the last, and the next step forward
    // wraps to the first again.
    bar.stepPreset(-1);
    EXPECT_EQ(processor.presetIndex, keys.back());
    bar.stepPreset(+1);
    EXPECT_EQ(processor.presetIndex, keys.front());
    bar.stepPreset(+1);
    EXPECT_EQ(processor.presetIndex, keys[1]);
    EXPECT_EQ(changes, 4);

    filter.category = "Init"; // one entry: stepping stays put
    // This load goes past the bar and is not counted. The step then wraps from "Init Mine" onto
    // itself, which reports no change.
    processor.loadPreset(indexOf("Init Mine"));
    bar.stepPreset(+1);
    EXPECT_EQ(changes, 4);
    filter.searchText = "zzzz"; // empty: nothing happens
    bar.stepPreset(-1);
    EXPECT_EQ(changes, 4);
}

TEST_F(PresetBar, InitLoadsTheFactoryInitAndRandomMarksTheSound)
{
    probe.init().onClick();
    ASSERT_GE(processor.presetIndex, 0);
    EXPECT_EQ(processor.presets[(size_t)processor.presetIndex].category, "Init");
    EXPECT_TRUE(processor.presets[(size_t)processor.presetIndex].isFactory);

    int randoms = 0;
    bar.onRandom = [&randoms] { ++randoms; };
    probe.random().onClick();
    EXPECT_EQ(randoms, 1);
    EXPECT_EQ(probe.displayText(), "Random");
    // One report from the Init click and one from the Random click.
    EXPECT_EQ(changes, 2);

    float mutated = -1.0f;
    bar.onMutate = [&mutated](float amount) { mutated = amount; };
    probe.mutate().onMutate(0.4f);
    EXPECT_FLOAT_EQ(mutated, 0.4f);
    EXPECT_EQ(changes, 2); // a mutation reports no preset change
}

TEST_F(PresetBar, TheLayoutLeavesTheReservedSlotBetweenNextAndInit)
{
    bar.setTopLeftPosition(200, 4);
    EXPECT_TRUE(bar.getReservedBounds().isEmpty());
    bar.setReservedWidth(180);
    // The slot is in the coordinates of the bar's parent: the bar's x of 200 is added to the Init
    // button's local x, less a gap of 2.
    const auto slot = bar.getReservedBounds();
    EXPECT_EQ(slot.getWidth(), 180);
    EXPECT_EQ(slot.getRight(), 200 + probe.init().getX() - 2);
    EXPECT_EQ(probe.save().getRight(), 598);
    EXPECT_EQ(probe.mutate().getWidth(), 80);
    bar.setReservedWidth(5000); // takes all there is; the display is squeezed to nothing
    EXPECT_EQ(probe.display().getWidth(), 0);
    bar.setReservedWidth(-3);
    EXPECT_TRUE(bar.getReservedBounds().isEmpty());
}
} // namespace
