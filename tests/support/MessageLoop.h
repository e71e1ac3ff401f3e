#pragma once

#include <juce_events/juce_events.h>

namespace tq::test
{

// Runs the message loop for a while, so timers and callAfterDelay callbacks fire.
inline void pumpMessages(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

} // namespace tq::test
