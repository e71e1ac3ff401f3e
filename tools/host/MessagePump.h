#pragma once

#include <functional>

namespace tq::host
{

// Runs the host's message loop, which on Linux also serves the plug-in: its
// JUCE copy attaches its X connection, timers and message queue to the host's
// run loop once its editor is shown. Message thread only.

// Dispatches messages until done() returns true (checked every few
// milliseconds) or timeoutMs has passed; returns whether done() came true.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs);

// Dispatches messages for the given time.
void pumpFor(int milliseconds);

} // namespace tq::host
