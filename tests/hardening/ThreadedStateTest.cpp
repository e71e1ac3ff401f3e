#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "support/AudioThread.h"
#include "support/MessageLoop.h"
#include "support/ProcessorSnapshot.h"
#include "support/RandomState.h"
#include "support/TempDataRoot.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

// What hosts do from several threads at once: restore or save the state from
// a worker thread, change programs from their own thread, automate from
// several threads, all while the audio thread renders and the message thread
// rescans the presets and runs its timers. Suites are named for the thread
// sanitizer run (suites ending in Concurrency or starting with Threaded).

namespace
{
constexpr int numUserPresets = 40;
constexpr double automationSeconds = 0.5;
constexpr double giveUpSeconds = 60.0; // the message thread stops waiting for a stuck worker

// Runs body on the message thread (this one) with the message loop turning
// in between, for about the given time or until stop says so.
void onMessageThreadFor(
    double seconds, const std::function<void()>& body,
    const std::function<bool()>& stop = [] { return false; })
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end && !stop())
    {
        body();
        tq::test::pumpMessages(1);
    }
}

// The user moving a few parameters in the editor.
void turnRandomKnobs(TarquellProcessor& processor, juce::Random& random, int count)
{
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < count; ++i)
        parameters[random.nextInt(parameters.size())]->setValueNotifyingHost(random.nextFloat());
}

class ThreadedFixture : public ::testing::Test
{
protected:
    tq::test::ScopedTempDataRoot dataRoot;
    TarquellProcessor processor;
    std::vector<juce::MemoryBlock> states;

    void SetUp() override
    {
        // Random sounds as states, and as user presets for the list to rescan.
        TarquellProcessor source;
        juce::Random random(4711);
        for (int i = 0; i < numUserPresets; ++i)
        {
            tq::test::randomiseState(source, random);
            source.presetIndex = i; // as after the user picked a preset: restored when in the list
            source.saveUserPreset("Threaded " + juce::String(i), "Pad");
            states.emplace_back();
            source.getStateInformation(states.back());
        }
        processor.scanPresets();
        ASSERT_GT(processor.getNumPrograms(), numUserPresets);
    }

    std::atomic<bool> workerDone{ false };
    int statesApplied = 0; // read once the worker is joined

    // A host restoring the states one after another from a worker thread.
    std::thread restoreStatesOnAWorker(int count)
    {
        return std::thread(
            [this, count]
            {
                for (; statesApplied < count; ++statesApplied)
                {
                    const auto& blob = states[(size_t)statesApplied % states.size()];
                    processor.setStateInformation(blob.getData(), (int)blob.getSize());
                }
                workerDone = true;
            });
    }
};

using ThreadedState = ThreadedFixture;
using PresetRescanConcurrency = ThreadedFixture;

TEST_F(ThreadedState, StateSetFromAWorkerThreadWhileAudioRunsAndThePresetsRescan)
{
    tq::test::AudioThread audio(processor);
    auto worker = restoreStatesOnAWorker(60);

    int rescans = 0;
    onMessageThreadFor(
        giveUpSeconds,
        [&]
        {
            processor.scanPresets();
            ++rescans;
        },
        [&] { return workerDone.load(); });
    worker.join();
    audio.stop();

    EXPECT_TRUE(workerDone.load()) << "the worker did not finish its loads";
    EXPECT_GT(audio.blocks(), 0);
    EXPECT_EQ(audio.nonFinite(), 0);
    EXPECT_GT(rescans, 0);

    // Whatever ran alongside, the sound is the last state applied, as a fresh
    // instance gets it.
    TarquellProcessor reference;
    const auto& last = states[(size_t)(statesApplied - 1) % states.size()];
    reference.setStateInformation(last.getData(), (int)last.getSize());
    const tq::test::ProcessorSnapshot expected(reference), actual(processor);
    EXPECT_TRUE(actual == expected) << actual.firstDifferenceFrom(expected, processor);
}

// The user turns knobs while the host restores a project on a worker: the
// tree's timer flushes the knobs into the undo history on the message thread
// while each restore clears that history.
TEST_F(ThreadedState, StateSetFromAWorkerThreadWhileTheUserTurnsKnobs)
{
    tq::test::AudioThread audio(processor);
    auto worker = restoreStatesOnAWorker(60);

    juce::Random random(6);
    onMessageThreadFor(
        giveUpSeconds, [&] { turnRandomKnobs(processor, random, 20); }, [&] { return workerDone.load(); });
    worker.join();
    audio.stop();

    EXPECT_TRUE(workerDone.load());
    EXPECT_EQ(audio.nonFinite(), 0);
    EXPECT_TRUE(tq::test::findInsaneValue(processor).isEmpty()) << tq::test::findInsaneValue(processor);
}

