#pragma once

#include "core/presets/PresetEntry.h"

#include <juce_core/juce_core.h>

#include <mutex>

// The eight categories the browser and the save dialog offer, in order.
juce::StringArray makePresetCategoryList();
const juce::StringArray& presetCategoryOrder();

// "Init" followed by the browser categories: the rank of a category in the list.
const juce::StringArray& presetSortOrder();

// Whether a sorts before b: by category rank (unknown categories last), then by
// name, case-sensitively in code-point order.
bool comparePresetEntries(const PresetEntry& a, const PresetEntry& b);

namespace tq
{

constexpr const char* presetFileExtension = ".prst";

// A file name for a preset name that every file system accepts: JUCE's legal
// file name without control characters or leading dots (a leading dot would
// hide the file from the preset scan), and "_" in front of a reserved device
// name. Empty when nothing usable is left.
juce::String makeLegalPresetFileName(const juce::String& name);

// The preset file for a file base inside folder, or an invalid File when the
// base could lead anywhere else: empty, a path separator, a drive colon, a
// control character, a leading dot ("..", hidden files), or a resolved path
// that is not inside folder.
juce::File presetFileInFolder(const juce::File& folder, const juce::String& fileBase);

// The user preset file that loading a file base reads, or what keeps it from
// being read. The loader refuses with the problem, and the preset list holds
// only file bases without one, so that every listed preset can load.
struct UserPresetFile
{
    enum class Problem
    {
        none,
        refusedName, // file is invalid; the reason says why
        missing,     // nothing at file: the reason is "file not found"
        brokenLink   // a link at file leads to no file (dangling, or a loop)
    };

    juce::File file;
    Problem problem = Problem::none;
    juce::String reason; // for log lines, empty when there is no problem
};
UserPresetFile findUserPresetFile(const juce::File& folder, const juce::String& fileBase);

// The visible names in folder that end in the preset extension, in any case,
// in the order the folder lists them. Names only: what each leads to is for
// findUserPresetFile to tell, so the folder is read without a look at every
// file.
juce::StringArray presetFileNamesIn(const juce::File& folder);

// The list entry of a factory preset, from its parsed XML and its resource.
PresetEntry makeFactoryPresetEntry(const juce::XmlElement& xml, const juce::String& identifier,
                                   const juce::String& fileName);

// The list entry of a user preset file: named after the file, with category,
// pack, uuid and author from its XML when it parses.
PresetEntry makeUserPresetEntry(const juce::File& file);

// Writes the XML into a hidden file next to the target and then moves it over
// the target, so a crash never leaves a half-written preset, and the hidden
// file never shows up in the preset list. False when it could not be written.
// A durable write waits until the file is on disk; a batch of writes may skip
// that and sync the folder's file system once at its end (syncFileSystemOf).
bool writePresetFile(const juce::XmlElement& xml, const juce::File& target, bool durable = true);
void syncFileSystemOf(const juce::File& folder);

// Held while a user preset file is read and rewritten or deleted as one step:
// saves and deletes on the message thread, and the cloud sync on its own
// thread, so neither overwrites what the other just wrote. Process-wide, as
// every instance shares the folder.
std::mutex& userPresetFilesLock();

// The name with control characters shown as "?", for log lines.
juce::String printablePresetName(const juce::String& name);

} // namespace tq
