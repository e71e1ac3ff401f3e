#pragma once

#include "editor/presets/PresetFilterState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TarquellProcessor;

// The preset bar at the top of the editor. Its buttons are not built yet: it
// takes its place in the top bar, draws nothing and never calls its hooks.
class PresetBrowser : public juce::Component
{
public:
    PresetBrowser(TarquellProcessor& processor, PresetFilterState* filter) {}

    std::function<void()> onRandom;
    std::function<void(float)> onMutate;
    std::function<void()> onBrowse;
    std::function<void()> onSave;
    std::function<void()> onPresetChanged;

    // Brings the shown name and modified marker up to date. Nothing shown yet.
    void refresh() {}

    // The width of a free slot at the bar's right end, and that slot in the
    // parent's coordinates. No slot is laid out yet: the bounds stay empty.
    void setReservedWidth(int width) {}
    juce::Rectangle<int> getReservedBounds() const { return {}; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBrowser)
};
