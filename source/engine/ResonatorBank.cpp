#include "engine/ResonatorBank.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// A filter state that decays toward zero is snapped to it before it turns
// denormal; written as a select so that the stage loops vectorise.
inline float snapped(float state) noexcept
{
    return std::abs(state) < 1.0e-18f ? 0.0f : state;
}

// sin(x) for 0 <= x <= pi/2 to within a float rounding: x P(x^2), with P the
// Chebyshev fit of degree 4 to sin(sqrt z) / sqrt z on 0 <= z <= (pi/2)^2.
inline float sine(float x) noexcept
{
    const float z = x * x;
    return x *
           ((((2.60510763533e-6f * z - 1.98090174087e-4f) * z + 8.33305017067e-3f) * z - 1.66666579478e-1f) *
                z +
            9.99999995699e-1f);
}

// tan(a) for 0 <= a <= 0.45 pi to within two float roundings. The library
// call cost more than the rest of a stage; this form has no branches, so it
// vectorises across the stages. The cosine is taken as the sine of pi/2 - a,
// with pi/2 subtracted in three parts, so it stays precise near the pole.
inline float tangent(float a) noexcept
{
    const float complement = ((1.5703125f - a) + 4.837512969970703125e-4f) + 7.54978995489188216e-8f;
    return sine(a) / sine(complement);
}
// One sample of a value gliding toward its goal. The recording walks and the
// resting ones share it, so that they agree to the bit.
inline float approach(float value, float goal, float rate) noexcept
{
    return value + (goal - value) * rate;
}

// The gates' gains move at the attack rate while open, else at the release
// rate; a gain never leaves 0..1, so it rises exactly while its gate is open.
inline ResonatorBank::StageValues gainRates(const ResonatorBank::StageValues& gates, float attack,
                                            float release) noexcept
{
    ResonatorBank::StageValues rate;
    for (size_t s = 0; s < rate.size(); ++s)
        rate[s] = gates[s] > 0.5f ? attack : release;
    return rate;
}
} // namespace

int ResonatorBank::samplesFor(RandomWait wait, float divisor, float u) const noexcept
{
    return std::max(1, static_cast<int>((u * wait.spread + wait.offset) / divisor * sampleRate));
}

float ResonatorBank::decayCoefficient(float seconds, float rate) noexcept
{
    return std::exp(-1.0f / (seconds * rate));
}

void ResonatorBank::prepare(double newSampleRate, float attackSeconds, float releaseSeconds) noexcept
{
    sampleRate = static_cast<float>(newSampleRate);
    envAttack = decayCoefficient(attackSeconds, sampleRate);
    envRelease = decayCoefficient(releaseSeconds, sampleRate);
    clearStates();
}

void ResonatorBank::setMotion(float releaseSeconds, float glideHz) noexcept
{
    envRelease = decayCoefficient(releaseSeconds, sampleRate);
    glide = 1.0f - std::exp(-glideHz * 6.2832f / sampleRate);
}

void ResonatorBank::clearStates() noexcept
{
    envelope = {};
    feedbackState = {};
    filterState = {};
}

float ResonatorBank::statePeak() const noexcept
{
    float peak = 0.0f;
    for (const auto& channel : filterState)
        for (const auto& integrator : channel)
            for (const float value : integrator)
                peak = std::max(peak, std::abs(value));
    for (const auto* pair : { &envelope, &feedbackState })
        for (const float value : *pair)
            peak = std::max(peak, std::abs(value));
    return peak;
}

void ResonatorBank::seedStage(int stage, ResonatorBand band, RandomWait firstWait, float divisor,
                              uint32_t& random) noexcept
{
    const auto s = static_cast<size_t>(stage);
    frequency[s] = target[s] = band.low * std::pow(band.high / band.low, nextUnit(random));
    retuneCount[s] = samplesFor(firstWait, divisor, nextUnit(random));
}

void ResonatorBank::drawTarget(int stage, ResonatorBand band, float tone, RandomWait wait, float divisor,
                               uint32_t& random) noexcept
{
    float low = tone * band.low;
    low = low > 0.4f * sampleRate ? 0.4f * sampleRate : std::max(low, 40.0f);
    float high = tone * band.high;
    high = high > 0.45f * sampleRate ? 0.45f * sampleRate : std::max(high, low + 20.0f);

    const auto s = static_cast<size_t>(stage);
    target[s] = low * std::pow(high / low, nextUnit(random));
    retuneCount[s] = samplesFor(wait, divisor, nextUnit(random));
}

// The per-stage loops below live here, out of line, so that they stay loops
// and vectorise rather than being unrolled into the callers; local copies
// show the compiler that nothing they write overlaps what they read.
void ResonatorBank::glideFrequencies(int first, int samples) noexcept
{
    const StageValues goal = target;
    StageValues f = frequency;
    for (int i = first; i < first + samples; ++i)
    {
        for (size_t s = 0; s < f.size(); ++s)
            f[s] = approach(f[s], goal[s], glide);
        std::copy(f.begin(), f.end(), frequencyTrack.begin() + i * numStages);
    }
    frequency = f;
}

