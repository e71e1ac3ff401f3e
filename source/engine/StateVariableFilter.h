#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <emmintrin.h>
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

// The integrator states of a stereo pair whose channels share their
// coefficients, stepped side by side in the two lanes of an SSE2 register.
// Each lane does the one-channel step's arithmetic in its order, so the
// samples are the same as processSample's for each channel.
class StereoFilterState
{
public:
    explicit StereoFilterState(const std::array<StateVariableFilter::State, 2>& states) noexcept
        : ic1(_mm_set_pd(states[1].ic1, states[0].ic1))
        , ic2(_mm_set_pd(states[1].ic2, states[0].ic2))
    {
    }

    void store(std::array<StateVariableFilter::State, 2>& states) const noexcept
    {
        _mm_storel_pd(&states[0].ic1, ic1);
        _mm_storeh_pd(&states[1].ic1, ic1);
        _mm_storel_pd(&states[0].ic2, ic2);
        _mm_storeh_pd(&states[1].ic2, ic2);
    }

    // One sample of both channels, as processSample gives it for each.
    void process(const StateVariableFilter& filter, float& left, float& right, int type) noexcept
    {
        const __m128d x = _mm_set_pd((double)right, (double)left);
        const __m128d a1 = _mm_set1_pd(filter.a1), a2 = _mm_set1_pd(filter.a2), a3 = _mm_set1_pd(filter.a3);
        const __m128d two = _mm_set1_pd(2.0);

        const __m128d d = _mm_sub_pd(x, ic2);
        const __m128d band = _mm_add_pd(_mm_mul_pd(a1, ic1), _mm_mul_pd(a2, d));
        const __m128d low = _mm_add_pd(_mm_add_pd(ic2, _mm_mul_pd(a2, ic1)), _mm_mul_pd(a3, d));
        ic1 = flushTiny(_mm_sub_pd(_mm_mul_pd(two, band), ic1));
        ic2 = flushTiny(_mm_sub_pd(_mm_mul_pd(two, low), ic2));

        __m128d y;
        switch (std::clamp(type, 0, 3))
        {
            case StateVariableFilter::LowPass:
                y = low;
                break;
            case StateVariableFilter::HighPass:
                y = _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(_mm_set1_pd(filter.k), band)), low);
                break;
            case StateVariableFilter::BandPass:
                y = band;
                break;
            default:
                y = _mm_sub_pd(x, _mm_mul_pd(_mm_set1_pd(filter.k), band));
                break;
        }
        const __m128 out = _mm_cvtpd_ps(y);
        left = _mm_cvtss_f32(out);
        right = _mm_cvtss_f32(_mm_shuffle_ps(out, out, 1));
    }

private:
    // processSample's flush: magnitudes below 1e-18 become 0, NaN stays.
    static __m128d flushTiny(__m128d v) noexcept
    {
        const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
        return _mm_andnot_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(1e-18)), v);
    }

    __m128d ic1, ic2;
};

// Maps the smoothed cutoff (Hz) and its modulation onto the filter's cutoff in
// a perceptual space, then applies the filter LFO's wobble: v is the LFO value
// (0..1), vein its depth (0..1). Limited to 20..20000 Hz.
float modulatedCutoff(float cutoffHz, float modulation, float v, float vein) noexcept;

// The steps of modulatedCutoff: the cutoff's place in the perceptual space,
// the cutoff at a (modulated) place, and the wobble with the final limit.
float perceptualPosition(float cutoffHz) noexcept;
float cutoffAtPosition(float position) noexcept;
inline float wobbledCutoff(float fc, float v, float vein) noexcept
{
    if (vein > 0.001f)
        fc *= std::exp2((2.0f * v - 1.0f) * vein * 2.0f);
    return std::clamp(fc, 20.0f, 20000.0f);
}

// modulatedCutoff for a caller that asks every sample: each of its two powers
// is only recomputed when its input moved, which while the cutoff and its
// modulation are not being smoothed is never.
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
        return wobbledCutoff(unwobbled, v, vein);
    }

private:
    float lastCutoff = std::numeric_limits<float>::quiet_NaN();
    float position = 0.0f;
    float lastModulated = std::numeric_limits<float>::quiet_NaN();
    float unwobbled = 20.0f;
};

} // namespace tq
