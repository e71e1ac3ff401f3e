#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/ProcessorTestAccess.h"

namespace
{
using tq::test::pumpMessages;

// Milliseconds since it was made. A check that must fall inside the 300 ms
// quiet period can only be judged when a loaded machine (a sanitizer build
// running beside other tests) has not already overrun the period.
struct Stopwatch
{
    double started = juce::Time::getMillisecondCounterHiRes();
    double elapsed() const { return juce::Time::getMillisecondCounterHiRes() - started; }
};
constexpr double insideQuietPeriodMs = 280.0;

#define SKIP_IF_PAST_QUIET_PERIOD(stopwatch)                                                                 \
    if ((stopwatch).elapsed() >= insideQuietPeriodMs)                                                        \
    GTEST_SKIP() << "the machine ran too slowly to check inside the quiet period"

struct ModifiedMarker : ::testing::Test
{
    TarquellProcessor processor;

    void moveKnob(const char* id = "VOLUME")
    {
        auto* p = processor.apvts.getParameter(id);
        p->setValueNotifyingHost(p->getValue() > 0.5f ? 0.2f : 0.8f);
    }
};

TEST_F(ModifiedMarker, AChangeMarksTheSoundModified)
{
    processor.isDirty = false;
    moveKnob();
    EXPECT_TRUE(processor.isDirty.load());
}

TEST_F(ModifiedMarker, ChangesDuringTheQuietPeriodAfterALoadDoNotMark)
{
    TarquellProcessorTestAccess::markCleanAfterLoad(processor);
    const Stopwatch sinceLoad;
    pumpMessages(100);
    moveKnob();
    SKIP_IF_PAST_QUIET_PERIOD(sinceLoad);
    EXPECT_FALSE(processor.isDirty.load());

    pumpMessages(300);
    EXPECT_FALSE(processor.isDirtySuppressed());
    moveKnob();
    EXPECT_TRUE(processor.isDirty.load());
}

TEST_F(ModifiedMarker, ASecondLoadRestartsTheQuietPeriod)
{
    TarquellProcessorTestAccess::markCleanAfterLoad(processor);
    pumpMessages(200);
    TarquellProcessorTestAccess::markCleanAfterLoad(processor);
    const Stopwatch sinceSecondLoad;
    pumpMessages(170); // past the first load's 300 ms, inside the second's
    const bool suppressed = processor.isDirtySuppressed();
    SKIP_IF_PAST_QUIET_PERIOD(sinceSecondLoad);
    EXPECT_TRUE(suppressed);
    pumpMessages(250);
    EXPECT_FALSE(processor.isDirtySuppressed());
}

TEST_F(ModifiedMarker, MarkModifiedEndsTheQuietPeriodForGood)
{
    TarquellProcessorTestAccess::markCleanAfterLoad(processor);
    processor.markModified();
    EXPECT_TRUE(processor.isDirty.load());
    EXPECT_FALSE(processor.isDirtySuppressed());
    pumpMessages(400);
    EXPECT_TRUE(processor.isDirty.load()); // the pending callback left it alone
}

TEST_F(ModifiedMarker, ChangesWhileApplyingAStateDoNotMark)
{
    processor.applyingState = true;
    moveKnob();
    processor.applyingState = false;
    EXPECT_FALSE(processor.isDirty.load());
}

TEST(ModifiedMarkerLifetime, AProcessorDeletedDuringItsQuietPeriodIsLeftAlone)
{
    {
        TarquellProcessor processor;
        TarquellProcessorTestAccess::markCleanAfterLoad(processor);
    }
    pumpMessages(400); // the callback runs against a dead weak reference
    SUCCEED();
}
} // namespace
