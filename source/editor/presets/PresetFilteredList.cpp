// The one rule that filters and orders presets for the preset bar's stepping
// and the preset overlay's cards.

#include "core/presets/PresetFiles.h"
#include "core/processor/PluginProcessor.h"
#include "editor/presets/PresetBrowser.h"

#include <algorithm>

namespace
{
const juce::String all{ "All" };
const juce::String initCategory{ "Init" };

// Ignores case, so "bass" comes before "Lead". Names equal but for case compare false both ways,
// as std::sort requires, and their relative order is then unspecified.
bool nameBefore(const PresetEntry& a, const PresetEntry& b)
{
    return a.name.compareIgnoreCase(b.name) < 0;
}
} // namespace

// A category outside the order gets the order's size, one past its last index, so it sorts behind
// every known category.
int presetCategoryRank(const juce::String& category)
{
    const int index = presetCategoryOrder().indexOf(category);
    return index >= 0 ? index : presetCategoryOrder().size();
}

// Expects the search text already trimmed. Favourites are not tested here, because that needs the
// processor; buildFilteredList does it.
bool PresetBrowser::presetMatchesFilter(const PresetEntry& entry, const PresetFilterState& filter,
                                        const juce::String& trimmedSearch)
{
    // Factory "Init" presets are reached through the bar's "Init" button only.
    if (entry.isFactory && entry.category == initCategory)
        return false;
    if (filter.pack != all && entry.pack != filter.pack)
        return false;
    if (filter.category != all && entry.category != filter.category)
        return false;
    return trimmedSearch.isEmpty() || entry.name.containsIgnoreCase(trimmedSearch);
}

// Splits the matching indices into factory and user groups, sorts each and joins them. The result
// holds positions in presets, so it is valid only while that vector stays unchanged.
FilteredPresetList PresetBrowser::buildFilteredList(const std::vector<PresetEntry>& presets,
                                                    const PresetFilterState& filter,
                                                    TarquellProcessor& processor)
{
    const auto search = filter.searchText.trim();
    std::vector<int> factory, user;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& entry = presets[i];
        if (!presetMatchesFilter(entry, filter, search))
            continue;
        if (filter.favouritesOnly && !processor.isFavorite(entry.name))
            continue;
        (entry.isFactory ? factory : user).push_back((int)i);
    }

    const auto at = [&presets](int index) -> const PresetEntry& { return presets[(size_t)index]; };
    if (filter.category == all)
    {
        // The ranks are worked out once, not in every comparison.
        std::vector<int> rank(presets.size(), 0);
        for (const int index : factory)
            rank[(size_t)index] = presetCategoryRank(at(index).category);
        std::sort(factory.begin(), factory.end(),
                  [&](int a, int b)
                  {
                      if (rank[(size_t)a] != rank[(size_t)b])
                          return rank[(size_t)a] < rank[(size_t)b];
                      return nameBefore(at(a), at(b));
                  });
    }
    else
    {
        std::sort(factory.begin(), factory.end(), [&](int a, int b) { return nameBefore(at(a), at(b)); });
    }
    // User presets are sorted by name alone, whatever their category.
    std::sort(user.begin(), user.end(), [&](int a, int b) { return nameBefore(at(a), at(b)); });

    FilteredPresetList list;
    // Taken before factory is moved from below. With 3 factory and 2 user presets it is 3, and the
    // user presets fill positions 3 and 4.
    list.userStart = user.empty() ? -1 : (int)factory.size();
    list.indices = std::move(factory);
    list.indices.insert(list.indices.end(), user.begin(), user.end());
    return list;
}
