#pragma once

#include "engine/RelaxedAtomic.h"

#include <array>
#include <atomic>
#include <cstddef>

// The most recent output samples of one channel, written circularly by the
// audio thread and read without a lock by the visualiser, which only needs a
// recent picture, never a consistent one.
struct ScopeRing
{
    static constexpr int size = 2048;

    std::array<tq::RelaxedAtomic<float>, size> samples{};

    // The slot the next sample goes to. Published with release after the
    // block's samples, so a reader that acquires it sees at least those.
    std::atomic<int> writeIndex{ 0 };

    // Audio thread: no lock, no allocation.
    void write(const float* data, int numSamples) noexcept
    {
        int index = writeIndex.load(std::memory_order_relaxed);
        for (int i = 0; i < numSamples; ++i)
        {
            samples[static_cast<std::size_t>(index)].store(data[i]);
            index = (index + 1) % size;
        }
        writeIndex.store(index, std::memory_order_release);
    }
};
