#pragma once

#include "engine/LFODest.h"
#include "engine/SafeLimit.h"

namespace tq
{

// The effects read their modulation from a per-block snapshot of the 64 sums
// (element d-1 holds destination d).
inline float modulationOf(const float* modulation, LFODest destination) noexcept
{
    return modulation[destination - 1];
}

// A parameter and its modulation are limited together, never the sum alone.
inline float modulatedUnit(float value, const float* modulation, LFODest destination) noexcept
{
    return clamp01(value + modulationOf(modulation, destination));
}

} // namespace tq
