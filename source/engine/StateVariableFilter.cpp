/*
 * Derives the filter's coefficients from cutoff and resonance, and maps Hz to a 0..1 position and
 * back so that modulation is added there.
 */
#include "engine/StateVariableFilter.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// The pair of exponents that maps 20..20000 Hz to 0..1 and back.
constexpr float toPerceptual = 0.2299f;
// The reciprocal of toPerceptual, so both must change together.
constexpr float fromPerceptual = 4.349717f;

float clamp01(float v) noexcept
{
    return std::clamp(v, 0.0f, 1.0f);
}
} // namespace

void StateVariableFilter::setCutoffAndResonance(float fc, float res) noexcept
{
    // tan grows without bound towards half the sample rate, so the cutoff stops short of it.
    double f = std::min((double)fc, 0.49 * sampleRate);
    f = std::max(f, 20.0);
    g = std::tan(pi * f / sampleRate);
    const double r = std::clamp((double)res, 0.0, 1.0);
    k = std::max(2.0 - 2.0 * r, 0.01);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

float perceptualPosition(float cutoffHz) noexcept
{
    // Below 20 Hz an unclamped base would be negative and the power NaN.
    return std::pow(clamp01((cutoffHz - 20.0f) / 19980.0f), toPerceptual);
}

float cutoffAtPosition(float position) noexcept
{
    return std::pow(clamp01(position), fromPerceptual) * 19980.0f + 20.0f;
}

float modulatedCutoff(float cutoffHz, float modulation, float v, float vein) noexcept
{
    return wobbledCutoff(cutoffAtPosition(perceptualPosition(cutoffHz) + modulation), v, vein);
}

} // namespace tq
