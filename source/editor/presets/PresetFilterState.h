#pragma once

#include <juce_core/juce_core.h>

// The browser filter, one per editor, shared by the preset bar and the preset
// overlay so that both walk the same list.
struct PresetFilterState
{
    juce::String category{ "All" }; // "All" or one category name
    juce::String pack{ "All" };     // "All" or one pack name
    bool favouritesOnly = false;
    juce::String searchText; // the preset name must contain it
};
