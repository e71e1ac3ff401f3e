#include "engine/StateVariableFilter.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double flushLevel = 1e-18;

// The pair of exponents that maps 20..20000 Hz to 0..1 and back.
constexpr float toPerceptual = 0.2299f;
constexpr float fromPerceptual = 4.349717f;

float clamp01(float v) noexcept
{
    return std::clamp(v, 0.0f, 1.0f);
}

double flushTiny(double v) noexcept
{
    return std::abs(v) < flushLevel ? 0.0 : v;
}
} // namespace

void StateVariableFilter::setCutoffAndResonance(float fc, float res) noexcept
{
    double f = std::min((double)fc, 0.49 * sampleRate);
    f = std::max(f, 20.0);
    g = std::tan(pi * f / sampleRate);
    const double r = std::clamp((double)res, 0.0, 1.0);
    k = std::max(2.0 - 2.0 * r, 0.01);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

double StateVariableFilter::processSample(double x, int type, State& state) const noexcept
{
    const double d = x - state.ic2;
    const double band = a1 * state.ic1 + a2 * d;
    const double low = state.ic2 + a2 * state.ic1 + a3 * d;
    state.ic1 = flushTiny(2.0 * band - state.ic1);
    state.ic2 = flushTiny(2.0 * low - state.ic2);

    switch (std::clamp(type, 0, 3))
    {
        case LowPass:
            return low;
        case HighPass:
            return x - k * band - low;
        case BandPass:
            return band;
        default:
            return x - k * band;
    }
}

float modulatedCutoff(float cutoffHz, float modulation, float v, float vein) noexcept
{
    const float n = std::pow(clamp01((cutoffHz - 20.0f) / 19980.0f), toPerceptual) + modulation;
    float fc = std::pow(clamp01(n), fromPerceptual) * 19980.0f + 20.0f;
    if (vein > 0.001f)
        fc *= std::exp2((2.0f * v - 1.0f) * vein * 2.0f);
    return std::clamp(fc, 20.0f, 20000.0f);
}

} // namespace tq
