#pragma once

#include "engine/RelaxedAtomic.h"

#include <algorithm>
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
        // Written in straight runs up to the wrap: a wrap test per sample made
        // this copy one of the dearest steps of an idle callback.
        int index = writeIndex.load(std::memory_order_relaxed);
        for (int done = 0; done < numSamples;)
        {
            const int run = std::min(numSamples - done, size - index);
            for (int i = 0; i < run; ++i)
                samples[static_cast<std::size_t>(index + i)].store(data[done + i]);
            done += run;
            index = (index + run) % size;
        }
        writeIndex.store(index, std::memory_order_release);
    }
};
