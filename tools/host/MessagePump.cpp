/*
 * Alternates a check of the caller's condition with 5 ms slices of message dispatch until a
 * deadline.
 */
#include "host/MessagePump.h"

#include <juce_events/juce_events.h>

namespace tq::host
{

bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    for (;;)
    {
        // Checked before the deadline, so a timeout of 0 can still succeed.
        if (done())
            return true;
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
}

void pumpFor(int milliseconds)
{
    pumpUntil([] { return false; }, milliseconds);
}

} // namespace tq::host
