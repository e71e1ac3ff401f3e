#include "editor/EditorTestSupport.h"
#include "editor/HostWindow.h"
#include "support/AudioThread.h"
#include "support/LogTail.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
// The attach and detach rule on its own, with no window (so no native
// context): the test writes the paint stamp the editor would write.
TEST(VisualiserAttachment, FollowsTheEditorsPaintStampInUnsignedTime)
{
    FlubberVisualizer visualiser(nullptr, nullptr);
    EXPECT_TRUE(visualiser.isContextAttached()) << "attached from construction";

    struct Step
    {
        juce::uint32 msSincePaint;
        bool attachedAfter;
    };
    // From attached: within 500 ms stays, 500..5000 leaves it as it is,
    // past 5000 detaches; from detached only a paint within 500 ms attaches.
    const Step steps[] = { { 0, true },   { 4900, true }, { 5100, false },  { 1000, false }, { 501, false },
                           { 400, true }, { 3000, true }, { 60000, false }, { 0, true } };
    for (const auto& step : steps)
    {
        visualiser.lastEditorPaintMs = juce::Time::getMillisecondCounter() - step.msSincePaint;
        visualiser.timerCallback();
        EXPECT_EQ(visualiser.isContextAttached(), step.attachedAfter)
            << step.msSincePaint << " ms since a paint";
    }
}

class VisualiserInEditor : public tq::test::WindowedEditorTest
{
};

// A user opening and closing the window while the visualiser renders and
// the host plays: each close detaches a context that may be in the middle of
// a frame (the home page's visualiser takes the software renderer a while),
// while the audio thread keeps writing the scope rings the frames read.
// Crashes and use-after-free show here and in the address sanitizer run,
// leaks in its leak checker, races in the thread sanitizer run.
TEST_F(VisualiserInEditor, OpeningAndClosingFiftyTimesWhileItRendersIsSafe)
{
    tq::test::LogTail log;
    tq::test::AudioThread audio(processor);
    int framesSeen = 0;
    for (int cycle = 0; cycle < 50 && !HasFailure(); ++cycle)
    {
        SCOPED_TRACE("cycle " + juce::String(cycle));
        if (cycle > 0)
            openInHost();
        auto& visualiser = probe->visualiser();
        const auto& report = visualiser.getRenderReport();

        // Until a context exists (a sanitizer build takes its time); then one
        // more frame is asked for and the window closes while it may still be
        // drawing.
        const auto giveUp = juce::Time::getMillisecondCounter() + 20000;
        while (report.contextsCreated.load() == 0 &&
               (juce::int32)(juce::Time::getMillisecondCounter() - giveUp) < 0)
        {
            visualiser.lastEditorPaintMs = juce::Time::getMillisecondCounter();
            tq::test::pumpMessages(5);
        }
        ASSERT_EQ(report.contextsCreated.load(), 1);
        visualiser.triggerRepaint();
        tq::test::pumpMessages(cycle % 5);
        framesSeen += report.framesDrawn.load();

        probe.reset();
        window.reset();
    }
    audio.stop();
    EXPECT_GT(framesSeen, 0);
    EXPECT_GT(audio.blocks(), 0);
    EXPECT_EQ(audio.nonFinite(), 0);
    for (const auto& line : log.newLines())
        EXPECT_FALSE(line.contains("Flubber")) << line;
}
} // namespace
