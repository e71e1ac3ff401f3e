#include <gtest/gtest.h>

#include "support/MessageLoop.h"

namespace
{
struct CountingTimer : juce::Timer
{
    int ticks = 0;
    void timerCallback() override { ++ticks; }
};

// The quiet-period and lifetime tests only mean something if pumping really
// runs what JUCE schedules on the message thread.
TEST(MessageLoopSelfCheck, PumpingRunsTimersAndDelayedCallsEveryTime)
{
    CountingTimer timer;
    timer.startTimer(10);

    for (int round = 0; round < 3; ++round)
    {
        bool called = false;
        juce::Timer::callAfterDelay(20, [&called] { called = true; });
        const int ticksBefore = timer.ticks;

        tq::test::pumpMessages(200);

        EXPECT_TRUE(called) << "round " << round;
        EXPECT_GT(timer.ticks, ticksBefore) << "round " << round;
    }
    timer.stopTimer();
}
} // namespace
