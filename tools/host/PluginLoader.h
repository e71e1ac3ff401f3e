#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tq::host
{

// One plug-in instance together with the description the host read from its
// bundle (name, vendor, version and category come from there).
struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// Loads the first plug-in class of a .vst3 bundle and creates an instance for
// the given sample rate and block size. Must run on the message thread.
juce::Result loadVST3Plugin(const juce::File& bundle, double sampleRate, int blockSize, LoadedPlugin& loaded);

} // namespace tq::host
