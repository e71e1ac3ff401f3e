#pragma once

#include "engine/RelaxedAtomic.h"

#include <array>

// The most recent output samples of one channel, written circularly by the
// audio thread and read without a lock by the visualiser, which only needs a
// recent picture, never a consistent one.
struct ScopeRing
{
    static constexpr int size = 2048;

    std::array<tq::RelaxedAtomic<float>, size> samples{};
    int writeIndex = 0;

    void write(const float* data, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            samples[(size_t)writeIndex].store(data[i]);
            writeIndex = (writeIndex + 1) % size;
        }
    }
};