void ResonatorBank::coast(int samples) noexcept
{
    const StageValues goal = target;
    StageValues f = frequency;
    for (int i = 0; i < samples; ++i)
        for (size_t s = 0; s < f.size(); ++s)
            f[s] = approach(f[s], goal[s], glide);
    frequency = f;
}

void ResonatorBank::coast(int samples, StageValues& gains, const StageValues& gates, float attack,
                          float release) noexcept
{
    // One loop for both walks: each sample's step waits on the one before,
    // and the two walks fill each other's waits.
    const StageValues goal = target, open = gates, rate = gainRates(gates, attack, release);
    StageValues f = frequency, level = gains;
    for (int i = 0; i < samples; ++i)
        for (size_t s = 0; s < f.size(); ++s)
        {
            f[s] = approach(f[s], goal[s], glide);
            level[s] = approach(level[s], open[s], rate[s]);
        }
    frequency = f;
    gains = level;
}

void ResonatorBank::gateStages(int first, int samples, StageValues& gains, const StageValues& gates,
                               float attack, float release) noexcept
{
    const StageValues goal = gates, rate = gainRates(gates, attack, release);

    // The gains of each sample go to weight first; a flat pass then closes
    // the stages that are too quiet.
    StageValues level = gains;
    for (int i = first; i < first + samples; ++i)
    {
        for (size_t s = 0; s < level.size(); ++s)
            level[s] = approach(level[s], goal[s], rate[s]);
        std::copy(level.begin(), level.end(), stageMix.weight.begin() + i * numStages);
    }
    gains = level;

    for (auto j = static_cast<size_t>(first * numStages);
         j < static_cast<size_t>((first + samples) * numStages); ++j)
    {
        const bool closed = stageMix.weight[j] < closedGain;
        stageMix.pass[j] = closed ? 0.0f : 1.0f;
        stageMix.fade[j] = closed ? 0.999f : 0.0f;
        stageMix.weight[j] = closed ? 0.0f : stageMix.weight[j];
    }
}

void ResonatorBank::computeCoefficients(int length, float detune, float k) noexcept
{
    constexpr float pi = 3.14159265358979f;
    const float highest = 0.45f * sampleRate;

    // One flat pass over the chunk's samples and stages; numStages is even,
    // so the parity of j is that of the stage.
    const int count = length * numStages;
    for (int j = 0; j < count; ++j)
    {
        const auto n = static_cast<size_t>(j);
        const float fc = std::min(std::max(frequencyTrack[n], 30.0f), highest);
        const float a = pi * fc / sampleRate;
        const float t = tangent(a);
        const float shift = (t * t + 1.0f) * a * detune;
        g[0][n] = t;
        g[1][n] = t + (j % 2 == 0 ? -shift : shift);
    }
    for (size_t c = 0; c < g.size(); ++c)
        for (size_t n = 0; n < static_cast<size_t>(count); ++n)
            a1[c][n] = 1.0f / ((g[c][n] + k) * g[c][n] + 1.0f);
}

float ResonatorBank::resonate(int i, int channel, float input, bool gated) noexcept
{
    return gated ? resonateStages<true>(i, channel, input) : resonateStages<false>(i, channel, input);
}

template <bool gated>
float ResonatorBank::resonateStages(int i, int channel, float input) noexcept
{
    // Local copies let the compiler see that nothing overlaps, so the stage
    // loop vectorises without run-time overlap checks.
    const auto c = static_cast<size_t>(channel);
    const auto first = static_cast<ptrdiff_t>(i * numStages);
    StageValues gs, as, pass, fade, weight;
    std::copy_n(g[c].begin() + first, numStages, gs.begin());
    std::copy_n(a1[c].begin() + first, numStages, as.begin());
    if constexpr (gated)
    {
        std::copy_n(stageMix.pass.begin() + first, numStages, pass.begin());
        std::copy_n(stageMix.fade.begin() + first, numStages, fade.begin());
        std::copy_n(stageMix.weight.begin() + first, numStages, weight.begin());
    }
    auto [ic1, ic2] = filterState[c];

    StageValues bands;
    for (size_t s = 0; s < bands.size(); ++s)
    {
        const float band = ic1[s] * as[s] + gs[s] * as[s] * (input - ic2[s]);
        const float low = ic2[s] + gs[s] * band;
        if constexpr (gated)
        {
            // pass x filtered + fade x old, where one of the two factors is 0,
            // is exact, and without branches the stages vectorise.
            ic1[s] = pass[s] * snapped(2.0f * band - ic1[s]) + fade[s] * ic1[s];
            ic2[s] = pass[s] * snapped(2.0f * low - ic2[s]) + fade[s] * ic2[s];
            bands[s] = band * weight[s];
        }
        else
        {
            ic1[s] = snapped(2.0f * band - ic1[s]);
            ic2[s] = snapped(2.0f * low - ic2[s]);
            bands[s] = band;
        }
    }
    filterState[c] = { ic1, ic2 };

    // Summed in pairs, which keeps the effects' feedback loops short.
    std::array<float, numStages / 2> halves;
    for (size_t s = 0; s < halves.size(); ++s)
        halves[s] = bands[s] + bands[s + halves.size()];
    return (halves[0] + halves[2]) + (halves[1] + halves[3]);
}

} // namespace tq
