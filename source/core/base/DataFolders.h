#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// Where the plug-in keeps its per-user files. Tests and the headless host
// point the root somewhere harmless, either through setUserDataRoot or the
// TARQUELL_DATA_ROOT environment variable, so they never touch the real home.
struct DataFolders
{
    // The per-user application-data folder (or the injected replacement).
    static juce::File userDataRoot();

    // "Brisnook/Tarquell" inside the root: theme, favourites, presets, queues.
    static juce::File userDataFolder();

    // "Tarquell/logs" inside the root: the log and crash reports.
    static juce::File logFolder();

    // Replaces the root for this process; an empty File restores the default.
    static void setUserDataRoot(const juce::File& root);
};

} // namespace tq
