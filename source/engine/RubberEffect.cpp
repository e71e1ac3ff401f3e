#include "engine/RubberEffect.h"

#include "engine/EffectModulation.h"

#include <cmath>

namespace tq
{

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
constexpr RandomWait firstRetune{ 0.08f, 0.02f };
constexpr float firstWaitDivisor = 3.3f;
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

    random = seed;
    for (int stage = 0; stage < ResonatorBank::numStages; ++stage)
        resonators.seedStage(stage, bands[static_cast<size_t>(stage)], firstRetune, firstWaitDivisor, random);
}

void RubberEffect::setSettings(const Settings& newSettings)
{
    settings = newSettings;
    resonators.setMotion((1.0f - settings.warp) * 0.04f + 0.015f, settings.warp * 30.0f + 5.0f);
}

void RubberEffect::process(float* left, float* right, int numSamples)
{
    if (settings.mix < ResonatorBank::bypassMix)
        return;

    // rate already holds warp x 3 + 0.3, so the waits shrink as 9 warp + 1.2.
    const float waitDivisor = settings.rate * 3.0f + 0.3f;
    const float k = 1.0f / settings.resonance;
    float* const channels[2] = { left, right };

    for (int i = 0; i < numSamples; ++i)
    {
        for (int stage = 0; stage < ResonatorBank::numStages; ++stage)
            resonators.advanceStage(stage, bands[static_cast<size_t>(stage)], settings.tone, retuneWait,
                                    waitDivisor, random);
        resonators.updateCoefficients(rightDetune, k);

        for (int c = 0; c < 2; ++c)
        {
            const float dry = channels[c][i];
            resonators.follow(c, dry);
            const float x = std::tanh(dry * settings.drive) +
                            resonators.feedbackState[static_cast<size_t>(c)] * settings.feedback;

            float sum = 0.0f;
            for (int stage = 0; stage < ResonatorBank::numStages; ++stage)
                sum += resonators.bandPass(c, stage, x);

            channels[c][i] = resonators.emit(c, dry, std::tanh(sum * 0.125f * 1.2f), settings.mix);
        }
    }
}

} // namespace tq
