#pragma once

#include <pthread.h>

// Marks the calling thread as a real-time thread for a scope; while marked,
// any allocation, release or blocking call it makes is recorded as a
// violation. The hooks live in RealtimeGuard.cpp and replace the C library's
// entry points for the whole test binary.
//
// One kind of lock passes: JUCE's Synthesiser guards its voice list and its
// voice stealing with two recursive locks of its own, which nothing else takes
// during playback. A recursive mutex that is free when taken is let through;
// any other mutex (std::mutex is never recursive), or a recursive one that is
// held elsewhere, is a violation.
namespace rt
{

struct Violations
{
    int count = 0;
    const char* first = nullptr; // the name of the first offending call
};

class ScopedRealtime
{
public:
    ScopedRealtime();
    ~ScopedRealtime();
};

// What all real-time scopes have recorded since the last reset.
Violations violations();
void resetViolations();

} // namespace rt
