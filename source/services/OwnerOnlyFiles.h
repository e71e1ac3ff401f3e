#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// The per-user data folder, created when missing, readable by its owner only
// (0700): it holds the session token and the queues.
juce::File ownerOnlyDataFolder();

// Writes a whole small file through a temporary file that is readable by the
// owner only before any byte goes in, then replaces the target. False on
// failure; the previous file then stays as it was.
bool replaceOwnerOnlyFile(const juce::File& target, const void* data, size_t size);
bool replaceOwnerOnlyFile(const juce::File& target, const juce::String& text);

} // namespace tq
