/*
 * Lays out the filtered presets as a scrolling grid of cards and turns mouse input into loading,
 * auditioning, favouriting, deleting and closing. The filter controls write the shared filter
 * state, then filterChanged rebuilds the cards through PresetBrowser's list builder. Card bounds
 * already include the scroll offset, so a scroll needs a new layout too. A rescan can replace the
 * processor's list, so a clicked card passes through resolveCard before its preset is used, and
 * card numbers are looked up again afterwards. An audition note ends by the timer, by stopAudition
 * or when another card is loaded.
 */
#include "editor/presets/PresetOverlay.h"

#include "core/presets/PresetFiles.h"
#include "core/processor/PluginProcessor.h"
#include "editor/EditorFonts.h"
#include "editor/PanelDrawing.h"
#include "editor/ThemePalette.h"
#include "editor/presets/PresetBrowser.h"

namespace
{
constexpr int cardHeight = 48;
constexpr int rowStep = 56; // card height and the gap below it
constexpr int headerHeight = 6;
constexpr int headerStep = 14; // header and the gap below it
constexpr int cardGap = 8;
constexpr int wheelPixels = 200;
const juce::String all{ "All" };

juce::Rectangle<int> deleteMarkOf(const PresetCard& card)
{
    return { card.bounds.getX() + 4, card.bounds.getY() + 4, 16, 16 };
}

juce::Rectangle<int> favouriteMarkOf(const PresetCard& card)
{
    return { card.bounds.getRight() - 20, card.bounds.getBottom() - 18, 16, 16 };
}

// The lower left quarter of the card. Subtracting the halved height, not halving twice, lets the
// area reach the card's bottom edge when the height is odd.
juce::Rectangle<int> yesAreaOf(const PresetCard& card)
{
    const auto& b = card.bounds;
    return { b.getX(), b.getY() + b.getHeight() / 2, b.getWidth() / 2, b.getHeight() - b.getHeight() / 2 };
}
} // namespace

// Built once, on the first call, and returned by reference. It follows presetCategoryOrder, so the
// buttons stand in the order by which the factory presets are ranked.
const juce::StringArray& presetOverlayCategoryLabels()
{
    static const juce::StringArray labels = []
    {
        juce::StringArray list{ "All" };
        list.addArray(presetCategoryOrder());
        return list;
    }();
    return labels;
}

// The overlay borrows both the processor and the filter: the filter pointer must not be null and
// must outlive the overlay, since the control callbacks and the layout use it unchecked.
PresetOverlay::PresetOverlay(TarquellProcessor& p, PresetFilterState* f)
    : processor(p)
    , filter(f)
{
    setWantsKeyboardFocus(false);

    // The keys belong to the search field and the host: a focused pack box
    // would take the arrows and Return for its own list.
    packBox.setWantsKeyboardFocus(false);
    packBox.setMouseClickGrabsKeyboardFocus(false);
    packBox.onChange = [this]
    {
        filter->pack = packBox.getText();
        filterChanged();
    };
    addAndMakeVisible(packBox);

    for (const auto& label : presetOverlayCategoryLabels())
    {
        auto* button = categoryButtons.add(new juce::TextButton(label));
        button->setMouseClickGrabsKeyboardFocus(false);
        // The label is captured by value, so the button keeps its own copy after the loop has
        // ended.
        button->onClick = [this, label]
        {
            filter->category = label;
            filterChanged();
        };
        addAndMakeVisible(button);
    }
}

PresetOverlay::~PresetOverlay()
{
    // Ends the note and its timer first, then clears the callbacks that capture this, so that no
    // child control can call into a half-destroyed overlay.
    stopAudition();
    packBox.onChange = nullptr;
    for (auto* button : categoryButtons)
        button->onClick = nullptr;
    if (searchField != nullptr)
    {
        searchField->onTextChange = nullptr;
        searchField->onReturnKey = nullptr;
        searchField->onEscapeKey = nullptr;
        searchField->onVerticalKey = nullptr;
    }
    if (shareUsernameField != nullptr)
    {
        shareUsernameField->onReturnKey = nullptr;
        shareUsernameField->onEscapeKey = nullptr;
    }
}

