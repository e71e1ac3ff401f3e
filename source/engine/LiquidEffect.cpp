/*
 * Feeds a stereo signal, with added noise and feedback, through a bank of resonators whose tuning
 * and gates change at random times. settingsFrom turns controls and modulation into the Settings
 * that setSettings stores, and process then works in chunks: first the stage motion and noise
 * draws, then the coefficients, then the audio. One generator serves all the random choices, so
 * the order of draws is part of the sound, and rest has to use up as many draws as a played block.
 * prepare sets the starting state.
 */
#include "engine/LiquidEffect.h"

#include "engine/EffectModulation.h"
#include "engine/XorShiftJump.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// One frequency range per stage. Neighbours overlap: the first reaches 800 while the second starts
// at 400.
const ResonatorBank::Bands LiquidEffect::bands{ { { 200.0f, 800.0f },
                                                  { 400.0f, 1500.0f },
                                                  { 700.0f, 2500.0f },
                                                  { 1200.0f, 4000.0f },
                                                  { 2000.0f, 6500.0f },
                                                  { 3500.0f, 9000.0f },
                                                  { 5500.0f, 13000.0f },
                                                  { 8000.0f, 16000.0f } } };

namespace
{
// The two first waits are used by prepare with a fixed divisor; later waits use one that follows
// the rate setting.
constexpr RandomWait firstRetune{ 0.19f, 0.06f };
constexpr RandomWait firstGate{ 0.14000002f, 0.04f };
constexpr float firstWaitDivisor = 1.8f;
constexpr RandomWait retuneWait{ 0.26000002f, 0.04f };
constexpr RandomWait gateWait{ 0.19f, 0.03f };
constexpr float rightDetune = 0.015f;
} // namespace

LiquidEffect::Settings LiquidEffect::settingsFrom(const Controls& controls, const float* modulation)
{
    const float rate = std::clamp(controls.rate + modulationOf(modulation, LiqRate), 0.05f, 3.0f);
    const float tone = modulatedUnit(controls.tone, modulation, LiqTone);
    // The cap applies after modulation, so no modulation can push the loop further: at 0.8 the
    // resonance is 32 and the feedback gain 0.36.
    const float feed = std::min(modulatedUnit(controls.feedback, modulation, LiqFeed), 0.8f);

    Settings s;
    s.rate = rate / 3.0f;
    s.depth = modulatedUnit(controls.depth, modulation, LiqDpth);
    // Exponential in the tone: 0 gives a factor of 0.3, 0.5 about 0.87 and 1 gives 2.5.
    s.tone = std::pow(8.333333f, tone) * 0.3f;
    s.resonance = feed * 30.0f + 8.0f;
    s.feedback = feed * 0.45f;
    s.noise = s.depth * 0.18f;
    s.mix = modulatedUnit(controls.mix, modulation, LiqMix);
    return s;
}

void LiquidEffect::prepare(double newSampleRate)
{
    resonators.prepare(newSampleRate, 0.0008f, 0.04f);
    gainAttack = 1.0f - ResonatorBank::decayCoefficient(0.008f, resonators.sampleRate);
    gainRelease = 1.0f - ResonatorBank::decayCoefficient(0.03f, resonators.sampleRate);

    // Restarting from the seed makes each prepare repeat the same sequence of draws.
    random = seed;
    idle.setMemory(static_cast<int>(EffectIdleGate::resonatorQuietSeconds * newSampleRate));
    idle.wake();
    for (int stage = 0; stage < ResonatorBank::numStages; ++stage)
    {
        const auto s = static_cast<size_t>(stage);
        resonators.seedStage(stage, bands[s], firstRetune, firstWaitDivisor, random);
        gain[s] = 0.0f;
        gate[s] = ResonatorBank::nextUnit(random) > 0.5f ? 1.0f : 0.0f;
        gateCount[s] = resonators.samplesFor(firstGate, firstWaitDivisor, ResonatorBank::nextUnit(random));
    }
}

void LiquidEffect::setSettings(const Settings& newSettings)
{
    settings = newSettings;
    // A faster rate lowers the first value and raises the second: rate 0 would give 0.08 and 3,
    // rate 1 gives 0.02 and 23.
    resonators.setMotion((1.0f - settings.rate) * 0.06f + 0.02f, settings.rate * 20.0f + 3.0f);
}

