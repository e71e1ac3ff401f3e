#pragma once

#include "editor/presets/PresetFilterState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TarquellProcessor;

// The preset browser page shown over the editor's content area. Its cards are
// not built yet: it draws nothing and never calls its hooks.
class PresetOverlay : public juce::Component
{
public:
    PresetOverlay(TarquellProcessor& processor, PresetFilterState* filter) {}

    std::function<void()> onClose;        // keep the chosen preset
    std::function<void()> onCancel;       // back to the preset loaded at opening
    std::function<void()> onPresetLoaded; // a preset was loaded or deleted here

    // Called each time the editor shows the overlay. Nothing to rebuild yet.
    void open() {}

    // Ends a sounding audition note. No auditions yet.
    void stopAudition() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetOverlay)
};