// The offset is zeroed before the layout because the layout puts it into the card bounds. The
// selection is dropped because card numbers change with the filter.
void PresetOverlay::filterChanged()
{
    scrollOffset = 0;
    pendingDeleteCard = -1;
    layoutCards();
    selectedCard = -1;
    repaint();
}

// Rescans first, so that the pack list, the remembered preset and the cards all come from the same
// library state.
void PresetOverlay::open()
{
    processor.scanPresets();
    const auto packs = processor.getBrowserPacks();

    packBox.clear(juce::dontSendNotification);
    // Item ids start at 1 because a ComboBox reserves 0 for no selection.
    for (int i = 0; i < packs.size(); ++i)
        packBox.addItem(packs[i], i + 1);
    // A pack that has vanished since the last opening would filter out every preset, so the filter
    // falls back to "All".
    if (!packs.contains(filter->pack))
        filter->pack = all;
    // Set without notification, or onChange would run filterChanged in the middle of opening.
    packBox.setSelectedItemIndex(juce::jmax(0, packs.indexOf(filter->pack)), juce::dontSendNotification);

    // A search text kept from earlier still filters the list, so its row is shown again.
    const bool wanted = filter->searchText.isNotEmpty();
    if (searchRowVisible != wanted)
        setSearchRowVisible(wanted, false);
    if (searchField != nullptr && searchRowVisible)
        searchField->setText(filter->searchText, juce::dontSendNotification);

    scrollOffset = 0;
    pendingDeleteCard = -1;
    // The identity is kept beside the index because a later rescan can move the preset. An index
    // outside the list, such as -1, leaves the identity empty, which matches nothing.
    presetIndexAtOpen = processor.presetIndex;
    presetAtOpen = juce::isPositiveAndBelow(presetIndexAtOpen, (int)processor.presets.size())
                       ? PresetIdentity::of(processor.presets[(size_t)presetIndexAtOpen])
                       : PresetIdentity();

    layoutCards();
    revealLoadedPreset();
    repaint();
}

void PresetOverlay::revealLoadedPreset()
{
    // The editor opens the overlay before it gives it the page area: the
    // first layout with a size finishes the opening.
    revealPending = getWidth() == 0 || getHeight() == 0;
    if (revealPending)
        return;
    selectCurrentCard();
    if (selectedCard >= 0)
        scrollCardIntoView(selectedCard);
}

void PresetOverlay::styleOverlayField(juce::TextEditor& field, const juce::String& placeholder)
{
    field.setMouseClickGrabsKeyboardFocus(true);
    field.setTextToShowWhenEmpty(placeholder, themeColour(4).withAlpha(0.35f));
    field.setJustification(juce::Justification::centredLeft);
    styleFlatTextEditor(field);
    field.setFont(monoFont(14.0f));
    // In a TextEditor setFont affects text added later; this call covers the text already in the
    // field.
    field.applyFontToAllText(monoFont(14.0f));
}

// Does nothing when no note sounds, so callers may call it at any time without sending a stray
// note-off.
void PresetOverlay::stopAudition()
{
    if (!auditionSounding)
        return;
    processor.auditionNoteOff.store(true);
    auditionSounding = false;
    stopTimer();
}

void PresetOverlay::timerCallback()
{
    // JUCE's timer thread can fire early after the message thread was busy:
    // the note still lasts its full length.
    const auto elapsed = juce::Time::getMillisecondCounter() - auditionStartedMs;
    if (auditionSounding && elapsed < (juce::uint32)auditionMs)
    {
        startTimer(auditionMs - (int)elapsed);
        return;
    }
    if (auditionSounding)
    {
        processor.auditionNoteOff.store(true);
        auditionSounding = false;
    }
    stopTimer();
}

