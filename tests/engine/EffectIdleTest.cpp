#include "engine/DelayEffect.h"
#include "engine/EffectTestSupport.h"
#include "engine/LiquidEffect.h"
#include "engine/ReverbEffect.h"
#include "engine/RubberEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// An effect rests once its input and its own sound have been silent long
// enough, and what it then plays differs from an effect that never rests by
// less than -120 dB, through the rest and after it resumes.
namespace
{
using tq::test::ModulationSums;
using tq::test::StereoSignal;

constexpr double rate = 48000.0;
constexpr int block = 512;

// Noise, a long silence, noise again, and the tail after it.
StereoSignal phrase()
{
    const int burst = (int)(0.2 * rate), gap = (int)(14.0 * rate), tail = (int)(1.0 * rate);
    StereoSignal signal(2 * burst + gap + tail);
    const auto noise = StereoSignal::noise(burst, 7);
    for (int i = 0; i < burst; ++i)
        for (int at : { i, burst + gap + i })
        {
            signal.left[(size_t)at] = 0.5f * noise.left[(size_t)i];
            signal.right[(size_t)at] = 0.5f * noise.right[(size_t)i];
        }
    return signal;
}

struct Run
{
    StereoSignal output{ 0 };
    bool restedInTheGap = false, awakeInTheSecondBurst = false;
};

template <typename Effect>
Run render(const typename Effect::Settings& settings, bool mayRest)
{
    Effect effect;
    effect.prepare(rate);
    effect.setSettings(settings);
    effect.idleGate().setEnabled(mayRest);

    Run run;
    run.output = phrase();
    const auto restingAt = [&](double seconds, int start, int n)
    {
        const int at = (int)(seconds * rate);
        return start + n <= at && start + n > at - block && effect.idleGate().isResting();
    };
    for (int start = 0; start < run.output.size(); start += block)
    {
        const int n = std::min(block, run.output.size() - start);
        effect.process(run.output.left.data() + start, run.output.right.data() + start, n);
        run.restedInTheGap |= restingAt(14.2, start, n);
        run.awakeInTheSecondBurst |=
            !effect.idleGate().isResting() && start > (int)(14.2 * rate) && start + n < (int)(14.4 * rate);
    }
    return run;
}

struct Case
{
    const char* name;
    std::function<std::pair<Run, Run>()> runs; // resting, never resting
};

template <typename Effect>
Case makeCase(const char* name, typename Effect::Settings settings)
{
    return { name, [settings]
             { return std::make_pair(render<Effect>(settings, true), render<Effect>(settings, false)); } };
}

TEST(EffectIdle, ARestingEffectPlaysWithinMinus120DecibelsOfOneThatNeverRests)
{
    const ModulationSums none;
    const Case cases[] = {
        makeCase<tq::DelayEffect>(
            "delay, long feedback",
            tq::DelayEffect::settingsFrom({ 0.3f, 0, 0.6f, 0.3f, 0.5f, 0, 0.5f }, none.data(), 120.0f)),
        makeCase<tq::ReverbEffect>(
            "reverb", tq::ReverbEffect::settingsFrom({ 0.3f, 0.2f, 0.5f, 1.0f, 50.0f }, none.data())),
        makeCase<tq::LiquidEffect>(
            "liquid", tq::LiquidEffect::settingsFrom({ 0.5f, 0.5f, 0.5f, 0.5f, 0.6f }, none.data())),
        makeCase<tq::RubberEffect>(
            "rubber", tq::RubberEffect::settingsFrom({ 0.5f, 0.5f, 0.5f, 0.6f, 0.5f }, none.data())),
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto [resting, reference] = c.runs();
        EXPECT_TRUE(resting.restedInTheGap);
        EXPECT_TRUE(resting.awakeInTheSecondBurst);

        float largest = 0.0f, difference = 0.0f;
        for (size_t i = 0; i < resting.output.left.size(); ++i)
            for (auto [a, b] : { std::pair{ resting.output.left[i], reference.output.left[i] },
                                 std::pair{ resting.output.right[i], reference.output.right[i] } })
            {
                ASSERT_TRUE(std::isfinite(a));
                largest = std::max(largest, std::abs(b));
                difference = std::max(difference, std::abs(a - b));
            }
        EXPECT_GT(largest, 0.01f) << "the effect made no sound to compare";
        EXPECT_LE(difference, 1.0e-6f) << "-120 dB";
    }
}
} // namespace
