#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace tq::host
{

// Which runs a stress sweep makes. Every run prepares the plug-in afresh and
// plays a short, seeded storm of notes and controllers while every
// automatable parameter jumps to a random value every 32 samples.
struct StressPlan
{
    std::vector<double> sampleRates{ 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    std::vector<int> blockSizes{ 1, 7, 32, 64, 512, 1024, 4096 };

    // Audio per run, stretched to at least minBlocksPerRun blocks (a run of
    // changing or oversized blocks plays at least minBlocksPerMixedRun).
    double secondsPerRun = 0.2;
    int minBlocksPerRun = 8;
    int minBlocksPerMixedRun = 200;

    // Per sample rate, a run whose block size changes from block to block.
    bool varyingBlocks = true;

    // Per sample rate, a run with blocks up to eight times the prepared size.
    // A VST3 host promises never to exceed the size it prepared with (JUCE's
    // client overruns its own buffers otherwise), so this is for hosts that
    // call the processor directly.
    bool oversizedBlocks = false;

    // Output channels to process; 0 means the plug-in's own channel count.
    int numChannels = 0;
};

enum class BlockPattern
{
    fixed,
    varying,
    oversized
};

// "fixed", "varying" or "oversized".
const char* blockPatternName(BlockPattern pattern);

// What one run saw in the output.
struct StressRun
{
    double sampleRate = 0.0;
    int preparedBlockSize = 0;
    BlockPattern pattern = BlockPattern::fixed;
    int numChannels = 0;
    juce::int64 numBlocks = 0, numSamples = 0;
    juce::int64 nonFinite = 0; // NaN or infinite samples
    juce::int64 denormals = 0; // non-zero samples below FLT_MIN in magnitude
    float peak = 0.0f;         // largest finite magnitude
};

struct StressSummary
{
    juce::uint32 seed = 0;
    int automatedParameters = 0;
    std::vector<StressRun> runs;
    double wallSeconds = 0.0;
};

// Plays every run of the plan through the plug-in on the calling thread (the
// message thread for a hosted plug-in) and counts what comes out. The same
// seed gives the same MIDI and automation.
StressSummary runStressSweep(juce::AudioProcessor& plugin, const StressPlan& plan, juce::uint32 seed);

// The summary as JSON: the seed, the automated parameter count, one object per
// run and the totals over all runs.
juce::var stressSummaryAsJson(const StressSummary& summary);

} // namespace tq::host
