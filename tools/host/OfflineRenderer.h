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
    // 0 for 32-bit float samples, else 16 or 24 for integer samples.
    int integerBits = 0;
};

struct RenderSummary
{
    juce::int64 numSamples = 0;
    float peak = 0.0f;
    // Samples (counted per channel) beyond full scale, which an integer WAV
    // cannot hold; a float WAV keeps them.
    juce::int64 clippedSamples = 0;
};

// Plays the phrase through the plug-in block by block, not in real time, for
// the phrase's length plus the tail, and writes a stereo WAV (32-bit float,
// or 16-bit or 24-bit integer). The file appears only when it was written completely.
juce::Result renderToWav(juce::AudioPluginInstance& plugin, const MidiPhrase& phrase,
                         const RenderSettings& settings, const juce::File& outputFile,
                         RenderSummary& summary);

} // namespace tq::host
