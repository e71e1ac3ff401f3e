#pragma once

#include <cmath>

namespace tq
{

// x - floor(x): a phase in cycles brought back into 0..1. A phase that moved
// less than a cycle forward from 0..1 (every oscillator and LFO step below
// the sample rate) wraps without the general floor, which would otherwise sit
// on the sample-to-sample dependency chain of the phase.
inline double wrapPhase(double x) noexcept
{
    if (x >= 0.0 && x < 2.0)
        return x >= 1.0 ? x - 1.0 : x;
    return x - std::floor(x);
}

} // namespace tq
