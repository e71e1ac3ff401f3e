/*
 * Checks the one-channel filter, its cutoff mapping and the scalar shaping stages against results
 * worked out another way. The filter's gain is measured on a sine once its transient has passed
 * and compared with a closed formula for the same settings. tq::CutoffMapping keeps state between
 * calls, so it is compared with the free function tq::modulatedCutoff, and its certainlyNear needs
 * an earlier map call to judge from. The stages are checked for limits, exact bypass, offset
 * removal and rounding error.
 */
#include <gtest/gtest.h>

#include "engine/ShapingStages.h"
#include "engine/StateVariableFilter.h"

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using tq::StateVariableFilter;

constexpr double pi = 3.14159265358979323846;

// Steady-state gain of the filter for a sine of frequency f.
double measuredGain(StateVariableFilter& filter, int type, double f)
{
    StateVariableFilter::State state;
    double in = 0.0, out = 0.0;
    // At the 48 kHz the caller sets, each stretch lasts one second, so a tone at a whole number of
    // Hz fills the measured part with whole cycles.
    const int settle = 48000, length = 48000;
    for (int i = 0; i < settle + length; ++i)
    {
        const double x = std::sin(2.0 * pi * f * i / filter.sampleRate);
        const double y = filter.processSample(x, type, state);
        if (i >= settle)
        {
            in += x * x;
            out += y * y;
        }
    }
    return std::sqrt(out / in);
}

// The analog prototype of the filter, evaluated at the prewarped frequency:
// the trapezoidal filter matches it exactly.
double expectedGain(int type, double fc, double res, double f, double sampleRate)
{
    // The floor keeps the damping above zero: res 0.7 gives 0.6, but res 1 gives 0.01 instead of
    // 0, which would make the gain at the cutoff infinite.
    const double k = std::max(2.0 - 2.0 * res, 0.01);
    // Both frequencies go through the tangent, so a tone at the cutoff gives w = 1. There d
    // shrinks to k * s, and the low-pass gain is 1 / k: about 1.67 for the 300 Hz case.
    const double w = std::tan(pi * f / sampleRate) / std::tan(pi * fc / sampleRate);
    const std::complex<double> s(0.0, w);
    const std::complex<double> d = s * s + k * s + 1.0;
    switch (type)
    {
        case StateVariableFilter::LowPass:
            return std::abs(1.0 / d);
        case StateVariableFilter::HighPass:
            return std::abs(s * s / d);
        case StateVariableFilter::BandPass:
            return std::abs(s / d);
        default:
            return std::abs((s * s + 1.0) / d);
    }
}

TEST(StateVariableFilter, ResponseMatchesTheAnalogPrototype)
{
    struct Case
    {
        int type;
        float cutoff, res;
        double tone;
    };
    const Case cases[] = {
        { StateVariableFilter::LowPass, 1000.0f, 0.0f, 250.0 },
        { StateVariableFilter::LowPass, 1000.0f, 0.0f, 4000.0 },
        { StateVariableFilter::LowPass, 300.0f, 0.7f, 300.0 },
        { StateVariableFilter::HighPass, 2000.0f, 0.0f, 500.0 },
        { StateVariableFilter::BandPass, 800.0f, 0.5f, 800.0 },
        { StateVariableFilter::Notch, 1000.0f, 0.2f, 1100.0 },
        { StateVariableFilter::LowPass, 12000.0f, 1.0f, 12000.0 },
        { StateVariableFilter::Notch, 5000.0f, 0.0f, 5000.0 },
    };
    for (const auto& c : cases)
    {
        StateVariableFilter filter;
        filter.setSampleRate(48000.0);
        filter.setCutoffAndResonance(c.cutoff, c.res);
        const double expected = expectedGain(c.type, c.cutoff, c.res, c.tone, 48000.0);
        // The absolute part is needed for the 5000 Hz notch: its expected gain at its own centre
        // is 0, which leaves a relative tolerance no room.
        EXPECT_NEAR(measuredGain(filter, c.type, c.tone), expected, 0.01 * expected + 1e-3)
            << "type " << c.type << " cutoff " << c.cutoff << " res " << c.res << " tone " << c.tone;
    }
}

