#pragma once

#include <cmath>

namespace tq
{

// Recursive states that decay toward zero are snapped to it before they turn
// denormal and slow the audio thread down.
inline void zeroIfTiny(float& state, float threshold = 1.0e-20f) noexcept
{
    if (std::abs(state) < threshold)
        state = 0.0f;
}

} // namespace tq
