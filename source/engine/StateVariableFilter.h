#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tq
{

// Trapezoidal (zero-delay-feedback) state-variable filter coefficients for one
// channel. The integrator states live with the caller, next to the record.
class StateVariableFilter
{
public:
    enum Type
    {
        LowPass = 0,
        HighPass,
        BandPass,
        Notch
    };

    struct State
    {
        double ic1 = 0.0, ic2 = 0.0;
    };

    void setSampleRate(double newSampleRate) noexcept { sampleRate = newSampleRate; }
    void setCutoffAndResonance(float fc, float res) noexcept;

    // One sample of the given type (limited to the four types).
    double processSample(double x, int type, State& state) const noexcept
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

    double sampleRate = 44100.0;
    double g = 0.0, k = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;

private:
    // Integrator states this small are snapped to 0 before they turn denormal.
    static double flushTiny(double v) noexcept { return std::abs(v) < 1e-18 ? 0.0 : v; }
};

// Maps the smoothed cutoff (Hz) and its modulation onto the filter's cutoff in
// a perceptual space, then applies the filter LFO's wobble: v is the LFO value
// (0..1), vein its depth (0..1). Limited to 20..20000 Hz.
float modulatedCutoff(float cutoffHz, float modulation, float v, float vein) noexcept;

// The steps of modulatedCutoff: the cutoff's place in the perceptual space,
// the cutoff at a (modulated) place, and the wobble with the final limit.
float perceptualPosition(float cutoffHz) noexcept;
float cutoffAtPosition(float position) noexcept;
// Whether the filter LFO moves the cutoff at this depth.
inline bool wobbles(float vein) noexcept
{
    return vein > 0.001f;
}
// The wobble's power of two: up to two octaves either way.
inline float wobbleExponent(float v, float vein) noexcept
{
    return (2.0f * v - 1.0f) * vein * 2.0f;
}
inline float wobbledCutoff(float fc, float v, float vein) noexcept
{
    if (wobbles(vein))
        fc *= std::exp2(wobbleExponent(v, vein));
    return std::clamp(fc, 20.0f, 20000.0f);
}

// modulatedCutoff for a caller that asks every sample: each of its three
// powers is only recomputed when its input moved, which while the cutoff and
// its modulation are not being smoothed and nothing wobbles is never.
class CutoffMapping
{
public:
    float map(float cutoffHz, float modulation, float v, float vein) noexcept
    {
        if (!(cutoffHz == lastCutoff))
        {
            lastCutoff = cutoffHz;
            position = perceptualPosition(cutoffHz);
        }
        const float modulated = position + modulation;
        if (!(modulated == lastModulated))
        {
            lastModulated = modulated;
            unwobbled = cutoffAtPosition(modulated);
        }
        if (!wobbles(vein))
            return std::clamp(unwobbled, 20.0f, 20000.0f);
        const float exponent = wobbleExponent(v, vein);
        if (!(exponent == lastExponent))
        {
            lastExponent = exponent;
            wobble = std::exp2(exponent);
        }
        return std::clamp(unwobbled * wobble, 20.0f, 20000.0f);
    }

    // Whether, without working out a power, map's cutoff at every modulation
    // from low to high (and the wobble at v) is certainly nearer to `from`
    // than `margin` Hz: the last cutoff worked out, plus the furthest each
    // factor can move from there. The mapping's slope is at most
    // 4.35 x 19980 x p^3 at positions p in 0..1 (and 0 where the limits
    // flatten it), so a move of the position by d moves it by at most
    // 86 910 x top^3 x d, top being the largest position involved; the
    // wobble's factor 2^e moves by at most ln 2 x 2^e x 1.01 x |de| for
    // moves of e up to 0.01. The rest covers the rounding of the powers and
    // of the product; the final limit only brings values closer.
    bool certainlyNear(float cutoffHz, float lowModulation, float highModulation, float v, float vein,
                       float from, float margin) const noexcept
    {
        const float low = position + lowModulation, high = position + highModulation;
        if (!(cutoffHz == lastCutoff) || !std::isfinite(low) || !std::isfinite(high) ||
            !std::isfinite(lastModulated))
            return false;
        const float a = std::clamp(low, 0.0f, 1.0f), b = std::clamp(high, 0.0f, 1.0f);
        const float anchor = std::clamp(lastModulated, 0.0f, 1.0f);
        const float top = std::max({ a, b, anchor });
        const float move = std::max(std::abs(a - anchor), std::abs(b - anchor));
        const float reach = 86910.0f * top * top * top * move * 1.001f + 0.01f;
        if (!wobbles(vein))
            return std::abs(unwobbled - from) + reach < margin;

        const float exponentMove = std::abs(wobbleExponent(v, vein) - lastExponent);
        if (!(exponentMove <= 0.01f))
            return false; // also when there is no wobble worked out yet
        const float wobbleReach = wobble * (0.6932f * 1.01f * exponentMove + 3e-7f);
        const float productReach = reach * (wobble + wobbleReach) + unwobbled * wobbleReach +
                                   (unwobbled + reach) * (wobble + wobbleReach) * 3e-7f;
        return std::abs(std::clamp(unwobbled * wobble, 20.0f, 20000.0f) - from) + productReach < margin;
    }

private:
    float lastCutoff = std::numeric_limits<float>::quiet_NaN();
    float position = 0.0f;
    float lastModulated = std::numeric_limits<float>::quiet_NaN();
    float unwobbled = 20.0f;
    float lastExponent = std::numeric_limits<float>::quiet_NaN();
    float wobble = 1.0f;
};

} // namespace tq