TEST_F(ThreadedState, StateSavedOnAWorkerThreadWhileParametersMoveIsAlwaysWhole)
{
    tq::test::AudioThread audio(processor);
    std::atomic<bool> done{ false };
    std::vector<juce::MemoryBlock> saved(40);
    std::thread worker(
        [&]
        {
            for (auto& blob : saved)
                processor.getStateInformation(blob);
            done = true;
        });

    // The user meanwhile turns knobs, draws curves and picks presets.
    juce::Random random(5);
    onMessageThreadFor(
        giveUpSeconds,
        [&]
        {
            turnRandomKnobs(processor, random, 50);
            processor.lfos[(size_t)random.nextInt(3)].setCurvePoints({ { 0.0f, random.nextFloat(), 0.3f, 0 },
                                                                       { 0.5f, random.nextFloat(), -0.2f, 1 },
                                                                       { 1.0f, 0.0f, 0.0f, 0 } });
            processor.loadPreset(random.nextInt(processor.getNumPrograms()));
        },
        [&] { return done.load(); });
    worker.join();
    audio.stop();
    EXPECT_EQ(audio.nonFinite(), 0);

    for (const auto& blob : saved)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->getNumChildElements(), 286);
        for (const char* table : { "shaperTable", "lfo1Curve", "lfo2Curve", "lfo3Curve", "mod1Harmonics",
                                   "mod2Harmonics", "carHarmonics" })
            EXPECT_TRUE(xml->getStringAttribute(table).isNotEmpty()) << table;
    }
}

TEST_F(PresetRescanConcurrency, ProgramChangesFromAHostThreadWhileThePresetsRescan)
{
    tq::test::AudioThread audio(processor);
    std::atomic<bool> done{ false };
    std::thread host(
        [&]
        {
            juce::Random random(8);
            for (int i = 0; i < 120; ++i)
            {
                const int programs = processor.getNumPrograms();
                const int program = random.nextInt(programs);
                processor.setCurrentProgram(program);
                juce::ignoreUnused(processor.getProgramName(program), processor.getCurrentProgram());
            }
            done = true;
        });

    onMessageThreadFor(
        giveUpSeconds,
        [&]
        {
            processor.scanPresets();
            juce::ignoreUnused(processor.getBrowserPacks(), processor.getLoadedPresetName());
        },
        [&] { return done.load(); });
    host.join();
    audio.stop();

    EXPECT_TRUE(done.load());
    EXPECT_EQ(audio.nonFinite(), 0);
    EXPECT_EQ(processor.getNumPrograms(), 154 + numUserPresets);
    EXPECT_TRUE(tq::test::findInsaneValue(processor).isEmpty()) << tq::test::findInsaneValue(processor);
}

// Host automation, the editor and a control surface each move their own
// parameters (a host never automates one parameter from two threads), while
// the audio thread renders and the message thread flushes the tree.
TEST(AutomationConcurrency, ParametersMovedFromSeveralThreadsWhileRenderingKeepTheirMirrors)
{
    const tq::test::ScopedTempDataRoot dataRoot;
    TarquellProcessor processor;
    tq::test::AudioThread audio(processor);

    constexpr int numMovers = 3;
    const auto parameters = processor.getParameters();
    std::atomic<bool> moving{ true };
    std::atomic<int> moves{ 0 };
    std::vector<std::thread> movers;
    for (int m = 0; m < numMovers; ++m)
    {
        movers.emplace_back(
            [&, m]
            {
                juce::Random random(100 + m);
                while (moving)
                    for (int i = m; i < parameters.size(); i += numMovers)
                        if (random.nextInt(4) == 0)
                        {
                            parameters[i]->setValueNotifyingHost(random.nextFloat());
                            ++moves;
                        }
            });
    }

    onMessageThreadFor(automationSeconds, [] {});
    moving = false;
    for (auto& mover : movers)
        mover.join();
    audio.stop();

    EXPECT_GT(moves.load(), 1000);
    EXPECT_GT(audio.blocks(), 10);
    EXPECT_EQ(audio.nonFinite(), 0);
    EXPECT_TRUE(tq::test::findInsaneValue(processor).isEmpty()) << tq::test::findInsaneValue(processor);

    // The tables the engine reads agree with the hidden parameters they mirror.
    for (int i = 0; i < 32; ++i)
    {
        const auto index = juce::String(i).paddedLeft('0', 2);
        EXPECT_FLOAT_EQ(processor.shaperTable[(size_t)i].load(),
                        processor.apvts.getRawParameterValue("SHAPER_S" + index)->load())
            << i;
        EXPECT_FLOAT_EQ(processor.carHarmonics.amplitudes[(size_t)i].load(),
                        processor.apvts.getRawParameterValue("CAR_H" + index)->load())
            << i;
    }
}
} // namespace
