#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own step of the message loop (juce_events, defined for Linux and
// Windows): dispatches what is pending, timer callbacks included, and returns
// false when nothing was. JUCE declares it only inside its module; its public
// wrapper runDispatchLoopUntil exists only in builds with modal loops, which
// the shipped plug-in does not have.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace tq::test
{

// Runs the message loop for a while, so timers and callAfterDelay callbacks
// fire. Message thread only; may be called any number of times.
inline void pumpMessages(int milliseconds)
{
    const auto end = juce::Time::currentTimeMillis() + milliseconds;
    do
    {
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    } while (juce::Time::currentTimeMillis() < end);
}

// Runs the message loop until `done` holds or `timeoutMilliseconds` have
// passed, for what ends after an animation or a timer of JUCE's whose pace a
// loaded machine stretches; returns whether `done` held.
template <typename Condition>
bool pumpMessagesUntil(Condition done, int timeoutMilliseconds)
{
    const auto end = juce::Time::currentTimeMillis() + timeoutMilliseconds;
    while (!done())
    {
        if (juce::Time::currentTimeMillis() >= end)
            return false;
        pumpMessages(5);
    }
    return true;
}

} // namespace tq::test
