/*
 * Clicks and types on an open preset overlay and checks what reaches the processor, the preset
 * files and the favourites file. Cards hold indices into the processor's preset list, and several
 * tests change that list between showing and clicking, to see that a card still acts on the preset
 * it showed. Clicking a card also starts an audition note, which travels to the audio callback and
 * back through two atomic flags. Tests look cards up by name again wherever an action may have
 * rebuilt the grid.
 */
#include "core/base/DataFolders.h"
#include "editor/PresetLibraryFixture.h"
#include "support/MessageLoop.h"

#include <algorithm>

namespace
{
class PresetOverlayActions : public tq::test::PresetLibraryTest
{
protected:
    void SetUp() override
    {
        // The library must be filled before open() below builds the cards from it.
        PresetLibraryTest::SetUp();
        overlay.setBounds(0, 0, 912, 555);
        overlay.onPresetLoaded = [this] { ++presetLoadedCalls; };
        overlay.open();
    }

    // Position among all cards, the user header included; -1 when no card shows that name.
    int card(const juce::String& name) const { return probe.cardNamed(processor, name); }

    // A rescan as a sync or a host's program call makes it. The scan lists
    // user files in the folder's order, so the user entries are rotated by
    // one as well: every one of them is then at another index.
    void rescanBehindTheOverlay()
    {
        // The rotation needs the fresh scan first, relies on factory entries standing in front and
        // needs at least one user preset. User entries A, B, C become B, C, A. It leaves
        // processor.presetIndex alone, so a loaded user preset is better checked through
        // loadedName().
        processor.scanPresets();
        const auto firstUser = processor.presets.begin() + factoryCount();
        std::rotate(firstUser, firstUser + 1, processor.presets.end());
    }

    juce::String nameAt(int index) const
    {
        // An index past the end gives an empty name, which also counts as "not the preset the card
        // showed".
        return juce::isPositiveAndBelow(index, (int)processor.presets.size())
                   ? processor.presets[(size_t)index].name
                   : juce::String();
    }

    juce::StringArray favouritesFile() const
    {
        // Read from disk each time, so a toggle that changed only the memory would fail.
        const auto file = tq::DataFolders::userDataFolder().getChildFile("favorites.txt");
        return juce::StringArray::fromLines(file.loadFileAsString());
    }

