#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "support/BenchmarkPatches.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Renders of every factory preset and of the render benchmarks' voice patches
// at blocks of 1, 37 and 512 samples. When
// TARQUELL_REFERENCE_RENDERS names a folder, a render missing from it is
// written there and one present is compared with it: rendering once with the
// engine as it was and again after a change proves that the change kept the
// output. Every processor draws its oscillators' seeds from a sequence of its
// own, so the renders do not depend on what the process made before.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSizes[] = { 1, 37, 512 };
constexpr int chord[] = { 48, 55, 60, 64, 67 };
constexpr double holdSeconds = 0.2;
constexpr double renderSeconds = 0.3;
constexpr int silenceBlock = 512; // longer than the 5 ms fade of a reset

// Error energy at most this far below the signal's.
constexpr double boundDecibels = -100.0;

struct Render
{
    std::vector<float> samples; // left, then right
};

Render render(TarquellProcessor& processor, int blockSize)
{
    // Whatever the last render left still sounding is silenced (its block's
    // MIDI is dropped), so that no note of this render takes over a voice
    // that still sounds; then the same LFO phases, voice states and clean
    // effects for every render.
    {
        processor.prepareToPlay(sampleRate, silenceBlock);
        juce::AudioBuffer<float> silence(2, silenceBlock);
        juce::MidiBuffer none;
        processor.resetRequested.store(true);
        processor.processBlock(silence, none);
    }
    processor.prepareToPlay(sampleRate, blockSize);

    const int length = (int)(renderSeconds * sampleRate);
    const int release = (int)(holdSeconds * sampleRate);
    Render out;
    out.samples.assign((size_t)length * 2, 0.0f);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min(blockSize, length - start);
        midi.clear();
        for (int note : chord)
        {
            if (start == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), 0);
            if (release >= start && release < start + n)
                midi.addEvent(juce::MidiMessage::noteOff(1, note), release - start);
        }
        buffer.setSize(2, n, false, false, true);
        processor.processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            std::copy(buffer.getReadPointer(ch), buffer.getReadPointer(ch) + n,
                      out.samples.begin() + (ptrdiff_t)ch * length + start);
    }
    return out;
}

// The error's energy relative to the reference's, in dB; a silent reference
// asks for a silent render.
double errorDecibels(const std::vector<float>& reference, const std::vector<float>& actual)
{
    double signal = 0.0, error = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        signal += (double)reference[i] * reference[i];
        const double d = (double)actual[i] - reference[i];
        error += d * d;
    }
    if (error == 0.0)
        return -400.0;
    return 10.0 * std::log10(error / std::max(signal, 1e-30));
}
// Renders the processor's sound at every block size and compares each render
// with its stored reference, or stores it where there is none.
void compareWithReferences(TarquellProcessor& processor, const juce::File& folder, const juce::String& name)
{
    for (int blockSize : blockSizes)
    {
        SCOPED_TRACE(blockSize);
        const Render actual = render(processor, blockSize);
        for (float s : actual.samples)
            ASSERT_TRUE(std::isfinite(s));

        const auto file = folder.getChildFile(name + "-" + juce::String(blockSize) + ".f32");
        const size_t bytes = actual.samples.size() * sizeof(float);
        if (!file.existsAsFile())
        {
            ASSERT_TRUE(file.replaceWithData(actual.samples.data(), bytes));
            continue;
        }

        juce::MemoryBlock stored;
        ASSERT_TRUE(file.loadFileAsData(stored));
        ASSERT_EQ(stored.getSize(), bytes);
        std::vector<float> reference(actual.samples.size());
        std::memcpy(reference.data(), stored.getData(), bytes);
        EXPECT_LE(errorDecibels(reference, actual.samples), boundDecibels);
    }
}
} // namespace

TEST(FactoryRenders, MatchTheStoredReferenceRenders)
{
    const char* folderName = std::getenv("TARQUELL_REFERENCE_RENDERS");
    if (folderName == nullptr || *folderName == 0)
        GTEST_SKIP() << "TARQUELL_REFERENCE_RENDERS names no folder";
    const juce::File folder(folderName);
    ASSERT_TRUE(folder.createDirectory());

    const TarquellProcessor lister;
    for (size_t index = 0; index < lister.presets.size(); ++index)
    {
        const auto& entry = lister.presets[index];
        if (!entry.isFactory)
            continue;
        SCOPED_TRACE(entry.name);
        TarquellProcessor processor;
        processor.loadPreset((int)index);
        compareWithReferences(processor, folder, entry.resourceName);
    }

    const std::pair<tq::test::Patch, const char*> patches[] = {
        { tq::test::Patch::Default, "benchmark-default" },
        { tq::test::Patch::Heavy, "benchmark-heavy" },
        { tq::test::Patch::FullChain, "benchmark-full-chain" }
    };
    for (const auto& [patch, name] : patches)
    {
        SCOPED_TRACE(name);
        TarquellProcessor processor;
        tq::test::applyPatch(processor, patch);
        compareWithReferences(processor, folder, name);
    }
}
