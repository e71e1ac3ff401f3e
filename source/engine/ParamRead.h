#pragma once

#include <atomic>
#include <cmath>

namespace tq
{

// Readers of the cached parameter values. A pointer is null only before the
// processor has filled its cache; the caller then gets the fallback it names.

inline float readParam(const std::atomic<float>* value, float fallback = 0.0f) noexcept
{
    return value != nullptr ? value->load(std::memory_order_relaxed) : fallback;
}

// A switch counts as on above 0.5.
inline bool readSwitch(const std::atomic<float>* value, bool fallback = false) noexcept
{
    return value != nullptr ? value->load(std::memory_order_relaxed) > 0.5f : fallback;
}

// Choice and integer parameters hold their index; it is read by truncation.
inline int readIndex(const std::atomic<float>* value, int fallback = 0) noexcept
{
    if (value == nullptr)
        return fallback;

    // Anything that cannot become an int (NaN, out of range) is treated as missing.
    const float v = value->load(std::memory_order_relaxed);
    return std::abs(v) < 2.0e9f ? (int)v : fallback;
}

} // namespace tq
