#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tq::host
{

// Loads every file of a folder as a state blob into the same instance, in
// file-name order, and writes what the plug-in saves right after each load to
// a file of the same name in another folder: one process for many round trips.
// Stops at the first file that cannot be read or written.
juce::Result resaveStateFolder(juce::AudioPluginInstance& plugin, const juce::File& from,
                               const juce::File& to, int& numResaved);

} // namespace tq::host