void PresetOverlay::resized()
{
    const auto bounds = getLocalBounds();
    auto area =
        juce::Rectangle<int>(bounds.getX() + 8, bounds.getY() + 4, juce::jmax(0, bounds.getWidth() - 16),
                             juce::jmax(0, bounds.getHeight() - 8));

    auto row = area.removeFromTop(26);
    packBox.setBounds(row.removeFromLeft(90));
    row.removeFromLeft(6);
    favouritesToggleBounds = row.removeFromRight(26);
    row.removeFromRight(4);
    searchToggleBounds = row.removeFromRight(26);
    row.removeFromRight(4);

    // Nine buttons with eight gaps of 4 pixels between them, hence 32. A row of 628 pixels gives
    // (628 - 32) / 9 = 66 for each button.
    const int buttonWidth = juce::jmax(0, (row.getWidth() - 32) / 9);
    for (int i = 0; i < categoryButtons.size(); ++i)
    {
        categoryButtons[i]->setBounds(row.removeFromLeft(buttonWidth));
        row.removeFromLeft(4);
    }

    if (searchRowVisible && searchField != nullptr)
        searchField->setBounds(area.getX(), bounds.getY() + 36, area.getWidth(), 24);

    layoutCards();
    if (revealPending)
        revealLoadedPreset();
    layoutShareDialog();
}

// Rebuilds every card from the current list, filter and scroll offset. Card numbers and references
// into cards taken before the call are stale after it. Without a size there are no cards.
void PresetOverlay::layoutCards()
{
    cards.clear();
    if (getWidth() == 0 || getHeight() == 0)
        return;

    const int x0 = 8;
    const int innerWidth = getWidth() < 17 ? 0 : getWidth() - 16;
    gridTop = searchRowVisible ? 70 : 36;
    // Four cards have three gaps. At a width of 800 the inner width is 784 and a card gets (784 -
    // 32 + 8) / 4 = 190 pixels.
    const int cardWidth = (innerWidth - cardGap * columns + cardGap) / columns;

    const auto& presets = processor.presets;
    const auto list = PresetBrowser::buildFilteredList(presets, *filter, processor);
    cards.reserve(list.indices.size() + 1);

    int y = gridTop - scrollOffset, x = x0, col = 0;
    for (size_t i = 0; i < list.indices.size(); ++i)
    {
        if ((int)i == list.userStart)
        {
            // Closes a partly filled factory row, so the header starts below it. After five
            // factory presets col is 1 and y moves down 56; after four, the loop has already moved
            // it.
            if (col > 0)
                y += rowStep;
            cards.push_back({ { x0, y, innerWidth, headerHeight }, -1, true, {} });
            y += headerStep;
            x = x0;
            col = 0;
        }
        const int index = list.indices[i];
        cards.push_back(
            { { x, y, cardWidth, cardHeight }, index, false, PresetIdentity::of(presets[(size_t)index]) });
        if (++col < columns)
        {
            x += cardWidth + cardGap;
        }
        else
        {
            col = 0;
            x = x0;
            y += rowStep;
        }
    }

    // Adding the offset back and taking off the grid's top gives a height that does not depend on
    // the scroll position.
    contentHeight = cards.empty() ? 0 : cards.back().bounds.getBottom() + scrollOffset - gridTop;

    // The confirmation stays on the card of the preset it asks about.
    if (pendingDeleteCard >= 0)
    {
        pendingDeleteCard = -1;
        for (size_t i = 0; i < cards.size(); ++i)
            if (!cards[i].isHeader && pendingDeletePreset.matches(presets[(size_t)cards[i].presetIndex]))
                pendingDeleteCard = (int)i;
    }
}

int PresetOverlay::cardAt(juce::Point<int> position) const
{
    for (size_t i = 0; i < cards.size(); ++i)
        if (!cards[i].isHeader && cards[i].bounds.contains(position))
            return (int)i;
    return -1;
}

int PresetOverlay::firstPresetCard() const
{
    for (size_t i = 0; i < cards.size(); ++i)
        if (!cards[i].isHeader)
            return (int)i;
    return -1;
}

void PresetOverlay::selectCurrentCard()
{
    // With no preset loaded nothing is selected: the header's index of -1
    // would otherwise match.
    selectedCard = cardShowing(processor.presetIndex);
}