TEST(StateVariableFilter, CoefficientLimits)
{
    StateVariableFilter filter;
    filter.setSampleRate(32000.0);
    filter.setCutoffAndResonance(20000.0f, 1.0f);
    // 20000 Hz is above half of 32000 Hz, where the tangent has turned negative. The cutoff is
    // held at 0.49 of the sample rate, here 15680 Hz.
    EXPECT_DOUBLE_EQ(filter.g, std::tan(pi * 0.49));
    EXPECT_DOUBLE_EQ(filter.k, 0.01);

    // Both inputs lie below their ranges: 5 Hz is raised to 20 Hz, and res -1 counts as 0, as 2 -
    // 2 * -1 would give a k of 4.
    filter.setCutoffAndResonance(5.0f, -1.0f);
    EXPECT_DOUBLE_EQ(filter.g, std::tan(pi * 20.0 / 32000.0));
    EXPECT_DOUBLE_EQ(filter.k, 2.0);
}

TEST(StateVariableFilter, TinyStatesAreFlushedToZero)
{
    StateVariableFilter filter;
    filter.setCutoffAndResonance(1000.0f, 0.0f);
    StateVariableFilter::State state{ 1e-19, -1e-19 };
    filter.processSample(0.0, StateVariableFilter::LowPass, state);
    EXPECT_EQ(state.ic1, 0.0);
    EXPECT_EQ(state.ic2, 0.0);
}

TEST(StateVariableFilter, CutoffMappingIsNearlyTheIdentityAndWobblesByOctaves)
{
    for (float hz : { 20.0f, 100.0f, 1000.0f, 20000.0f })
        EXPECT_NEAR(tq::modulatedCutoff(hz, 0.0f, 0.5f, 0.0f), hz, hz * 1e-3f);
    // At full vein the third argument moves the cutoff two octaves either way: 1 gives 1000 * 4, 0
    // gives 1000 / 4.
    EXPECT_NEAR(tq::modulatedCutoff(1000.0f, 0.0f, 1.0f, 1.0f), 4000.0f, 4.0f);
    EXPECT_NEAR(tq::modulatedCutoff(1000.0f, 0.0f, 0.0f, 1.0f), 250.0f, 1.0f);
    EXPECT_FLOAT_EQ(tq::modulatedCutoff(1000.0f, 5.0f, 0.5f, 0.0f), 20000.0f);
    EXPECT_FLOAT_EQ(tq::modulatedCutoff(1000.0f, -5.0f, 0.5f, 0.0f), 20.0f);
}

TEST(ShapingStages, XorFlipsTheQuantisedBits)
{
    struct Case
    {
        float in, out;
    };
    // Read the outputs as integers over 32767. Zero has no bits set and returns the pattern,
    // 23130; full scale gives 32767 ^ 23130 = 9637. An input of 3 is clipped to full scale first,
    // while NaN and infinity come out as 0.
    for (const Case c : { Case{ 1.0f, 9637.0f / 32767.0f }, Case{ -1.0f, -9637.0f / 32767.0f },
                          Case{ 3.0f, 9637.0f / 32767.0f }, Case{ 0.0f, 23130.0f / 32767.0f },
                          Case{ NAN, 0.0f }, Case{ INFINITY, 0.0f } })
        EXPECT_FLOAT_EQ(tq::xorSample(c.in, tq::xorPattern), c.out) << c.in;
}

TEST(ShapingStages, FoldBelowItsThresholdLeavesSignalAndState)
{
    tq::FoldStage fold;
    // The bypass must return the input exactly and leave the stored samples alone, or a later run
    // of the fold would start from them.
    for (float x : { 0.3f, -0.8f, 0.0f })
        EXPECT_EQ(fold.process(x, 0.0009f), x);
    EXPECT_EQ(fold.previous, 0.0f);
    EXPECT_EQ(fold.y1, 0.0f);
}

