#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "hardening/MutationCorpus.h"
#include "support/MessageLoop.h"
#include "support/ProcessorSnapshot.h"
#include "support/RandomState.h"
#include "support/TempDataRoot.h"

#include <array>
#include <cmath>
#include <functional>

// Ten thousand damaged host states and preset files (five thousand of each),
// made deterministically from a valid state and preset. None may crash or
// hang the plug-in, a load that fails must leave every parameter and table
// exactly as it was, and a load that succeeds must leave values that are
// finite, within range and that play finite audio.

namespace
{
constexpr int casesPerKind = 5000;
constexpr double slowCaseSeconds = 5.0;

struct KindTally
{
    int applied = 0, refused = 0;
};

class HostileInput : public ::testing::Test
{
protected:
    tq::test::ScopedTempDataRoot dataRoot;
    TarquellProcessor processor;
    juce::AudioBuffer<float> buffer{ 2, 256 };
    juce::MidiBuffer midi;

    void SetUp() override
    {
        juce::Random random(31337);
        tq::test::randomiseState(processor, random);
        processor.prepareToPlay(48000.0, 256);
    }

    // A block with a note in it, to hear what an applied state does.
    juce::String playsFinite()
    {
        midi.clear();
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
        processor.processBlock(buffer, midi);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (!std::isfinite(buffer.getSample(channel, i)))
                    return "non-finite output at sample " + juce::String(i);
        return {};
    }

    // Runs one load; returns a description of what went wrong, or nothing.
    juce::String check(const std::function<void()>& load, double& seconds, bool& applied)
    {
        const tq::test::ProcessorSnapshot before(processor);
        const int generation = processor.stateGeneration.load();

        const auto started = juce::Time::getMillisecondCounterHiRes();
        load();
        seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

        applied = processor.stateGeneration.load() != generation;
        if (!applied)
        {
            const tq::test::ProcessorSnapshot after(processor);
            return after == before ? juce::String()
                                   : "a refused load changed " + after.firstDifferenceFrom(before, processor);
        }

        if (const auto fault = tq::test::findInsaneValue(processor); fault.isNotEmpty())
            return "an applied load left " + fault;
        return playsFinite();
    }

    // Feeds every case of one kind, stopping at the first fault.
    void feed(const char* kind, const std::function<tq::test::MutationCorpus::Case(int)>& makeCase,
              const std::function<void(int, const juce::MemoryBlock&)>& load)
    {
        std::array<KindTally, tq::test::numMutations> tallies{};
        double slowest = 0.0;
        int slowestCase = -1;

        for (int i = 0; i < casesPerKind; ++i)
        {
            // A host's message loop runs between loads; it ends each load's quiet period.
            if (i % 500 == 0)
                tq::test::pumpMessages(1);

            const auto c = makeCase(i);
            double seconds = 0.0;
            bool applied = false;
            const auto fault = check([&] { load(i, c.bytes); }, seconds, applied);
            ASSERT_TRUE(fault.isEmpty())
                << kind << " case " << i << " (" << tq::test::mutationName(c.mutation) << "): " << fault;
            ASSERT_LT(seconds, slowCaseSeconds)
                << kind << " case " << i << " (" << tq::test::mutationName(c.mutation) << ") took " << seconds
                << " s";

            auto& tally = tallies[(size_t)c.mutation];
            ++(applied ? tally.applied : tally.refused);
            if (seconds > slowest)
            {
                slowest = seconds;
                slowestCase = i;
            }
        }

        std::cout << "[          ] " << kind << ": slowest case " << slowestCase << " took "
                  << juce::String(slowest * 1000.0, 1) << " ms; applied/refused by mutation:";
        for (int m = 0; m < tq::test::numMutations; ++m)
            std::cout << " " << tq::test::mutationName((tq::test::Mutation)m) << " "
                      << tallies[(size_t)m].applied << "/" << tallies[(size_t)m].refused << ";";
        std::cout << std::endl;
    }
};

TEST_F(HostileInput, FiveThousandDamagedStateBlobsNeverCrashHangOrHalfApply)
{
    const auto corpus = tq::test::makeCorpusFrom(processor, 20261217);
    feed(
        "state blobs", [&](int i) { return corpus.stateBlob(i); },
        [&](int, const juce::MemoryBlock& bytes)
        { processor.setStateInformation(bytes.getData(), (int)bytes.getSize()); });
}

// Half the presets arrive as user preset files, half as text the way the
// factory presets are applied.
TEST_F(HostileInput, FiveThousandDamagedPresetFilesNeverCrashHangOrHalfApply)
{
    const auto corpus = tq::test::makeCorpusFrom(processor, 20261218);
    const auto folder = TarquellProcessor::getUserPresetFolder();
    feed(
        "preset files", [&](int i) { return corpus.presetFile(i); },
        [&](int i, const juce::MemoryBlock& bytes)
        {
            if (i % 2 == 0)
            {
                ASSERT_TRUE(
                    folder.getChildFile("Damaged.prst").replaceWithData(bytes.getData(), bytes.getSize()));
                processor.loadUserPreset("Damaged");
            }
            else
            {
                processor.loadPresetFromXml(
                    juce::String::fromUTF8(static_cast<const char*>(bytes.getData()), (int)bytes.getSize()));
            }
        });
}

TEST(MutationCorpus, CasesAreReproducibleAndCycleThroughEveryMutation)
{
    const tq::test::ScopedTempDataRoot dataRoot;
    TarquellProcessor processor;
    const auto corpus = tq::test::makeCorpusFrom(processor, 5);
    const auto again = tq::test::makeCorpusFrom(processor, 5);
    const auto other = tq::test::makeCorpusFrom(processor, 6);

    int differ = 0;
    for (int i = 0; i < 2 * tq::test::numMutations; ++i)
    {
        EXPECT_EQ((int)corpus.stateBlob(i).mutation, i % tq::test::numMutations);
        EXPECT_TRUE(corpus.stateBlob(i).bytes == again.stateBlob(i).bytes) << i;
        EXPECT_TRUE(corpus.presetFile(i).bytes == again.presetFile(i).bytes) << i;
        differ += corpus.stateBlob(i).bytes == other.stateBlob(i).bytes ? 0 : 1;
    }
    EXPECT_GT(differ, tq::test::numMutations);

    // Written as a fuzzer's seed corpus: one file per case and kind.
    const auto folder = dataRoot.root().getChildFile("corpus");
    ASSERT_TRUE(corpus.writeTo(folder, 12));
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 24);
    juce::MemoryBlock written;
    ASSERT_TRUE(folder.getChildFile("state-00007.bin").loadFileAsData(written));
    EXPECT_TRUE(written == corpus.stateBlob(7).bytes);
}
} // namespace
