#include <gtest/gtest.h>

#include "RealtimeGuard.h"
#include "core/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <future>
#include <thread>

namespace
{
// A host tempo, so the synced paths run too.
struct FixedTempo : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(128.0);
        info.setIsPlaying(true);
        return info;
    }
};

void set(TarquellProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.apvts.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

// Everything switched on: custom and noise waves, every effect, the shaper,
// all 24 LFO slots (some synced), glide and sync.
void busyPatch(TarquellProcessor& p)
{
    set(p, "MONO", 0.0f);
    set(p, "MOD1_WAVE", 5.0f);
    set(p, "MOD2_WAVE", 6.0f);
    set(p, "CAR_WAVE", 5.0f);
    set(p, "SYNC", 1.0f);
    set(p, "XOR_ON", 1.0f);
    set(p, "PENV_ON", 1.0f);
    set(p, "PENV_AMT", 12.0f);
    set(p, "PORTA", 0.3f);
    set(p, "DISP_AMT", 0.4f);
    set(p, "DRIVE", 3.0f);
    set(p, "CAR_DRIFT", 0.5f);
    for (const char* on : { "DLY_ON", "REV_ON", "LIQ_ON", "RUB_ON", "SHAPER_ON", "SHAPER_RETRIG" })
        set(p, on, 1.0f);
    set(p, "DLY_SYNC", 4.0f);
    set(p, "SHAPER_SYNC", 3.0f);
    for (int n = 1; n <= 3; ++n)
    {
        const juce::String prefix = "LFO" + juce::String(n) + "_";
        set(p, prefix + "SYNC", n == 2 ? 6.0f : 0.0f);
        set(p, prefix + "RETRIG", 1.0f);
        for (int slot = 1; slot <= 8; ++slot)
        {
            set(p, prefix + "DEST" + juce::String(slot), (float)(1 + (n * 8 + slot * 7) % 64));
            set(p, prefix + "AMT" + juce::String(slot), 0.3f);
        }
    }
}

// Blocks of changing size with notes past eight voices, controllers, bends,
// sustain, all-notes-off, resets and auditions.
// Only the callbacks run as real-time; building the MIDI is the host's side.
void renderBusySeconds(TarquellProcessor& processor, int seconds, bool guarded)
{
    juce::AudioBuffer<float> buffer(2, 1024);
    juce::MidiBuffer midi;
    midi.ensureSize(4096); // hosts hand over buffers with room for the auditions
    juce::Random random(99);
    const int sizes[] = { 1, 7, 32, 64, 512, 1024, 300 };
    int block = 0;
    for (int done = 0; done < seconds * 48000; ++block)
    {
        const int n = sizes[block % 7];
        midi.clear();
        if (block % 5 == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 36 + random.nextInt(48), (juce::uint8)(1 + random.nextInt(127))),
                          random.nextInt(n));
        if (block % 11 == 0)
            midi.addEvent(juce::MidiMessage::noteOff(1, 36 + random.nextInt(48)), 0);
        if (block % 13 == 0)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, random.nextInt(128)), 0);
        if (block % 17 == 0)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 11, 64 + random.nextInt(64)), 0);
        if (block % 19 == 0)
            midi.addEvent(juce::MidiMessage::pitchWheel(1, random.nextInt(16384)), 0);
        if (block % 23 == 0)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, random.nextBool() ? 127 : 0), 0);
        if (block % 97 == 0)
            midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
        if (block % 101 == 0)
            processor.resetRequested = true;
        if (block % 53 == 0)
        {
            processor.auditionNoteOff = true;
            processor.auditionNoteOn = true;
        }

        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, n);
        if (guarded)
        {
            const rt::ScopedRealtime guard;
            processor.processBlock(view, midi);
        }
        else
        {
            processor.processBlock(view, midi);
        }
        done += n;
    }
}

struct RealtimeSafety : ::testing::Test
{
    FixedTempo tempo;
    TarquellProcessor processor;

    void SetUp() override
    {
        busyPatch(processor);
        processor.setPlayHead(&tempo);
        processor.prepareToPlay(48000.0, 1024);
    }
};

TEST_F(RealtimeSafety, TheCallbackNeverAllocatesFreesOrBlocks)
{
    renderBusySeconds(processor, 1, false);

    rt::resetViolations();
    renderBusySeconds(processor, 5, true);
    const auto violations = rt::violations();
    EXPECT_EQ(violations.count, 0) << "first: " << (violations.first ? violations.first : "");
}

TEST_F(RealtimeSafety, RenderingGoesOnWhileEveryLFOMutexIsHeld)
{
    std::promise<void> locked, release;
    std::thread holder([&] {
        const std::lock_guard<std::mutex> a(processor.lfos[0].mutex), b(processor.lfos[1].mutex),
            c(processor.lfos[2].mutex);
        locked.set_value();
        release.get_future().wait();
    });
    locked.get_future().wait();

    rt::resetViolations();
    auto rendered = std::async(std::launch::async, [&] {
        renderBusySeconds(processor, 3, true);
        return rt::violations();
    });
    const bool finished = rendered.wait_for(std::chrono::seconds(20)) == std::future_status::ready;

    release.set_value();
    holder.join();
    ASSERT_TRUE(finished) << "the audio thread waited for an LFO mutex";
    const auto violations = rendered.get();
    EXPECT_EQ(violations.count, 0) << "first: " << (violations.first ? violations.first : "");
}

TEST(RealtimeGuardSelfCheck, AnAllocationOrLockInsideTheScopeIsCaught)
{
    std::mutex m;
    rt::resetViolations();
    {
        const rt::ScopedRealtime guard;
        auto* block = new int[64];
        asm volatile("" : : "r"(block) : "memory"); // keeps the pair from being optimised away
        delete[] block;
        const std::lock_guard<std::mutex> lock(m);
    }
    const auto violations = rt::violations();
    EXPECT_EQ(violations.count, 3);
    EXPECT_STREQ(violations.first, "malloc");
}
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    return RUN_ALL_TESTS();
}
