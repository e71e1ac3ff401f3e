#include "engine/ResonatorBank.h"

#include "engine/TinyValues.h"
#include "engine/XorShift.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
constexpr float filterFloor = 1.0e-18f;
} // namespace

float ResonatorBank::nextUnit(uint32_t& random) noexcept
{
    return static_cast<float>(advanceXorshift(random) & 0x7fffffffu) * 4.656612873077392578125e-10f;
}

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

void ResonatorBank::seedStage(int stage, ResonatorBand band, RandomWait firstWait, float divisor,
                              uint32_t& random) noexcept
{
    const auto s = static_cast<size_t>(stage);
    frequency[s] = target[s] = band.low * std::pow(band.high / band.low, nextUnit(random));
    retuneCount[s] = samplesFor(firstWait, divisor, nextUnit(random));
}

void ResonatorBank::advanceStage(int stage, ResonatorBand band, float tone, RandomWait wait, float divisor,
                                 uint32_t& random) noexcept
{
    const auto s = static_cast<size_t>(stage);
    if (--retuneCount[s] < 1)
    {
        float low = tone * band.low;
        low = low > 0.4f * sampleRate ? 0.4f * sampleRate : std::max(low, 40.0f);
        float high = tone * band.high;
        high = high > 0.45f * sampleRate ? 0.45f * sampleRate : std::max(high, low + 20.0f);

        target[s] = low * std::pow(high / low, nextUnit(random));
        retuneCount[s] = samplesFor(wait, divisor, nextUnit(random));
    }
    frequency[s] += (target[s] - frequency[s]) * glide;
}

void ResonatorBank::updateCoefficients(float detune, float k) noexcept
{
    constexpr float pi = 3.14159265358979f;
    const float highest = 0.45f * sampleRate;

    for (size_t s = 0; s < static_cast<size_t>(numStages); ++s)
    {
        const float fc = frequency[s] > highest ? highest : std::max(frequency[s], 30.0f);
        const float a = pi * fc / sampleRate;
        const float t = std::tan(a);
        const float shift = (t * t + 1.0f) * a * detune;

        g[0][s] = t;
        g[1][s] = s % 2 == 0 ? t - shift : t + shift;
        for (size_t c = 0; c < 2; ++c)
            a1[c][s] = 1.0f / ((g[c][s] + k) * g[c][s] + 1.0f);
    }
}

float ResonatorBank::follow(int channel, float input) noexcept
{
    auto& e = envelope[static_cast<size_t>(channel)];
    const float level = std::abs(input);
    const float z = e < level ? envAttack : envRelease;
    e = (1.0f - z) * level + e * z;
    return e;
}

float ResonatorBank::bandPass(int channel, int stage, float input) noexcept
{
    const auto c = static_cast<size_t>(channel);
    const auto s = static_cast<size_t>(stage);
    auto& state = filterState[c][s];
    const float gs = g[c][s];
    const float as = a1[c][s];

    const float band = state[0] * as + gs * as * (input - state[1]);
    const float low = state[1] + gs * band;
    state[0] = 2.0f * band - state[0];
    state[1] = 2.0f * low - state[1];
    zeroIfTiny(state[0], filterFloor);
    zeroIfTiny(state[1], filterFloor);
    return band;
}

void ResonatorBank::fadeStage(int channel, int stage) noexcept
{
    auto& state = filterState[static_cast<size_t>(channel)][static_cast<size_t>(stage)];
    state[0] *= 0.999f;
    state[1] *= 0.999f;
}

float ResonatorBank::emit(int channel, float dry, float wet, float mix) noexcept
{
    const auto c = static_cast<size_t>(channel);
    feedbackState[c] = std::min(1.0f, envelope[c] * 20.0f) * wet;
    return (1.0f - mix) * dry + wet * mix;
}

} // namespace tq
