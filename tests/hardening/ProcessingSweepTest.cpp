#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "host/StressSweep.h"
#include "support/TempDataRoot.h"

#ifdef TARQUELL_HOST_EXECUTABLE
#include "support/HostProcess.h"
#endif

#include <set>

// The processing sweep: every sample rate and block size a host may use,
// blocks that change size, note storms past the eight voices, sustain,
// all-notes-off and every automatable parameter jumping every 32 samples.
// The output must stay finite, free of denormals and below a sane peak.

namespace
{
// Eight voices at full velocity through drive, resonance and feedback can
// sum well above 1; anything near this bound is a runaway, not a loud patch.
constexpr float peakBound = 32.0f;

struct RunFacts
{
    juce::String label;
    juce::int64 numBlocks, nonFinite, denormals;
    double peak;
};

void expectClean(const RunFacts& run)
{
    SCOPED_TRACE(run.label.toStdString());
    EXPECT_GT(run.numBlocks, 0);
    EXPECT_EQ(run.nonFinite, 0);
    EXPECT_EQ(run.denormals, 0);
    EXPECT_LE(run.peak, peakBound);
    EXPECT_GT(run.peak, 0.0) << "the storm never sounded";
}

RunFacts factsOf(const tq::host::StressRun& run)
{
    return { juce::String(run.sampleRate) + " Hz, " + juce::String(run.numChannels) + " ch, " +
                 tq::host::blockPatternName(run.pattern) + " blocks around " +
                 juce::String(run.preparedBlockSize),
             run.numBlocks, run.nonFinite, run.denormals, run.peak };
}

// Directly against the processor: what a VST3 host may not do (blocks larger
// than prepared) and a mono output, which the bundle's stereo bus never gets.
TEST(ProcessingSweep, OversizedBlocksAndAMonoOutputStayFiniteAndBounded)
{
    const tq::test::ScopedTempDataRoot dataRoot;
    TarquellProcessor processor;

    tq::host::StressPlan oversized;
    oversized.sampleRates = { 22050.0, 192000.0 };
    oversized.blockSizes = {};
    oversized.varyingBlocks = false;
    oversized.oversizedBlocks = true;
    oversized.secondsPerRun = 0.5;

    tq::host::StressPlan mono;
    mono.sampleRates = { 44100.0 };
    mono.blockSizes = { 1, 64, 4096 };
    mono.numChannels = 1;

    for (const auto& plan : { oversized, mono })
    {
        const auto summary = tq::host::runStressSweep(processor, plan, 99);
        ASSERT_FALSE(summary.runs.empty());
        EXPECT_GT(summary.automatedParameters, 150);
        for (const auto& run : summary.runs)
            expectClean(factsOf(run));
    }
}

#ifdef TARQUELL_HOST_EXECUTABLE
TEST(BundleStressSweep, EveryRateAndBlockSizeStaysFiniteFreeOfDenormalsAndBounded)
{
    const tq::test::ScopedTempDataRoot dataRoot;
    const tq::test::ScopedEnvironmentVariable root("TARQUELL_DATA_ROOT", dataRoot.root().getFullPathName());
    const auto result =
        tq::test::runHost({ tq::test::builtBundle().getFullPathName(), "--stress", "20261217" },
                          tq::test::HostOutput::standardOnly, 300000);
    ASSERT_TRUE(result.started) << result.output;
    ASSERT_FALSE(result.timedOut) << "the sweep hung";
    ASSERT_EQ(result.exitCode, 0) << result.output;

    const auto summary = juce::JSON::parse(result.output);
    const auto* runs = summary["runs"].getArray();
    ASSERT_NE(runs, nullptr) << "no JSON summary (did the host crash?): " << result.output.substring(0, 500);

    // Five rates, each with seven fixed block sizes and one varying run.
    ASSERT_EQ(runs->size(), 5 * 8);
    std::set<std::pair<int, juce::String>> seen;
    for (const auto& run : *runs)
    {
        const auto pattern = run["blocks"].toString();
        seen.insert({ (int)run["sampleRate"], pattern + juce::String((int)run["preparedBlockSize"]) });
        expectClean({ juce::String((double)run["sampleRate"]) + " Hz, " + pattern + " blocks of " +
                          juce::String((int)run["preparedBlockSize"]),
                      (juce::int64)run["numBlocks"], (juce::int64)run["nonFinite"],
                      (juce::int64)run["denormals"], (double)run["peak"] });
    }
    EXPECT_EQ(seen.size(), 40u);
    EXPECT_GT((int)summary["automatedParameters"], 150);

    std::cout << "[          ] sweep through the bundle: " << (juce::int64)summary["totals"]["numBlocks"]
              << " blocks, " << (juce::int64)summary["totals"]["numSamples"] << " samples, peak "
              << (double)summary["totals"]["peak"] << ", " << (double)summary["wallSeconds"]
              << " s in the host" << std::endl;
}
#endif
} // namespace