TEST(ShapingStages, FullFoldStaysBoundedAndRemovesItsBias)
{
    tq::FoldStage fold;
    fold.pole = (float)tq::dcBlockerPole(48000.0);
    double sum = 0.0;
    // Two seconds, with the mean taken over the second one, after settling. It holds 220 whole
    // cycles, so the input itself sums to about zero there.
    const int n = 96000;
    for (int i = 0; i < n; ++i)
    {
        const float x = 0.8f * (float)std::sin(2.0 * pi * 220.0 * i / 48000.0);
        const float y = fold.process(x, 1.0f);
        ASSERT_TRUE(std::isfinite(y));
        ASSERT_LE(std::abs(y), 2.5f);
        if (i >= n / 2)
            sum += y;
    }
    EXPECT_NEAR(sum / (n / 2), 0.0, 0.01);
}

TEST(ShapingStages, DcBlockerRemovesAnOffset)
{
    tq::DCBlocker dc;
    dc.pole = tq::dcBlockerPole(48000.0);
    double y = 0.0;
    for (int i = 0; i < 48000; ++i)
        y = dc.process(0.5);
    EXPECT_NEAR(y, 0.0, 1e-4);
}

TEST(ShapingStages, DriveSaturatesAndScalesByVolume)
{
    EXPECT_FLOAT_EQ(tq::driveSample(0.5f, 1.0f, 0.5f), std::tanh(0.5f) * 0.5f);
    // Drive 40 acts as a gain of 10, since 0.5 * 10 = 5, and drive 0 in the next check acts as 1.
    EXPECT_FLOAT_EQ(tq::driveSample(0.5f, 40.0f, 1.0f), std::tanh(5.0f));
    EXPECT_FLOAT_EQ(tq::driveSample(0.5f, 0.0f, 1.0f), std::tanh(0.5f));
}

