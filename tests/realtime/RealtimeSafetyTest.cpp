#include <gtest/gtest.h>

#include "BusyRender.h"
#include "EditorDuringRender.h"
#include "RealtimeGuard.h"
#include "support/MessageLoop.h"

#include <future>
#include <thread>

namespace
{
void renderGuarded(TarquellProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const rt::ScopedRealtime guard;
    processor.processBlock(buffer, midi);
}

void renderGuardedAutomating(TarquellProcessor& processor, juce::AudioBuffer<float>& buffer,
                             juce::MidiBuffer& midi)
{
    const rt::ScopedRealtime guard;
    rt::automateShownControls(processor);
    processor.processBlock(buffer, midi);
}

struct RealtimeSafety : ::testing::Test
{
    rt::BusyProcessor busy;
    TarquellProcessor& processor = busy.processor;
};

TEST_F(RealtimeSafety, TheCallbackNeverAllocatesFreesOrBlocks)
{
    rt::renderBusySeconds(processor, 1, rt::renderPlain);

    rt::resetViolations();
    rt::renderBusySeconds(processor, 5, renderGuarded);
    const auto violations = rt::violations();
    EXPECT_EQ(violations.count, 0) << "first: " << (violations.first ? violations.first : "");
}

// The visualiser's only cost to the audio thread is the scope rings' writes:
// its analysis, uploads and drawing all run on the message and render threads.
TEST_F(RealtimeSafety, TheCallbackStaysCleanWhileTheEditorDrawsTheVisualiser)
{
    rt::renderBusySeconds(processor, 1, rt::renderPlain);

    rt::resetViolations();
    const auto rendered = rt::renderBusyWithEditorOpen(processor, 3, renderGuarded);
    if (!rendered.displayed)
        GTEST_SKIP() << "needs a display";
    EXPECT_GE(rendered.framesDuringAudio, 3) << "the visualiser did not draw alongside";
    const auto violations = rt::violations();
    EXPECT_EQ(violations.count, 0) << "first: " << (violations.first ? violations.first : "");
}

// The same in a host's window, where the controls are on screen and repaint.
TEST_F(RealtimeSafety, AutomatingTheShownControlsInAWindowNeverAllocatesOrBlocks)
{
    rt::keepTheBusyPatchWhenTheEditorOpens(processor);
    rt::renderBusySeconds(processor, 1, rt::renderAutomatingShownControls);

    rt::resetViolations();
    const auto rendered = rt::renderBusyWithEditorOpen(processor, 3, renderGuardedAutomating);
    if (!rendered.displayed)
        GTEST_SKIP() << "needs a display";
    const auto violations = rt::violations();
    EXPECT_EQ(violations.count, 0) << "first: " << (violations.first ? violations.first : "");
}

TEST_F(RealtimeSafety, RenderingGoesOnWhileEveryLFOMutexIsHeld)
{
    std::promise<void> locked, release;
    std::thread holder(
        [&]
        {
            const std::lock_guard<std::mutex> a(processor.lfos[0].mutex), b(processor.lfos[1].mutex),
                c(processor.lfos[2].mutex);
            locked.set_value();
            release.get_future().wait();
        });
    locked.get_future().wait();

    rt::resetViolations();
    auto rendered = std::async(std::launch::async,
                               [&]
                               {
                                   rt::renderBusySeconds(processor, 3, renderGuarded);
                                   return rt::violations();
                               });
    const bool finished = rendered.wait_for(std::chrono::seconds(20)) == std::future_status::ready;

    release.set_value();
    holder.join();
    ASSERT_TRUE(finished) << "the audio thread waited for an LFO mutex";
    const auto violations = rendered.get();
    EXPECT_EQ(violations.count, 0) << "first: " << (violations.first ? violations.first : "");
}

// With the editor open the LFO panel replaces curves when waves change, and
// every control shows its parameter; a host automating them from its audio
// thread must still find the callback, and the parameter changes around it,
// free of allocations and locks: the wave listeners and the controls'
// attachments only mark the change for the message thread.
TEST_F(RealtimeSafety, AutomatingTheShownControlsWithTheEditorOpenNeverAllocatesOrBlocks)
{
    rt::keepTheBusyPatchWhenTheEditorOpens(processor);
    const std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    rt::renderBesideTheMessageLoop(processor, 1, rt::renderAutomatingShownControls);

    rt::resetViolations();
    rt::renderBesideTheMessageLoop(processor, 5, renderGuardedAutomating);
    const auto violations = rt::violations();
    EXPECT_EQ(violations.count, 0) << "first: " << (violations.first ? violations.first : "");

    // The panel was there to take the changes: the curves follow the waves.
    tq::test::pumpMessages(250);
    const int wave = (int)processor.apvts.getRawParameterValue("LFO3_WAVE")->load();
    const auto expected = [wave]
    {
        tq::LFO reference;
        reference.setCurvePoints(tq::LFO::defaultCurveForWave(wave));
        return reference.getCurvePoints();
    }();
    const auto now = processor.lfos[2].getCurvePoints();
    ASSERT_EQ(now.size(), expected.size());
    for (size_t i = 0; i < now.size(); ++i)
        EXPECT_FLOAT_EQ(now[i].y, expected[i].y);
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
