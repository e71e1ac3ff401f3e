#include "host/IdleCost.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <ctime>

namespace juce
{
// JUCE's Linux message loop step, which blocks until an event comes (as its
// plug-in client's own loop uses it). MessageManager::runDispatchLoop blocks
// likewise but ends for good at its first stop, and runDispatchLoopUntil
// polls every millisecond, which would be measured as the editor's cost.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace tq::host
{
namespace
{
double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

struct Sample
{
    double wall = 0.0, thread = 0.0, process = 0.0;

    static Sample now()
    {
        const auto wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch());
        return { wall.count(), cpuSeconds(CLOCK_THREAD_CPUTIME_ID), cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) };
    }
};

// Ends the measurement from inside the loop, on the message thread, so the
// thread clock read is the message thread's own.
class EndOfMeasurement : private juce::Timer
{
public:
    EndOfMeasurement(double seconds, Sample& endToFill)
        : end(endToFill)
    {
        startTimer(juce::jmax(1, juce::roundToInt(seconds * 1000.0)));
    }

    ~EndOfMeasurement() override { stopTimer(); }

    bool reached() const { return done; }

private:
    void timerCallback() override
    {
        end = Sample::now();
        stopTimer();
        done = true;
    }

    Sample& end;
    bool done = false;
};
} // namespace

IdleCost measureIdleCost(double seconds)
{
    Sample end;
    EndOfMeasurement stopper(seconds, end);
    const auto start = Sample::now();
    while (!stopper.reached())
        juce::dispatchNextMessageOnSystemQueue(false);

    IdleCost cost;
    cost.seconds = end.wall - start.wall;
    if (cost.seconds > 0.0)
    {
        cost.messageThreadPercent = 100.0 * (end.thread - start.thread) / cost.seconds;
        cost.processPercent = 100.0 * (end.process - start.process) / cost.seconds;
    }
    return cost;
}

} // namespace tq::host
