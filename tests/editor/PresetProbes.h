#pragma once

#include "editor/EditorTestSupport.h"
#include "editor/presets/MutateControl.h"
#include "editor/presets/PresetBrowser.h"
#include "editor/presets/PresetOverlay.h"
#include "editor/presets/SaveOverlay.h"
#include "support/MessageLoop.h"

#include <vector>

// Reads and drives the preset views for tests; each view names its probe a
// friend.
class PresetOverlayProbe
{
public:
    explicit PresetOverlayProbe(PresetOverlay& o)
        : overlay(o)
    {
    }

    const std::vector<PresetCard>& cards() const { return overlay.cards; }
    int selectedCard() const { return overlay.selectedCard; }
    int pendingDeleteCard() const { return overlay.pendingDeleteCard; }
    bool auditionSounding() const { return overlay.auditionSounding; }
    int scrollOffset() const { return overlay.scrollOffset; }
    int gridTop() const { return overlay.gridTop; }
    PresetOverlay::SearchField* searchField() const { return overlay.searchField.get(); }
    juce::Rectangle<int> favouritesToggle() const { return overlay.favouritesToggleBounds; }
    juce::Rectangle<int> searchToggle() const { return overlay.searchToggleBounds; }
    juce::ComboBox& packBox() { return overlay.packBox; }
    juce::TextButton& categoryButton(int i) { return *overlay.categoryButtons[i]; }

    // The names the preset cards show, in order (the header left out).
    juce::StringArray cardNames(const TarquellProcessor& processor) const
    {
        juce::StringArray names;
        for (const auto& card : overlay.cards)
            if (!card.isHeader)
                names.add(processor.presets[(size_t)card.presetIndex].name);
        return names;
    }

    // The card showing a preset of that name, or -1.
    int cardNamed(const TarquellProcessor& processor, const juce::String& name) const
    {
        for (size_t i = 0; i < overlay.cards.size(); ++i)
            if (!overlay.cards[i].isHeader &&
                processor.presets[(size_t)overlay.cards[i].presetIndex].name == name)
                return (int)i;
        return -1;
    }

    juce::Rectangle<int> cardBounds(int card) const { return overlay.cards[(size_t)card].bounds; }

    // Points of a card: its body, its delete and favourite marks, and the
    // halves of the delete confirmation.
    juce::Point<int> body(int card) const { return cardBounds(card).getCentre().translated(0, -8); }
    juce::Point<int> deleteMark(int card) const { return cardBounds(card).getTopLeft().translated(12, 12); }
    juce::Point<int> favouriteMark(int card) const
    {
        return cardBounds(card).getBottomRight().translated(-12, -10);
    }
    juce::Point<int> yes(int card) const
    {
        const auto b = cardBounds(card);
        return { b.getX() + b.getWidth() / 4, b.getY() + b.getHeight() * 3 / 4 };
    }
    juce::Point<int> no(int card) const
    {
        const auto b = cardBounds(card);
        return { b.getX() + b.getWidth() * 3 / 4, b.getY() + b.getHeight() * 3 / 4 };
    }

    void click(juce::Point<int> at)
    {
        overlay.mouseDown(tq::test::mouseEventAt(overlay, at.toFloat()));
        overlay.mouseUp(tq::test::mouseEventAt(overlay, at.toFloat()));
    }

    void rightClick(juce::Point<int> at)
    {
        const auto mods = juce::ModifierKeys::rightButtonModifier;
        overlay.mouseDown(tq::test::mouseEventAt(overlay, at.toFloat(), mods));
        overlay.mouseUp(tq::test::mouseEventAt(overlay, at.toFloat(), mods));
    }

    // The share dialog.
    bool shareDialogOpen() const { return overlay.shareDialogOpen; }
    bool shareSending() const { return overlay.shareSending; }
    const juce::String& shareStatus() const { return overlay.shareStatus; }
    const juce::String& shareName() const { return overlay.shareName; }
    juce::TextEditor* usernameField() const { return overlay.shareUsernameField.get(); }
    juce::Rectangle<int> shareSendButton() const { return overlay.shareSendBounds; }
    juce::Rectangle<int> shareCancelButton() const { return overlay.shareCancelBounds; }

    // Types a recipient and presses Return in the field, as the user would
    // (JUCE posts the field's Return to its hook).
    void sendTo(const juce::String& recipient)
    {
        overlay.shareUsernameField->setText(recipient, false);
        overlay.shareUsernameField->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        tq::test::pumpMessages(20);
    }

    void pressEscape() { overlay.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }

private:
    PresetOverlay& overlay;
};

class SaveOverlayProbe
{
public:
    explicit SaveOverlayProbe(SaveOverlay& d)
        : dialog(d)
    {
    }

    juce::TextEditor& nameField() { return dialog.nameField; }
    juce::TextButton& saveButton() { return dialog.saveButton; }
    juce::TextButton& cancelButton() { return dialog.cancelButton; }
    juce::TextButton& categoryButton(int i) { return *dialog.categoryButtons[i]; }
    bool overwritePending() const { return dialog.overwritePending; }
    const juce::String& selectedCategory() const { return dialog.selectedCategory; }
    juce::Colour nameColour() const { return dialog.nameField.findColour(juce::TextEditor::textColourId); }

    // Types a name as the user would: the field's change hook runs (JUCE
    // posts it, so the message loop runs briefly).
    void type(const juce::String& name)
    {
        dialog.nameField.setText(name, true);
        tq::test::pumpMessages(10);
    }

private:
    SaveOverlay& dialog;
};

class PresetBrowserProbe
{
public:
    explicit PresetBrowserProbe(PresetBrowser& b)
        : bar(b)
    {
    }

    juce::String displayText() const { return bar.display.getButtonText(); }
    juce::TextButton& display() { return bar.display; }
    juce::TextButton& init() { return bar.init; }
    juce::TextButton& random() { return bar.random; }
    juce::TextButton& save() { return bar.save; }
    MutateControl& mutate() { return bar.mutate; }

    // What the preset menu does with an item chosen from the list it showed.
    void chooseFromMenu(int itemId, const std::vector<PresetEntry>& shown)
    {
        bar.presetMenuItemChosen(itemId, shown);
    }

private:
    PresetBrowser& bar;
};
