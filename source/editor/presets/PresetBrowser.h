#pragma once

#include "core/presets/PresetEntry.h"
#include "editor/presets/MutateControl.h"
#include "editor/presets/PresetFilterState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class TarquellProcessor;

// The presets that pass the browser filter, in the order the bar steps
// through them and the overlay shows them: the factory group, then the user
// group.
struct FilteredPresetList
{
    std::vector<int> indices; // into the processor's preset list
    int userStart = -1;       // position of the first user preset, -1 when there is none
};

// The position of a category in the browser's category order, or 8 for a
// category outside it.
int presetCategoryRank(const juce::String& category);

// The preset bar at the top of the editor: the loaded sound's name with its
// modified marker, previous/next stepping, "Init", Mutate, "Random" and
// "Save". It generates, saves and switches pages through the editor's hooks
// only. Message thread only.
class PresetBrowser : public juce::Component
{
public:
    PresetBrowser(TarquellProcessor& processor, PresetFilterState* filter);
    ~PresetBrowser() override;

    std::function<void()> onRandom;
    std::function<void(float)> onMutate;
    std::function<void()> onBrowse;
    std::function<void()> onSave;
    std::function<void()> onPresetChanged;

    void resized() override;

    // Brings the shown name and modified marker up to date.
    void refresh();
    void updateDisplayText();

    // The width of a free slot left at the bar's right end, and that slot in
    // the parent's coordinates (empty when there is none).
    void setReservedWidth(int width);
    juce::Rectangle<int> getReservedBounds() const;

    // delta -1: the previous preset of the filtered list, +1: the next.
    void stepPreset(int delta);

    // All presets by category, for when no browser page is connected.
    void showPresetMenu();

    static FilteredPresetList buildFilteredList(const std::vector<PresetEntry>& presets,
                                                const PresetFilterState& filter,
                                                TarquellProcessor& processor);
    static bool presetMatchesFilter(const PresetEntry& entry, const PresetFilterState& filter,
                                    const juce::String& trimmedSearch);

private:
    friend class PresetBrowserProbe; // tests press the bar's buttons

    void loadInit();
    void markRandom();
    void loadAndReport(int index);
    void presetMenuItemChosen(int itemId, const std::vector<PresetEntry>& shown);

    TarquellProcessor& processor;
    PresetFilterState* filter;
    juce::TextButton display{ "presetDisplay" };
    juce::TextButton prev{ "<" }, next{ ">" }, init{ "Init" }, random{ "Random" };
    MutateControl mutate;
    juce::TextButton save{ "Save" };
    int reservedWidth = 0;
    juce::Rectangle<int> reservedBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBrowser)
};
