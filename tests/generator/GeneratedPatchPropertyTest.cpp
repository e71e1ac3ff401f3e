#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "generator/GeneratorTestSupport.h"
#include "generator/PatchGenerator.h"
#include "support/HeldNote.h"
#include "support/ProcessorSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

// A thousand Randomizes and a thousand Mutates at random amounts, one after
// another on one processor, as a user clicking through would: each patch must
// be sane, play a held low and high note audibly and finitely, and undo to
// exactly the patch before it. The runs come in chunks, so that each chunk is
// a test of its own and the sanitizer shards spread them.
//
// The notes render at a modest rate to keep the suite quick; the rate does not
// change what is checked. Set TARQUELL_PRINT_PEAKS to print every patch's peak.

namespace
{
using tq::test::ProcessorSnapshot;

constexpr double sampleRate = 11025.0;
constexpr int blockSize = 256;
constexpr double heldSeconds = 4.0;
constexpr int notes[] = { 48, 60 }; // C3 and C4
constexpr int chunks = 10;
constexpr int patchesPerChunk = 100;
// Below this a patch counts as silent: under the last bit of 16-bit audio.
constexpr float silentBelowDb = -96.0f;

enum class Kind
{
    randomize,
    mutate
};

struct Chunk
{
    Kind kind;
    int index;
};

std::string nameOf(const ::testing::TestParamInfo<Chunk>& info)
{
    return (info.param.kind == Kind::randomize ? "Randomize" : "Mutate") + std::to_string(info.param.index);
}

class GeneratedPatches : public ::testing::TestWithParam<Chunk>
{
};

TEST_P(GeneratedPatches, AreSaneAudibleFiniteAndUndoExactly)
{
    const auto chunk = GetParam();
    TarquellProcessor processor;
    processor.setPlayConfigDetails(0, 2, sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    PatchGenerator generator{ processor };

    // Mutates start from a random patch, as they would in use.
    const int seedBase = (chunk.kind == Kind::randomize ? 100000 : 200000) + chunk.index * patchesPerChunk;
    if (chunk.kind == Kind::mutate)
    {
        generator.setSeed(seedBase - 1);
        generator.randomize(0);
    }
    juce::Random amounts(seedBase);

    const bool printPeaks = std::getenv("TARQUELL_PRINT_PEAKS") != nullptr;
    std::vector<float> peaksDb;
    for (int i = 0; i < patchesPerChunk; ++i)
    {
        const int seed = seedBase + i;
        SCOPED_TRACE("seed " + std::to_string(seed));
        const ProcessorSnapshot before(processor);

        generator.setSeed(seed);
        if (chunk.kind == Kind::randomize)
            generator.randomize(0);
        else
            generator.mutate(0.001f + 0.999f * amounts.nextFloat(), 0);

        const auto fault = tq::test::findInsaneValue(processor);
        ASSERT_TRUE(fault.isEmpty()) << fault;
        const ProcessorSnapshot after(processor);

        float peak = 0.0f;
        for (const int note : notes)
        {
            const auto render = tq::test::renderHeldNote(processor, note, heldSeconds, sampleRate, blockSize);
            ASSERT_TRUE(render.finite) << "note " << note;
            EXPECT_GT(tq::test::toDecibels(render.peak), silentBelowDb) << "note " << note << " is silent";
            peak = std::max(peak, render.peak);
        }
        peaksDb.push_back(tq::test::toDecibels(peak));
        if (printPeaks)
            std::cout << "peak of seed " << seed << ": " << peaksDb.back() << " dBFS" << std::endl;

        processor.undoManager.undo();
        tq::test::rebuildDirtyWavetables(processor);
        const ProcessorSnapshot undone(processor);
        ASSERT_EQ(tq::test::undoMismatch(undone, before, processor), "") << "undo";

        processor.undoManager.redo();
        tq::test::rebuildDirtyWavetables(processor);
        const ProcessorSnapshot redone(processor);
        ASSERT_EQ(tq::test::undoMismatch(redone, after, processor), "") << "redo";
    }

    std::sort(peaksDb.begin(), peaksDb.end());
    const auto count = [&](auto predicate)
    { return std::count_if(peaksDb.begin(), peaksDb.end(), predicate); };
    std::cout << "peaks dBFS: min " << peaksDb.front() << ", median " << peaksDb[peaksDb.size() / 2]
              << ", max " << peaksDb.back() << "; clipping (>= 0) "
              << count([](float db) { return db >= 0.0f; }) << ", below -40 "
              << count([](float db) { return db < -40.0f; }) << " of " << peaksDb.size() << std::endl;
}

std::vector<Chunk> allChunks()
{
    std::vector<Chunk> all;
    for (const auto kind : { Kind::randomize, Kind::mutate })
        for (int i = 0; i < chunks; ++i)
            all.push_back({ kind, i });
    return all;
}

INSTANTIATE_TEST_SUITE_P(ThousandEach, GeneratedPatches, ::testing::ValuesIn(allChunks()), nameOf);

} // namespace
