/*
 * Saturates each channel, adds its feedback and sums eight resonator stages whose tuning wanders
 * at random. process works in chunks: the walk records the frequencies, computeCoefficients turns
 * them into coefficients, and only then are the samples filtered. Seeding and retuning draw from
 * the one generator, so the order of draws decides the tuning. prepare has to run first, as it
 * seeds the stages.
 */
#include "engine/RubberEffect.h"

#include "engine/EffectModulation.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq
{

// Edges at a tone scale of 1; each band overlaps the next.
const ResonatorBank::Bands RubberEffect::bands{ { { 120.0f, 500.0f },
                                                  { 280.0f, 1000.0f },
                                                  { 500.0f, 1800.0f },
                                                  { 900.0f, 3200.0f },
                                                  { 1600.0f, 5000.0f },
                                                  { 2800.0f, 7500.0f },
                                                  { 4500.0f, 11000.0f },
                                                  { 7500.0f, 15000.0f } } };

namespace
{
// With the divisor of 3.3, first waits fall between about 6 and 30 ms.
constexpr RandomWait firstRetune{ 0.08f, 0.02f };
constexpr float firstWaitDivisor = 3.3f;
// Waits run from 12.5 to 83 ms at warp 0 (divisor 1.2) and from about 1.5 to 9.8 ms at warp 1
// (divisor 10.2).
constexpr RandomWait retuneWait{ 0.085f, 0.015f };
constexpr float rightDetune = 0.025f;
} // namespace

RubberEffect::Settings RubberEffect::settingsFrom(const Controls& controls, const float* modulation)
{
    const float warp = modulatedUnit(controls.warp, modulation, RubWarp);
    const float tone = modulatedUnit(controls.tone, modulation, RubTone);
    const float stretch = modulatedUnit(controls.stretch, modulation, RubStr);
    const float feed = modulatedUnit(controls.feedback, modulation, RubFeed);

    Settings s;
    s.warp = warp;
    // Exponential, so equal tone steps scale the bands by equal ratios: 0 gives 0.3, 0.5 about
    // 0.87 and 1 gives 2.5.
    s.tone = std::pow(8.333333f, tone) * 0.3f;
    s.resonance = stretch * 22.0f + 4.0f;
    s.feedback = feed * 0.4f;
    s.drive = warp * 4.0f + 1.0f;
    s.rate = warp * 3.0f + 0.3f;
    s.mix = modulatedUnit(controls.mix, modulation, RubMix);
    return s;
}

void RubberEffect::prepare(double newSampleRate)
{
    resonators.prepare(newSampleRate, 0.001f, 0.03f);

    // Must precede the seeding loop, whose draws, in stage order, start the sequence.
    random = seed;
    idle.setMemory(static_cast<int>(EffectIdleGate::resonatorQuietSeconds * newSampleRate));
    idle.wake();
    for (int stage = 0; stage < ResonatorBank::numStages; ++stage)
        resonators.seedStage(stage, bands[static_cast<size_t>(stage)], firstRetune, firstWaitDivisor, random);
}

void RubberEffect::setSettings(const Settings& newSettings)
{
    settings = newSettings;
    // More warp means quicker motion: from 0 to 1 the release shortens from 55 to 15 ms and the
    // glide rises from 5 to 35 Hz. This replaces the 30 ms release set in prepare.
    resonators.setMotion((1.0f - settings.warp) * 0.04f + 0.015f, settings.warp * 30.0f + 5.0f);
}

void RubberEffect::process(float* left, float* right, int numSamples)
{
    // Unlike a resting block, a bypassed one returns before the walk, so the tuning stands still
    // and no numbers are drawn.
    if (settings.mix < ResonatorBank::bypassMix)
        return;

    // rate already holds warp x 3 + 0.3, so the waits shrink as 9 warp + 1.2.
    const float waitDivisor = settings.rate * 3.0f + 0.3f;
    // Playing and resting share this, so both draw in stage order and leave the generator in the
    // same state.
    const auto retuneWhatIsDue = [this, waitDivisor]
    {
        for (int stage = 0; stage < ResonatorBank::numStages; ++stage)
            resonators.retuneIfDue(stage, bands[static_cast<size_t>(stage)], settings.tone, retuneWait,
                                   waitDivisor, random);
    };
    if (idle.skipBlock(left, right, numSamples))
    {
        // The walk of a played block, in one stretch and unrecorded: the
        // retunes fall in the same samples and draw the same numbers.
        resonators.walkChunk(numSamples, nullptr, retuneWhatIsDue,
                             [this](int, int samples) { resonators.coast(samples); });
        return;
    }

    const float k = 1.0f / settings.resonance;
    float* const channels[2] = { left, right };
    float wetPeak = 0.0f;

    // The last chunk may be short: 100 samples run as 32, 32, 32 and 4.
    for (int start = 0; start < numSamples; start += ResonatorBank::chunkSize)
    {
        const int length = std::min(ResonatorBank::chunkSize, numSamples - start);

        resonators.walkChunk(length, nullptr, retuneWhatIsDue,
                             [this](int first, int samples) { resonators.glideFrequencies(first, samples); });
        resonators.computeCoefficients(length, rightDetune, k);

        // The saturator in front of the stages depends on the input alone, so
        // it runs over the whole chunk at once, where it vectorises.
        std::array<std::array<float, ResonatorBank::chunkSize>, 2> driven;
        for (size_t c = 0; c < driven.size(); ++c)
            for (int i = 0; i < length; ++i)
                driven[c][static_cast<size_t>(i)] = fastTanh(channels[c][start + i] * settings.drive);

        for (int i = 0; i < length; ++i)
        {
            const auto n = static_cast<size_t>(i);
            std::array<float, 2> x;
            for (size_t c = 0; c < x.size(); ++c)
            {
                // Called for its effect on the envelope, which emit reads to gate the feedback;
                // the feedback added below is still the previous sample's.
                resonators.follow(static_cast<int>(c), channels[c][start + i]);
                x[c] = driven[c][n] + resonators.feedbackState[c] * settings.feedback;
            }

            std::array<float, 2> sums;
            for (size_t c = 0; c < sums.size(); ++c)
                sums[c] = resonators.resonate(i, static_cast<int>(c), x[c], false);
            wetPeak = std::max(wetPeak, EffectIdleGate::peakOf(sums[0], sums[1]));
            // Dividing by the eight stages and lifting by 1.2 gives 0.15, so a sum of 4 enters the
            // saturator at 0.6. emit keeps the saturated value for feedback, before the mix.
            for (size_t c = 0; c < x.size(); ++c)
                channels[c][start + i] = resonators.emit(static_cast<int>(c), channels[c][start + i],
                                                         fastTanh(sums[c] * 0.125f * 1.2f), settings.mix);
        }
    }
    // An effect that never rested would by now have rung its states from
    // below the silence level towards nothing: cleared, they are closer to it.
    if (idle.afterBlock(std::max(wetPeak, resonators.statePeak()), numSamples))
        resonators.clearStates();
}

} // namespace tq
