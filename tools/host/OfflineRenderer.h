#pragma once

#include "host/MidiSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tq::host
{

struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double tailSeconds = 0.0;
    bool floatSamples = false;
};

struct RenderSummary
{
    juce::int64 numSamples = 0;
    float peak = 0.0f;
};

// Plays the phrase through the plug-in block by block, not in real time, for
// the phrase's length plus the tail, and writes a stereo WAV (24-bit or
// 32-bit float). The file appears only when it was written completely.
juce::Result renderToWav(juce::AudioPluginInstance& plugin, const MidiPhrase& phrase,
                         const RenderSettings& settings, const juce::File& outputFile,
                         RenderSummary& summary);

} // namespace tq::host
