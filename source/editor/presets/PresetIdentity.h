#pragma once

#include "core/presets/PresetEntry.h"

#include <juce_core/juce_core.h>

#include <vector>

// Which preset an entry is, whatever its position in the list: a rescan (a
// save, a sync, a host's program call) replaces the list, so an index taken
// earlier may name another preset or none. Factory presets are known by their
// embedded resource, user presets by their file.
struct PresetIdentity
{
    bool isFactory = false;
    juce::String key;

    static PresetIdentity of(const PresetEntry& entry)
    {
        return { entry.isFactory, entry.isFactory ? entry.resourceName : entry.fileBase };
    }

    bool isEmpty() const noexcept { return key.isEmpty(); }

    bool matches(const PresetEntry& entry) const
    {
        return !isEmpty() && entry.isFactory == isFactory &&
               (isFactory ? entry.resourceName : entry.fileBase) == key;
    }

    // The index of this preset in presets now, or -1 when it is gone. The
    // index it had is tried first.
    int findIn(const std::vector<PresetEntry>& presets, int formerIndex) const
    {
        if (juce::isPositiveAndBelow(formerIndex, (int)presets.size()) &&
            matches(presets[(size_t)formerIndex]))
            return formerIndex;
        for (size_t i = 0; i < presets.size(); ++i)
            if (matches(presets[i]))
                return (int)i;
        return -1;
    }
};
