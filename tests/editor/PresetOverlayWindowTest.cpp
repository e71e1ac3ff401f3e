#include "editor/HostWindow.h"
#include "editor/PresetProbes.h"

#include "support/MessageLoop.h"

#include <algorithm>

namespace
{
constexpr int patience = 5000; // ms; CI's two cores are busy

// The preset overlay as a user meets it in a host's window: opened by a click
// on the preset bar's name, then driven by clicks and keys.
class PresetOverlayInWindow : public tq::test::WindowedEditorTest
{
protected:
    PresetOverlay& overlay() { return probe->presetOverlay(); }

    void clickPresetName()
    {
        PresetBrowserProbe bar(probe->presetBar());
        host.click(host.centreOf(bar.display()));
    }

    void openOverlay()
    {
        clickPresetName();
        ASSERT_TRUE(tq::test::pumpMessagesUntil([&] { return overlay().isShowing(); }, patience));
        tq::test::pumpMessages(50);
    }

    void clickInOverlay(juce::Point<int> at)
    {
        host.click(host.inWindow(overlay(), at.toFloat()));
        tq::test::pumpMessages(50);
    }

    // A key as the window system delivers it, to whatever holds the focus.
    void press(int keyCode)
    {
        host.peer().handleKeyPress(juce::KeyPress(keyCode));
        tq::test::pumpMessages(50);
    }

    bool cardLiesInTheGrid(int card) const
    {
        const auto bounds = overlayProbe->cardBounds(card);
        return bounds.getY() >= overlayProbe->gridTop() && bounds.getBottom() <= overlayHeight();
    }

    int overlayHeight() const { return probe->presetOverlay().getHeight(); }

    // The card showing the loaded preset, or -1.
    int loadedCard() const
    {
        const auto& shown = overlayProbe->cards();
        for (size_t i = 0; i < shown.size(); ++i)
            if (!shown[i].isHeader && shown[i].presetIndex == processor.presetIndex)
                return (int)i;
        return -1;
    }

    void SetUp() override
    {
        WindowedEditorTest::SetUp();
        if (!IsSkipped())
            overlayProbe = std::make_unique<PresetOverlayProbe>(overlay());
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        overlayProbe.reset();
        WindowedEditorTest::TearDown();
    }

    std::unique_ptr<PresetOverlayProbe> overlayProbe;
};

TEST_F(PresetOverlayInWindow, OpensWithTheLoadedPresetSelectedAndInView)
{
    // A preset from the last rows of the whole list, far below the first page.
    const auto list = PresetBrowser::buildFilteredList(processor.presets, PresetFilterState{}, processor);
    ASSERT_FALSE(list.indices.empty());
    processor.loadPreset(list.indices.back());

    openOverlay();
    const int card = loadedCard();
    ASSERT_GE(card, 0);
    EXPECT_EQ(overlayProbe->selectedCard(), card);
    EXPECT_GT(overlayProbe->scrollOffset(), 0);
    EXPECT_TRUE(cardLiesInTheGrid(card)) << overlayProbe->cardBounds(card).toString();

    // Opened again on a preset of the first row: back at the top.
    clickPresetName();
    ASSERT_TRUE(tq::test::pumpMessagesUntil([&] { return !overlay().isVisible(); }, patience));
    processor.loadPreset(list.indices.front());
    openOverlay();
    EXPECT_EQ(overlayProbe->selectedCard(), loadedCard());
    EXPECT_EQ(overlayProbe->scrollOffset(), 0);
    EXPECT_TRUE(cardLiesInTheGrid(loadedCard()));
}

TEST_F(PresetOverlayInWindow, WithNoPresetLoadedItOpensAtTheTopAndReturnInTheSearchLoadsAPreset)
{
    ASSERT_TRUE(processor.saveUserPreset("Quokka Pad", "Pad"));
    // The host restores a sound that is no preset, and the user randomizes it.
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int)state.getSize());
    xml->setAttribute("_presetIndex", -1);
    juce::AudioProcessor::copyXmlToBinary(*xml, state);
    processor.setStateInformation(state.getData(), (int)state.getSize());
    PresetBrowserProbe bar(probe->presetBar());
    host.click(host.centreOf(bar.random()));
    tq::test::pumpMessages(100);
    ASSERT_EQ(bar.displayText(), "Random");
    ASSERT_EQ(processor.presetIndex.load(), -1);

    openOverlay();
    const auto& cards = overlayProbe->cards();
    ASSERT_TRUE(std::any_of(cards.begin(), cards.end(), [](const PresetCard& c) { return c.isHeader; }))
        << "the user presets' header is among the cards";
    EXPECT_EQ(overlayProbe->selectedCard(), -1);
    EXPECT_EQ(overlayProbe->scrollOffset(), 0);

    // A search that finds user presets only: the header is the first card.
    clickInOverlay(overlayProbe->searchToggle().getCentre());
    auto* field = overlayProbe->searchField();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(tq::test::pumpMessagesUntil([&] { return field->hasKeyboardFocus(false); }, patience));
    for (const auto character : juce::String("quokka"))
        host.peer().handleKeyPress(juce::KeyPress(character, {}, character));
    tq::test::pumpMessages(100);
    ASSERT_EQ(overlayProbe->cardNames(processor), juce::StringArray{ "Quokka Pad" });
    ASSERT_TRUE(overlayProbe->cards().front().isHeader);
    EXPECT_EQ(overlayProbe->selectedCard(), -1);

    press(juce::KeyPress::returnKey);
    ASSERT_TRUE(tq::test::pumpMessagesUntil([&] { return !overlay().isVisible(); }, patience));
    ASSERT_GE(processor.presetIndex.load(), 0) << "Return loads the preset found";
    EXPECT_EQ(processor.presets[(size_t)processor.presetIndex.load()].name, "Quokka Pad");
}

