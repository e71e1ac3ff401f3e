#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tq::host
{

// The state blob is what a DAW stores in its project for this plug-in: the
// bytes its VST3 component writes, not JUCE's host-side wrapper around them.
// A saved file can be loaded into a fresh instance of the same plug-in.
juce::Result saveStateBlob(juce::AudioPluginInstance& plugin, const juce::File& file);
juce::Result loadStateBlob(juce::AudioPluginInstance& plugin, const juce::File& file);

} // namespace tq::host