    PresetOverlay overlay{ processor, &filter };
    PresetOverlayProbe probe{ overlay };
    int presetLoadedCalls = 0;
};

TEST_F(PresetOverlayActions, TheHeartOnACardTogglesTheFavouriteInTheFavouritesFile)
{
    const int zeta = card("Zeta Bass");
    ASSERT_GE(zeta, 0);
    probe.click(probe.favouriteMark(zeta));
    EXPECT_TRUE(processor.isFavorite("Zeta Bass"));
    EXPECT_TRUE(favouritesFile().contains("Zeta Bass"));
    EXPECT_EQ(presetLoadedCalls, 0); // the heart loads nothing

    probe.click(probe.favouriteMark(card("Zeta Bass")));
    EXPECT_FALSE(processor.isFavorite("Zeta Bass"));
    EXPECT_FALSE(favouritesFile().contains("Zeta Bass"));
    EXPECT_TRUE(favouritesFile().contains("Crystal"));

    // With favourites only, taking the heart away takes the card away.
    probe.click(probe.favouritesToggle().getCentre());
    ASSERT_EQ(probe.cardNames(processor), juce::StringArray({ "Crystal", "glass pad" }));
    probe.click(probe.favouriteMark(card("Crystal")));
    EXPECT_EQ(probe.cardNames(processor), juce::StringArray({ "glass pad" }));
}

TEST_F(PresetOverlayActions, DeletingAsksFirstAndDeletesOnlyThatUserPresetsFile)
{
    const int lead = card("Glass Lead");
    probe.click(probe.deleteMark(lead));
    // The first click only raises the question; the file goes after "Yes" alone.
    EXPECT_EQ(probe.pendingDeleteCard(), lead);
    EXPECT_TRUE(presetFile("Glass Lead").existsAsFile());

    probe.click(probe.no(lead)); // "No" keeps it
    EXPECT_EQ(probe.pendingDeleteCard(), -1);
    EXPECT_TRUE(presetFile("Glass Lead").existsAsFile());

    probe.click(probe.deleteMark(lead));
    probe.click(probe.body(card("Crystal"))); // a click elsewhere cancels, and acts
    EXPECT_EQ(probe.pendingDeleteCard(), -1);
    EXPECT_TRUE(presetFile("Glass Lead").existsAsFile());
    EXPECT_EQ(loadedName(), "Crystal");

    probe.click(probe.deleteMark(card("Glass Lead")));
    // Taken after the click on Crystal, which loads a preset, so only the delete itself is
    // counted.
    const int loads = presetLoadedCalls;
    probe.click(probe.yes(card("Glass Lead")));
    EXPECT_FALSE(presetFile("Glass Lead").existsAsFile());
    for (const auto* other : { "glass pad", "Init Mine", "Zeta Bass", "Traded" })
        EXPECT_TRUE(presetFile(other).existsAsFile()) << other;
    EXPECT_EQ(card("Glass Lead"), -1);
    EXPECT_EQ(presetLoadedCalls, loads + 1); // the bar refreshes
    // The loaded preset is still the one its index names after the rescan.
    EXPECT_EQ(processor.presets[(size_t)processor.presetIndex].name, "Crystal");
}

TEST_F(PresetOverlayActions, AFactoryCardOffersNoDeletionAndIsNeverDeleted)
{
    const int factory = factoryCount();
    const int crystal = card("Crystal");
    // The probe gives the spot where a user card has its mark; on a factory card it is plain card
    // body.
    probe.click(probe.deleteMark(crystal)); // no mark there: the click loads the preset
    EXPECT_EQ(probe.pendingDeleteCard(), -1);
    EXPECT_EQ(loadedName(), "Crystal");
    processor.scanPresets();
    EXPECT_EQ(factoryCount(), factory);
}

// A rescan between showing the cards and the click replaces the list the
// cards' indices point into: presets added before them, one taken away.
TEST_F(PresetOverlayActions, ARescanBetweenShowingAndClickingLoadsAndDeletesOnlyWhatTheCardShowed)
{
    const int padCard = card("glass pad");
    ASSERT_GE(padCard, 0);
    ASSERT_TRUE(presetFile("Glass Lead").deleteFile());
    ASSERT_TRUE(processor.saveUserPreset("Aardvark", "Lead"));
    ASSERT_TRUE(processor.saveUserPreset("Aaron", "Pad"));
    rescanBehindTheOverlay();
    // Proves the index is stale by now; without this the click below would pass even if it trusted
    // the index.
    ASSERT_NE(nameAt(probe.cards()[(size_t)padCard].presetIndex), "glass pad");

    // The card that showed "glass pad" still loads "glass pad".
    probe.click(probe.body(padCard));
    EXPECT_EQ(loadedName(), "glass pad");
    // The index must have been corrected too, not just the name: it names the entry's place in the
    // new list.
    EXPECT_EQ(processor.presets[(size_t)processor.presetIndex].name, "glass pad");
    EXPECT_EQ(probe.cardNames(processor)[probe.selectedCard() - 1], "glass pad"); // one header card before

    // A card whose preset is gone loads nothing, and the cards are redone.
    overlay.open();
    // Kept as a name, since the rotation can move the loaded user preset to another index.
    const auto before = loadedName();
    ASSERT_TRUE(processor.saveUserPreset("Abacus", "Keys"));
    ASSERT_TRUE(presetFile("Aaron").deleteFile());
    // Looked up before the rescan, while the grid still shows the card of the deleted file.
    const int aaronCard = card("Aaron");
    rescanBehindTheOverlay();
    ASSERT_NE(nameAt(probe.cards()[(size_t)aaronCard].presetIndex), "Aaron");
    const int loads = presetLoadedCalls;
    probe.click(probe.body(aaronCard));
    EXPECT_EQ(loadedName(), before);
    EXPECT_EQ(presetLoadedCalls, loads);
    // The refused click rebuilt the grid: the deleted preset is gone from it and the newly saved
    // one is there.
    EXPECT_EQ(card("Aaron"), -1);
    EXPECT_GE(card("Abacus"), 0);

    // A confirmed delete deletes the preset it asked about, even after the
    // list moved under it.
    overlay.open();
    probe.click(probe.deleteMark(card("Zeta Bass")));
    // The question is open on this card while the list changes; "Yes" must act on the preset asked
    // about, not on what the index names now.
    const int confirmCard = card("Zeta Bass");
    ASSERT_TRUE(processor.saveUserPreset("Abyss", "Pad"));
    rescanBehindTheOverlay();
    ASSERT_NE(nameAt(probe.cards()[(size_t)confirmCard].presetIndex), "Zeta Bass");
    probe.click(probe.yes(confirmCard));
    EXPECT_FALSE(presetFile("Zeta Bass").existsAsFile());
    // "Glass Lead" and "Aaron" are not listed because the test removed their files itself.
    for (const auto* other : { "glass pad", "Init Mine", "Traded", "Aardvark", "Abacus", "Abyss" })
        EXPECT_TRUE(presetFile(other).existsAsFile()) << other;

    // And a confirmation whose preset went away deletes nothing.
    overlay.open();
    const int tradedCard = card("Traded");
    probe.click(probe.deleteMark(tradedCard));
    ASSERT_TRUE(presetFile("Traded").deleteFile());
    rescanBehindTheOverlay();
    // Counted after the test's own deletion, so any file lost to the click shows up as a smaller
    // number.
    const auto remaining =
        TarquellProcessor::getUserPresetFolder().findChildFiles(juce::File::findFiles, false);
    probe.click(probe.yes(tradedCard));
    EXPECT_EQ(TarquellProcessor::getUserPresetFolder().findChildFiles(juce::File::findFiles, false).size(),
              remaining.size());
}

TEST_F(PresetOverlayActions, TheBarsMenuLoadsThePresetItListedAfterARescan)
{
    PresetBrowser bar(processor, &filter);
    PresetBrowserProbe barProbe(bar);
    // A copy, not a reference: the rescan below must not alter what the menu had listed.
    const auto shown = processor.presets; // as the menu listed them
    const int pad = indexOf("glass pad"), lead = indexOf("Glass Lead");
    ASSERT_TRUE(processor.saveUserPreset("Aardvark", "Lead"));
    ASSERT_TRUE(presetFile("Glass Lead").deleteFile());
    rescanBehindTheOverlay();
    ASSERT_NE(nameAt(pad), "glass pad");

    // Menu results are index + 1, because 0 means the menu was dismissed. The old list turns the
    // result into a name, and that name is then found in the new list.
    barProbe.chooseFromMenu(pad + 1, shown);
    EXPECT_EQ(loadedName(), "glass pad");
    const int index = processor.presetIndex;
    barProbe.chooseFromMenu(lead + 1, shown); // gone: nothing loads
    EXPECT_EQ(processor.presetIndex, index);
    barProbe.chooseFromMenu(0, shown); // dismissed
    EXPECT_EQ(processor.presetIndex, index);
}

TEST_F(PresetOverlayActions, AnAuditionNoteReachesTheAudioThreadAndEndsAfter350Milliseconds)
{
    processor.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    // Plays the part of the audio callback: one block of 512 samples, about 10.7 ms at 48 kHz,
    // returning the peak of the first channel.
    const auto render = [&]
    {
        buffer.clear();
        midi.clear();
        processor.processBlock(buffer, midi);
        return buffer.getMagnitude(0, 0, buffer.getNumSamples());
    };
    render();

    probe.click(probe.body(card("Crystal")));
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE(probe.auditionSounding());
    EXPECT_TRUE(processor.auditionNoteOn.load());
    // The peak over eight blocks, about 85 ms of sound, so a preset with a soft start still
    // counts.
    float level = 0.0f;
    for (int i = 0; i < 8; ++i)
        level = juce::jmax(level, render());
    EXPECT_FALSE(processor.auditionNoteOn.load()); // the audio callback took it
    EXPECT_GT(level, 0.0f);

    // The message loop has to run for the note to end. No block is rendered here, since that would
    // take the flag before it is seen; the 2000 ms limit keeps a failure from hanging the test.
    while (!processor.auditionNoteOff.load() && juce::Time::getMillisecondCounterHiRes() - started < 2000.0)
        tq::test::pumpMessages(5);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    EXPECT_TRUE(processor.auditionNoteOff.load());
    // The clock starts just after the click, so 10 ms are allowed below 350; the upper bound
    // leaves room for a busy machine.
    EXPECT_GE(elapsed, 340.0);
    EXPECT_LT(elapsed, 1000.0);
    EXPECT_FALSE(probe.auditionSounding());
    // The next block takes the note-off flag, just as an earlier one took note-on.
    render();
    EXPECT_FALSE(processor.auditionNoteOff.load());
    processor.releaseResources();
}

TEST_F(PresetOverlayActions, ClosingTheOverlayOrDestroyingItEndsASoundingNote)
{
    probe.click(probe.body(card("Crystal")));
    overlay.stopAudition();
    // Reads the flag and clears it at once, so that only the second overlay can set it again
    // below.
    EXPECT_TRUE(processor.auditionNoteOff.exchange(false));

    {
        PresetOverlay other(processor, &filter);
        other.setBounds(0, 0, 912, 555);
        other.open();
        PresetOverlayProbe otherProbe(other);
        otherProbe.click(otherProbe.body(otherProbe.cardNamed(processor, "Neo")));
        // Still clear while the note sounds; leaving the scope destroys the overlay, which must
        // set it.
        EXPECT_FALSE(processor.auditionNoteOff.load());
    }
    EXPECT_TRUE(processor.auditionNoteOff.load());
}

TEST_F(PresetOverlayActions, ArrowKeysWalkTheCardsAndEscapeGoesBackToThePresetLoadedAtOpening)
{
    processor.loadPreset(indexOf("Neo"));
    overlay.open();
    bool cancelled = false;
    overlay.onCancel = [&cancelled] { cancelled = true; };

    const int neo = probe.selectedCard();
    // "Neo" is a factory preset and stands before the header, so card and name positions agree.
    ASSERT_EQ(probe.cardNames(processor)[neo], "Neo");
    EXPECT_TRUE(overlay.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(probe.selectedCard(), neo + 1);
    EXPECT_TRUE(overlay.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    // Right moved one card and down moves a row of four: 1 + 4 = 5.
    EXPECT_EQ(probe.selectedCard(), neo + 5);
    EXPECT_NE(loadedName(), "Neo");
    // A key the grid has no use for is reported as not handled.
    EXPECT_FALSE(overlay.keyPressed(juce::KeyPress('a')));

    ASSERT_TRUE(processor.saveUserPreset("Aardvark", "Lead"));
    // The way back must survive a changed list as well, so it is moved before Escape is pressed.
    rescanBehindTheOverlay();
    EXPECT_TRUE(overlay.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(loadedName(), "Neo");
    EXPECT_FALSE(probe.auditionSounding());

    // An empty grid leaves every key to others.
    filter.searchText = "zzzz";
    overlay.open();
    EXPECT_FALSE(overlay.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
}
} // namespace