// The identity is searched for before the layout, which clears the card that shown refers to. The
// returned value is a preset index; when it differs from the card's old one, callers must find the
// card number again with cardShowing.
int PresetOverlay::resolveCard(int card)
{
    if (!juce::isPositiveAndBelow(card, (int)cards.size()) || cards[(size_t)card].isHeader)
        return -1;
    const auto& shown = cards[(size_t)card];
    const int index = shown.identity.findIn(processor.presets, shown.presetIndex);
    if (index != shown.presetIndex)
    {
        // The list was replaced since the cards were laid out.
        pendingDeleteCard = -1;
        layoutCards();
        selectCurrentCard();
        repaint();
    }
    return index;
}

// Scrolls by the least amount needed. With the grid top at 36, a card at y = 10 lowers the offset
// by 26; in a height of 600, a bottom edge at 620 raises it by 20.
void PresetOverlay::scrollCardIntoView(int card)
{
    if (!juce::isPositiveAndBelow(card, (int)cards.size()))
        return;
    const auto& bounds = cards[(size_t)card].bounds;
    const int before = scrollOffset;
    if (bounds.getY() < gridTop)
        scrollOffset -= gridTop - bounds.getY();
    else if (bounds.getBottom() > getHeight())
        scrollOffset += bounds.getBottom() - getHeight();
    if (scrollOffset != before)
        layoutCards();
}

void PresetOverlay::loadCard(int card)
{
    if (!juce::isPositiveAndBelow(card, (int)cards.size()))
        return;

    int index = -1; // the header card loads nothing, as loadPreset ignores -1
    if (!cards[(size_t)card].isHeader)
    {
        const int former = cards[(size_t)card].presetIndex;
        index = resolveCard(card);
        if (index < 0)
            return; // the preset is gone; the cards show the list as it is now
        // The layout in resolveCard has renumbered the cards, so the old number may now belong to
        // another preset.
        if (index != former)
            card = cardShowing(index);
    }

    selectedCard = card;
    processor.loadPreset(index);
    if (onPresetLoaded)
        onPresetLoaded();

    // A note still sounding is released before the next one starts, and its timer is stopped so
    // that the new note gets its full length.
    if (auditionSounding)
    {
        processor.auditionNoteOff.store(true);
        stopTimer();
    }
    processor.auditionNoteOn.store(true);
    auditionSounding = true;
    auditionStartedMs = juce::Time::getMillisecondCounter();
    startTimer(auditionMs);

    scrollCardIntoView(card);
    repaint();
}

// Headers are skipped. The result is -1 when the filter hides the preset.
int PresetOverlay::cardShowing(int presetIndex) const
{
    for (size_t i = 0; i < cards.size(); ++i)
        if (!cards[i].isHeader && cards[i].presetIndex == presetIndex)
            return (int)i;
    return -1;
}

// A number outside the cards, such as -1, loads nothing and just closes.
void PresetOverlay::closeWithCard(int card)
{
    if (juce::isPositiveAndBelow(card, (int)cards.size()))
    {
        if (cards[(size_t)card].isHeader)
        {
            processor.loadPreset(-1);
        }
        else
        {
            const int index = resolveCard(card);
            if (index < 0)
                return; // gone: the overlay stays open on the list as it is now
            processor.loadPreset(index);
        }
    }
    stopAudition();
    if (onClose)
        onClose();
}

void PresetOverlay::confirmDelete()
{
    pendingDeleteCard = -1;
    // Copied before the member is cleared. Passing -1 to findIn skips the former index and
    // searches the whole list by identity.
    const auto target = pendingDeletePreset;
    pendingDeletePreset = {};
    const int index = target.findIn(processor.presets, -1);

    // Only the user preset the confirmation was shown for is deleted, and
    // never a factory preset.
    if (index >= 0 && !processor.presets[(size_t)index].isFactory)
        processor.deleteUserPreset(processor.presets[(size_t)index].fileBase);

    processor.scanPresets();
    layoutCards();
    selectCurrentCard();
    if (onPresetLoaded)
        onPresetLoaded();
    repaint();
}

