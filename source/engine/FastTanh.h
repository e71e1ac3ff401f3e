#pragma once

#include <cmath>

namespace tq
{

// tanh of a float through one double-precision exp, within two float ulps of
// std::tanh and several times faster than the float library's tanh, which
// goes through expm1. The saturation stages call it for every sample.
inline float fastTanh(float x) noexcept
{
    const float magnitude = std::abs(x);

    // Near zero the exp form loses its digits to cancellation; the series
    // needs only its cubic term there.
    if (magnitude < 1.0e-4f)
    {
        const double d = x;
        return (float)(d - d * d * d / 3.0);
    }

    // Past 9.5 a float tanh is already +-1; NaN takes this way too.
    if (!(magnitude < 9.5f))
        return std::tanh(x);

    const double e = std::exp(2.0 * (double)x);
    return (float)((e - 1.0) / (e + 1.0));
}

} // namespace tq