void LiquidEffect::drawWhatIsDue(float waitDivisor, float openChance) noexcept
{
    for (int stage = 0; stage < ResonatorBank::numStages; ++stage)
    {
        const auto s = static_cast<size_t>(stage);
        resonators.retuneIfDue(stage, bands[s], settings.tone, retuneWait, waitDivisor, random);
        // A due gate draws twice, for its state and then for its next wait, after any retune of
        // the same stage. Reordering these would hand each number to a different decision. The new
        // state may equal the old one.
        if (gateCount[s] < 1)
        {
            gate[s] = ResonatorBank::nextUnit(random) < openChance ? 1.0f : 0.0f;
            gateCount[s] = resonators.samplesFor(gateWait, waitDivisor, ResonatorBank::nextUnit(random));
        }
    }
}

void LiquidEffect::rest(int numSamples, float waitDivisor, float openChance) noexcept
{
    // The walk of a played block, in one stretch: the stages' retunes and
    // gates fall in the same samples and draw the same numbers, and the noise
    // draws, which nothing hears, are jumped over.
    resonators.walkChunk(
        numSamples, &gateCount, [&] { drawWhatIsDue(waitDivisor, openChance); },
        [this](int, int samples)
        {
            resonators.coast(samples, gain, gate, gainAttack, gainRelease);
            // Two draws per sample, one for each channel, as the noise loop in process makes: 32
            // samples skip 64 draws.
            jumpXorshift(random, static_cast<unsigned>(2 * samples));
        });
}

void LiquidEffect::process(float* left, float* right, int numSamples)
{
    // Unlike a resting block, a bypassed one also halts the stage motion and the generator.
    if (settings.mix < ResonatorBank::bypassMix)
        return;

    // At rate 1 waits are divided by 3.3, at rate 1/3 by 1.3. The chance of a gate opening runs
    // from 0.15 at depth 0 to 0.7 at depth 1.
    const float waitDivisor = settings.rate * 3.0f + 0.3f;
    const float openChance = settings.depth * 0.55f + 0.15f;
    if (idle.skipBlock(left, right, numSamples))
    {
        rest(numSamples, waitDivisor, openChance);
        return;
    }

    const float k = 1.0f / settings.resonance;
    const float drive = (settings.depth * 1.2f + 0.8f) * 0.125f;
    float* const channels[2] = { left, right };
    float wetPeak = 0.0f;

    for (int start = 0; start < numSamples; start += ResonatorBank::chunkSize)
    {
        const int length = std::min(ResonatorBank::chunkSize, numSamples - start);

        // The stage motion, the gates and the noise draws of the chunk, in the
        // generator's order: each sample's stage draws, then left, then right.
        resonators.walkChunk(
            length, &gateCount, [&] { drawWhatIsDue(waitDivisor, openChance); },
            [this](int first, int samples)
            {
                resonators.glideFrequencies(first, samples);
                resonators.gateStages(first, samples, gain, gate, gainAttack, gainRelease);
                for (int i = first; i < first + samples; ++i)
                    for (auto& w : white[static_cast<size_t>(i)])
                        w = 2.0f * ResonatorBank::nextUnit(random) - 1.0f;
            });
        // This follows the walk because the chunk's frequencies have to be in place first.
        resonators.computeCoefficients(length, rightDetune, k);

        for (int i = 0; i < length; ++i)
        {
            const auto n = static_cast<size_t>(i);
            std::array<float, 2> dry, x;
            for (size_t c = 0; c < dry.size(); ++c)
            {
                dry[c] = channels[c][start + i];
                const float level = resonators.follow(static_cast<int>(c), dry[c]);
                // The noise is scaled by the followed input level, so it swells and fades with the
                // signal. The feedback is what earlier samples left, since emit for this one runs
                // later.
                x[c] = dry[c] + white[n][c] * level * settings.noise +
                       resonators.feedbackState[c] * settings.feedback;
            }

            std::array<float, 2> sums;
            for (size_t c = 0; c < sums.size(); ++c)
                sums[c] = resonators.resonate(i, static_cast<int>(c), x[c], true);
            // Taken before drive and mix, so a low mix cannot make ringing resonators pass for
            // silence.
            wetPeak = std::max(wetPeak, EffectIdleGate::peakOf(sums[0], sums[1]));
            for (size_t c = 0; c < dry.size(); ++c)
                channels[c][start + i] =
                    resonators.emit(static_cast<int>(c), dry[c], fastTanh(drive * sums[c]), settings.mix);
        }
    }
    // An effect that never rested would by now have rung its states from
    // below the silence level towards nothing: cleared, they are closer to it.
    if (idle.afterBlock(std::max(wetPeak, resonators.statePeak()), numSamples))
        resonators.clearStates();
}

} // namespace tq