void PresetOverlay::mouseMove(const juce::MouseEvent& e)
{
    mousePosition = e.getPosition();
    if (shareDialogOpen)
    {
        repaint(shareDialogBounds); // its buttons light up under the mouse
        return;
    }
    const int card = cardAt(mousePosition);
    // Entering or leaving a card changes how two cards look, so everything is repainted; a move
    // within one card repaints just that card.
    if (card != hoveredCard)
    {
        hoveredCard = card;
        repaint();
    }
    else if (card >= 0)
    {
        repaint(cards[(size_t)card].bounds); // its marks light up under the mouse
    }
}

// The order of tests matters: the share dialog takes every click, then come the right click, the
// toggles, a pending delete confirmation and last the cards.
void PresetOverlay::mouseDown(const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    if (shareDialogOpen)
    {
        shareDialogMouseDown(position);
        return;
    }

    // A right click on one of the user's own presets offers to send it.
    if (e.mods.isPopupMenu())
    {
        if (const int card = cardAt(position); card >= 0)
            if (const int index = resolveCard(card); index >= 0)
                if (const auto& entry = processor.presets[(size_t)index];
                    !entry.isFactory && entry.pack == "User")
                    openShareDialog(index);
        return;
    }

    if (favouritesToggleBounds.contains(position))
    {
        filter->favouritesOnly = !filter->favouritesOnly;
        filterChanged();
        return;
    }
    if (searchToggleBounds.contains(position))
    {
        setSearchRowVisible(!searchRowVisible, true);
        return;
    }

    // A click on the asking card either confirms or cancels and goes no further. A click elsewhere
    // cancels and then still acts on the card under it.
    if (juce::isPositiveAndBelow(pendingDeleteCard, (int)cards.size()))
    {
        const int pending = pendingDeleteCard;
        if (cards[(size_t)pending].bounds.contains(position))
        {
            if (yesAreaOf(cards[(size_t)pending]).contains(position))
            {
                confirmDelete();
            }
            else
            {
                pendingDeleteCard = -1;
                repaint();
            }
            return;
        }
        pendingDeleteCard = -1;
        repaint();
    }

    const int card = cardAt(position);
    if (card < 0)
        return;
    // The click acts on the preset the card showed, wherever the list holds
    // it now; the marks are those of the card as it was drawn.
    const auto shown = cards[(size_t)card];
    const int index = resolveCard(card);
    if (index < 0)
        return;

    const auto& entry = processor.presets[(size_t)index];
    if (!entry.isFactory && deleteMarkOf(shown).contains(position))
    {
        pendingDeletePreset = shown.identity;
        pendingDeleteCard = cardShowing(index);
        repaint();
        return;
    }
    if (favouriteMarkOf(shown).contains(position))
    {
        processor.toggleFavorite(entry.name);
        // Removing the favourite mark can take the preset out of the filtered list, so the cards
        // are laid out again.
        if (filter->favouritesOnly)
            layoutCards();
        repaint();
        return;
    }
    loadCard(cardShowing(index));
}

void PresetOverlay::mouseUp(const juce::MouseEvent&) {}

void PresetOverlay::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (shareDialogOpen || cardAt(e.getPosition()) < 0)
        return;
    stopAudition();
    if (onClose)
        onClose();
}

void PresetOverlay::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (shareDialogOpen)
        return;
    const int s = scrollOffset - (int)(wheel.deltaY * (float)wheelPixels);
    // The content starts at gridTop. With 36, a content height of 1000 and a height of 600, the
    // limit is 436; content that fits gives 0. A deltaY of 0.25 moves the offset by 50 pixels.
    const int maxScroll = juce::jmax(0, gridTop + contentHeight - getHeight());
    scrollOffset = s < 0 ? 0 : juce::jmin(s, maxScroll);
    layoutCards();
    repaint();
}

// A hidden overlay gives up the keyboard, so its text fields do not go on taking keystrokes.
void PresetOverlay::visibilityChanged()
{
    if (!isVisible() && searchField != nullptr && searchField->hasKeyboardFocus(true))
        searchField->giveAwayKeyboardFocus();
    if (!isVisible() && shareUsernameField != nullptr && shareUsernameField->hasKeyboardFocus(true))
        shareUsernameField->giveAwayKeyboardFocus();
}