TEST(StateVariableFilter, ACutoffCertainlyNearIsNearOverEveryModulationItVouchesFor)
{
    // The filter skips the powers where the mapping vouches that the cutoff
    // stays within its threshold: that must hold for every move it vouches
    // for, small and large, near 0 Hz, near the top and past both limits.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int vouched = 0;
    for (int trial = 0; trial < 200000; ++trial)
    {
        tq::CutoffMapping mapping;
        const float cutoff = 20.0f + 19980.0f * unit(random) * unit(random);
        const float anchor = (unit(random) - 0.5f) * 1.2f;
        // Every other trial wobbles, its LFO value moving a little or a lot.
        const float vein = trial % 4 < 2 ? 0.0f : unit(random);
        const float v0 = unit(random);
        const float v = std::clamp(v0 + (unit(random) - 0.5f) * (trial % 8 < 4 ? 1e-3f : 1e-1f), 0.0f, 1.0f);
        // This call has to come before certainlyNear, which judges from what map worked out. The
        // shift of up to 1 Hz either way uses up part of the 1.49 Hz before the modulation moves
        // at all.
        const float from = mapping.map(cutoff, anchor, v0, vein) + (unit(random) - 0.5f) * 2.0f;
        const float scale = trial % 3 == 0 ? 1e-2f : (trial % 3 == 1 ? 1e-4f : 1e-6f);
        // A run's modulations from low to high, the anchor inside or not.
        const float low = anchor + (unit(random) - 0.5f) * scale;
        const float high = trial % 2 == 0 ? low : low + unit(random) * scale;
        // A wobble is passed for a single modulation and left at 0 for a spread. The condition
        // compares the two floats, not the trial number, because a tiny spread can round away and
        // make them equal; the check below must choose its arguments by the same condition.
        if (!mapping.certainlyNear(cutoff, low, high, high == low ? v : v0, high == low ? vein : 0.0f, from,
                                   1.49f))
            continue;
        ++vouched;
        for (int k = 0; k <= 8; ++k)
        {
            const float modulation = low + (high - low) * (float)k / 8.0f;
            const float heard = high == low ? tq::modulatedCutoff(cutoff, modulation, v, vein)
                                            : tq::modulatedCutoff(cutoff, modulation, 0.0f, 0.0f);
            ASSERT_LT(std::abs(heard - from), 1.49f)
                << cutoff << " " << anchor << " " << modulation << " " << from;
        }
    }
    EXPECT_GT(vouched, 10000); // the bound is not so loose that it never vouches

    // Nothing is vouched for before a first mapping, for another cutoff, or
    // for a modulation that is not a number.
    tq::CutoffMapping fresh;
    EXPECT_FALSE(fresh.certainlyNear(1000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1000.0f, 1.49f));
    const float at = fresh.map(1000.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(fresh.certainlyNear(1000.0f, 0.0f, 0.0f, 0.0f, 0.0f, at, 1.49f));
    // The cutoffs are 1 Hz apart, less than the 1.49 Hz allowed, so distance alone would not
    // explain the refusal.
    EXPECT_FALSE(fresh.certainlyNear(1001.0f, 0.0f, 0.0f, 0.0f, 0.0f, at, 1.49f));
    EXPECT_FALSE(fresh.certainlyNear(1000.0f, NAN, 0.0f, 0.0f, 0.0f, at, 1.49f));
    // A wobble needs one worked out first.
    EXPECT_FALSE(fresh.certainlyNear(1000.0f, 0.0f, 0.0f, 0.5f, 0.5f, at, 1.49f));
    const float wobbled = fresh.map(1000.0f, 0.0f, 0.5f, 0.5f);
    EXPECT_TRUE(fresh.certainlyNear(1000.0f, 0.0f, 0.0f, 0.5f, 0.5f, wobbled, 1.49f));
}

TEST(StateVariableFilter, CachedCutoffMappingGivesTheMappingEverySample)
{
    // One mapping lives through the whole loop, so a value kept too long would show. Cutoff steps
    // every 40 samples and modulation every 7, so they mostly change on different samples.
    tq::CutoffMapping mapping;
    for (int i = 0; i < 400; ++i)
    {
        // Held stretches and moves of each input, as the smoothers give them.
        const float cutoff = 200.0f + 50.0f * (float)(i / 40);
        const float modulation = 0.01f * (float)((i / 7) % 5) - 0.02f;
        const float v = 0.5f + 0.5f * std::sin(0.05f * (float)i);
        const float vein = i < 200 ? 0.0f : 0.6f;
        ASSERT_EQ(mapping.map(cutoff, modulation, v, vein), tq::modulatedCutoff(cutoff, modulation, v, vein))
            << i;
    }
}

TEST(ShapingStages, FastTanhIsWithinTwoFloatStepsOfTanh)
{
    // Steps between floats, counted on integers that order like the values
    // (so that -0 and 0 are one value and no difference overflows).
    auto floatSteps = [](float a, float b)
    {
        auto ordered = [](float f)
        {
            std::int32_t bits;
            std::memcpy(&bits, &f, sizeof f);
            // The integers of negative floats grow with magnitude, so subtracting from INT32_MIN
            // turns their order round: -0 becomes 0 and the negative float nearest to it becomes
            // -1.
            return bits < 0 ? (std::int64_t)INT32_MIN - bits : (std::int64_t)bits;
        };
        return std::abs(ordered(a) - ordered(b));
    };
    // The float library's tanh is itself a step off in places, so the
    // reference is tanh in double, rounded once.
    auto tanhRounded = [](float x) { return (float)std::tanh((double)x); };
    for (float x = -12.0f; x < 12.0f; x += 0.000731f)
        ASSERT_LE(floatSteps(tq::fastTanh(x), tanhRounded(x)), 2) << x;
    for (float x :
         { 0.0f, -0.0f, 1e-30f, -3e-9f, 9.9999e-5f, 1e-4f, 0.0155224f, 9.0f, 9.5f, -9.5f, 50.0f, -1e30f })
        EXPECT_LE(floatSteps(tq::fastTanh(x), tanhRounded(x)), 2) << x;
    EXPECT_EQ(tq::fastTanh(INFINITY), 1.0f);
    EXPECT_EQ(tq::fastTanh(-INFINITY), -1.0f);
    EXPECT_TRUE(std::isnan(tq::fastTanh(NAN)));
}

} // namespace
