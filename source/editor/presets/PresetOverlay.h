#pragma once

#include "editor/presets/PresetFilterState.h"
#include "editor/presets/PresetIdentity.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class TarquellProcessor;

// One laid-out cell of the preset grid: a preset, or the header above the
// user group. The preset's identity goes with its index, so a card still names
// the preset it shows after a rescan has moved it or taken it away.
struct PresetCard
{
    juce::Rectangle<int> bounds; // overlay coordinates, scroll offset applied
    int presetIndex = -1;        // into the processor's presets; -1 for the header
    bool isHeader = false;
    PresetIdentity identity;
};

// "All" and the eight preset categories: the overlay's category row.
const juce::StringArray& presetOverlayCategoryLabels();

// The preset browser page: presets as cards, four to a row, filtered by
// category, pack, favourites and an optional search, all kept in the editor's
// shared PresetFilterState. Choosing a card loads it and auditions it with a
// short middle C. Message thread only.
class PresetOverlay : public juce::Component, private juce::Timer
{
public:
    PresetOverlay(TarquellProcessor& processor, PresetFilterState* filter);
    ~PresetOverlay() override;

    std::function<void()> onClose;        // keep the chosen preset
    std::function<void()> onCancel;       // back to the preset loaded at opening
    std::function<void()> onPresetLoaded; // a preset was loaded or deleted here

    // Each time the editor shows the overlay: rescans the library and lays
    // the cards out afresh.
    void open();

    // Ends a sounding audition note.
    void stopAudition();

    static constexpr int auditionMs = 350;

    // The search text field, with the arrow keys going to the grid.
    class SearchField : public juce::TextEditor
    {
    public:
        std::function<bool(const juce::KeyPress&)> onVerticalKey;
        bool keyPressed(const juce::KeyPress& key) override;
    };

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

private:
    friend class PresetOverlayProbe; // tests read the cards and the search field

    void timerCallback() override;

    // The search and share fields share one look: flat, a 14-point mono
    // font, a dimmed placeholder, and the keyboard on click.
    static void styleOverlayField(juce::TextEditor& field, const juce::String& placeholder);

    void layoutCards();
    int cardAt(juce::Point<int> position) const;
    int firstPresetCard() const;
    void loadCard(int card);
    void scrollCardIntoView(int card);
    void selectCurrentCard();

    // Selects the loaded preset's card and scrolls it into view; without a
    // size there are no cards yet, and the first layout with one does it.
    void revealLoadedPreset();

    void setSearchRowVisible(bool show, bool focus);
    void filterChanged();
    bool handleVerticalKey(const juce::KeyPress& key);
    void closeWithCard(int card);
    void confirmDelete();
    int cardShowing(int presetIndex) const; // the card of a preset index, or -1

    // The preset a card shows, as the list holds it now: its index, or -1
    // when it is gone. A card found elsewhere or not at all has the cards laid
    // out again from the current list.
    int resolveCard(int card);

    // Painting (PresetOverlayPainting.cpp).
    void paintToggle(juce::Graphics& g, juce::Rectangle<int> square, bool on, bool heart) const;
    void paintHeaderCard(juce::Graphics& g, const PresetCard& card) const;
    void paintPresetCard(juce::Graphics& g, int cardIndex) const;
    void paintDeleteConfirmation(juce::Graphics& g, const PresetCard& card) const;

    // The share dialog (PresetShareDialog.cpp): sends a user preset to
    // another user of the preset service. While it is open it takes the
    // overlay's mouse and keys.
    void openShareDialog(int presetIndex);
    void closeShareDialog();
    void sendShare();
    void layoutShareDialog();
    void shareDialogMouseDown(juce::Point<int> position);
    void paintShareDialog(juce::Graphics& g) const;
    void paintShareButton(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text,
                          bool primary) const;

    TarquellProcessor& processor;
    PresetFilterState* filter;
    juce::OwnedArray<juce::TextButton> categoryButtons;
    juce::Rectangle<int> favouritesToggleBounds;
    juce::ComboBox packBox;
    std::vector<PresetCard> cards;
    int hoveredCard = -1;
    int selectedCard = -1;
    int scrollOffset = 0;
    int contentHeight = 0;
    int gridTop = 0;
    const int columns = 4;
    bool searchRowVisible = false;
    std::unique_ptr<SearchField> searchField;
    juce::Rectangle<int> searchToggleBounds;
    bool auditionSounding = false;
    juce::uint32 auditionStartedMs = 0;
    int presetIndexAtOpen = -1;
    bool revealPending = false;
    PresetIdentity presetAtOpen;
    int pendingDeleteCard = -1;
    PresetIdentity pendingDeletePreset;
    juce::Point<int> mousePosition{ -1, -1 };

    bool shareDialogOpen = false;
    juce::String shareUuid;
    juce::String shareName;
    juce::String shareStatus;
    bool shareSending = false;
    // Counts the dialog's openings: a result belongs to the opening that sent
    // it, and never closes a dialog opened since.
    int shareOpening = 0;
    std::unique_ptr<juce::TextEditor> shareUsernameField;
    juce::Rectangle<int> shareDialogBounds, shareFieldBounds, shareSendBounds, shareCancelBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetOverlay)
};