TEST_F(PresetOverlayInWindow, KeysLeaveThePackFilterAlone)
{
    openOverlay();
    const auto packs = overlayProbe->packBox().getNumItems();
    ASSERT_GT(packs, 1) << "a second pack to switch to";
    const auto shown = overlayProbe->cardNames(processor);

    clickInOverlay(overlayProbe->body(1)); // the click that would hand a focusable box the keys
    const int loaded = processor.presetIndex;

    for (const int key : { juce::KeyPress::downKey, juce::KeyPress::rightKey, juce::KeyPress::returnKey })
        press(key);
    tq::test::pumpMessages(100); // a combo box opens its list a message later

    EXPECT_EQ(overlayProbe->packBox().getText(), "All");
    EXPECT_EQ(overlayProbe->cardNames(processor), shown);
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()) << "the pack list opened";
    EXPECT_EQ(processor.presetIndex, loaded);
    EXPECT_EQ(host.control.keys.size(), 3) << "the host keeps the keys no field of the overlay takes";
}

TEST_F(PresetOverlayInWindow, TheSearchFieldsKeysMoveLoadHideAndClose)
{
    openOverlay();
    clickInOverlay(overlayProbe->searchToggle().getCentre());
    auto* field = overlayProbe->searchField();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(tq::test::pumpMessagesUntil([&] { return field->hasKeyboardFocus(false); }, patience));

    // A click on a card loads it and leaves the keys with the field.
    clickInOverlay(overlayProbe->body(1));
    ASSERT_EQ(loadedCard(), 1);
    EXPECT_TRUE(field->hasKeyboardFocus(false));

    press(juce::KeyPress::downKey);
    EXPECT_EQ(loadedCard(), 1 + 4); // the card below
    EXPECT_EQ(overlayProbe->selectedCard(), 1 + 4);
    press(juce::KeyPress::upKey);
    EXPECT_EQ(loadedCard(), 1);

    // Escape in an empty field hides the search row; the overlay stays.
    press(juce::KeyPress::escapeKey);
    ASSERT_TRUE(tq::test::pumpMessagesUntil([&] { return !field->isVisible(); }, patience));
    EXPECT_TRUE(overlay().isVisible());

    // Return in the field keeps the selected preset and closes the overlay.
    clickInOverlay(overlayProbe->searchToggle().getCentre());
    ASSERT_TRUE(tq::test::pumpMessagesUntil([&] { return field->hasKeyboardFocus(false); }, patience));
    press(juce::KeyPress::downKey);
    const int chosen = processor.presetIndex;
    press(juce::KeyPress::returnKey);
    ASSERT_TRUE(tq::test::pumpMessagesUntil([&] { return !overlay().isVisible(); }, patience));
    EXPECT_EQ(processor.presetIndex, chosen);
    EXPECT_EQ(overlayProbe->packBox().getText(), "All");
    EXPECT_TRUE(host.control.keys.isEmpty());
}
} // namespace
