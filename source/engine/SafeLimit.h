#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace tq
{

// v limited to lo..hi, where NaN counts as 0 (also limited). Values that come
// from text or other outside sources go through this so that NaN never
// reaches a table or a sort.
inline float limitOrZero(float v, float lo, float hi) noexcept
{
    return juce::jlimit(lo, hi, std::isnan(v) ? 0.0f : v);
}

inline float clamp01(float v) noexcept
{
    return limitOrZero(v, 0.0f, 1.0f);
}

} // namespace tq
