// The preset overlay's keyboard: its own keys, and the search row whose field
// takes them while it holds the focus (the arrows going on to the grid).

#include "core/processor/PluginProcessor.h"
#include "editor/presets/PresetOverlay.h"

// Up and Down are offered to onVerticalKey before the text editor can spend them on its caret, and
// its answer is passed on as the result. The test is on the key code, so an arrow held with a
// modifier goes the same way. Other keys, and the arrows while no callback is set, edit the text
// as usual.
bool PresetOverlay::SearchField::keyPressed(const juce::KeyPress& key)
{
    if ((key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::downKey)) && onVerticalKey)
        return onVerticalKey(key);
    return juce::TextEditor::keyPressed(key);
}

bool PresetOverlay::keyPressed(const juce::KeyPress& key)
{
    // An open share dialog swallows every key that gets here, so the cards behind it cannot change
    // the loaded sound; Escape alone has an effect.
    if (shareDialogOpen)
    {
        if (key.isKeyCode(juce::KeyPress::escapeKey))
            closeShareDialog();
        return true;
    }

    const int n = (int)cards.size();
    if (n == 0)
        return false;
    const int s = selectedCard;
    // With nothing selected s is negative and c stands in as card 0, so Right then loads card 1.
    // Targets are clamped to the list: with 10 cards in 4 columns, Down from card 8 gives min(12,
    // 9) = 9, and Up from card 2 gives max(-2, 0) = 0.
    const int c = juce::jmax(s, 0);

    if (key.isKeyCode(juce::KeyPress::rightKey))
        loadCard(juce::jmin(c + 1, n - 1));
    else if (key.isKeyCode(juce::KeyPress::leftKey))
        loadCard(s < 1 ? 0 : s - 1);
    else if (key.isKeyCode(juce::KeyPress::downKey))
        loadCard(juce::jmin(c + columns, n - 1));
    else if (key.isKeyCode(juce::KeyPress::upKey))
        loadCard(juce::jmax(c - columns, 0));
    else if (key.isKeyCode(juce::KeyPress::returnKey))
        closeWithCard(s);
    else if (key.isKeyCode(juce::KeyPress::escapeKey))
    {
        // The audition ends before the opening preset is loaded back, and the owner hears of the
        // cancel last, when the sound is already restored. A negative presetIndexAtOpen, or a
        // preset that findIn no longer finds, leaves the current sound in place.
        stopAudition();
        // The preset loaded at opening, wherever a rescan since has put it.
        if (presetIndexAtOpen >= 0)
            if (const int index = presetAtOpen.findIn(processor.presets, presetIndexAtOpen); index >= 0)
                processor.loadPreset(index);
        if (onCancel)
            onCancel();
    }
    else
        return false;
    return true;
}

void PresetOverlay::setSearchRowVisible(bool show, bool focus)
{
    // A call that changes nothing must leave early: the tail below would reset the scroll position
    // and withdraw a pending delete question.
    if (show == searchRowVisible)
        return;
    searchRowVisible = show;

    if (show)
    {
        if (searchField == nullptr)
        {
            searchField = std::make_unique<SearchField>();
            styleOverlayField(*searchField, "Search presets...");
            searchField->onTextChange = [this]
            {
                // The filter has to hold the new text before layoutCards runs. Card numbers from
                // the old layout mean nothing in the new one, so the pending delete is dropped and
                // the selection is looked up again.
                filter->searchText = searchField->getText();
                scrollOffset = 0;
                pendingDeleteCard = -1;
                layoutCards();
                selectCurrentCard();
                repaint();
            };
            searchField->onReturnKey = [this]
            {
                const int s = selectedCard >= 0 ? selectedCard : firstPresetCard();
                if (s >= 0)
                    closeWithCard(s);
            };
            searchField->onEscapeKey = [this]
            {
                // Escape works in two steps: the first press empties the field, with a
                // notification so that onTextChange filters again, and a press on an empty field
                // closes the row.
                if (searchField->isEmpty())
                    setSearchRowVisible(false, true);
                else
                    searchField->setText({}, juce::sendNotification);
            };
            searchField->onVerticalKey = [this](const juce::KeyPress& key) { return handleVerticalKey(key); };
            addChildComponent(*searchField);
        }
        searchField->setText(filter->searchText, juce::dontSendNotification);
        searchField->setVisible(!shareDialogOpen);
        resized();
        if (focus && !shareDialogOpen)
            searchField->grabKeyboardFocus();
    }
    else
    {
        filter->searchText.clear();
        if (searchField != nullptr)
        {
            if (searchField->hasKeyboardFocus(true))
                searchField->giveAwayKeyboardFocus();
            searchField->setText({}, juce::dontSendNotification);
            searchField->setVisible(false);
        }
        resized();
    }

    scrollOffset = 0;
    pendingDeleteCard = -1;
    layoutCards();
    selectCurrentCard();
    repaint();
}

// Serves the arrows typed in the search field. It answers true on every path, even with no cards
// or nowhere to go, so that the text caret stays put. Unlike the overlay's own keys, Down without
// a selection starts at the first preset card, and Up without one does nothing.
bool PresetOverlay::handleVerticalKey(const juce::KeyPress& key)
{
    const int n = (int)cards.size();
    if (n == 0)
        return true;
    if (key.isKeyCode(juce::KeyPress::downKey))
    {
        if (selectedCard < 0)
        {
            if (const int first = firstPresetCard(); first >= 0)
                loadCard(first);
        }
        else
        {
            loadCard(juce::jmin(selectedCard + columns, n - 1));
        }
    }
    else if (selectedCard > 0)
    {
        loadCard(juce::jmax(selectedCard - columns, 0));
    }
    return true;
}
