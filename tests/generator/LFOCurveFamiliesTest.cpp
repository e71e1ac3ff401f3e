/*
 * Checks the curve generators over many seeds. One shared helper holds the rules that every
 * finished curve must meet, and both the family sweep and the repair test for finishCurve() go
 * through it. The other tests pin what the helper can't see: the order of random draws in a ramp,
 * the shape typical of a family, and the exact points a gate pattern turns into.
 */
#include <gtest/gtest.h>

#include "generator/LFOCurveFamilies.h"
#include "generator/ValueDistributions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using Curve = std::vector<tq::CurvePoint>;

bool onGrid(float x)
{
    // Positions are multiples of 0.001. The tolerance is a hundredth of a grid step, because a
    // float such as 0.063 times 1000 need not come out as exactly 63.
    return std::abs(x * 1000.0f - std::round(x * 1000.0f)) < 0.01f;
}

// Closed and clean, as every generated curve must be.
void expectClosedAndClean(const Curve& curve)
{
    // A fatal failure returns from this helper only, which keeps front() and back() off an empty
    // curve; the caller carries on unless it checks for failure itself.
    ASSERT_GE(curve.size(), 2u);
    EXPECT_EQ(curve.front().x, 0.0f);
    EXPECT_EQ(curve.back().x, 1.0f);
    EXPECT_EQ(curve.back().y, curve.front().y);
    EXPECT_EQ(curve.back().tension, 0.0f);
    for (size_t i = 0; i < curve.size(); ++i)
    {
        const auto& p = curve[i];
        EXPECT_TRUE(onGrid(p.x)) << "point " << i << " x " << p.x;
        if (i > 0)
        {
            // Neighbours must be a full grid step of 0.001 apart; asking for 0.0009 leaves room
            // for float rounding.
            EXPECT_GT(p.x, curve[i - 1].x + 0.0009f) << "point " << i;
        }
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 1.0f);
        EXPECT_GE(p.tension, -tq::generatedTensionLimit);
        EXPECT_LE(p.tension, tq::generatedTensionLimit);
        EXPECT_TRUE(p.type == tq::CurvePoint::bendType || p.type == tq::CurvePoint::stepType);
    }
}

struct Family
{
    const char* name;
    std::function<Curve(juce::Random&)> make;
};

const std::vector<Family> families{
    { "random", tq::randomLfoCurve },
    { "ramp", tq::rampCurve },
    { "stairs", tq::stairsCurve },
    { "gate", tq::gateCurve },
    { "random steps", tq::randomStepsCurve },
    { "envelope", tq::envelopeCurve },
    { "wobbled sine", tq::wobbleSineCurve },
    { "irregular", tq::irregularCurve },
};

TEST(LFOCurveFamilies, EveryFamilyGivesClosedCleanCurves)
{
    for (const auto& family : families)
    {
        SCOPED_TRACE(family.name);
        for (int seed = 0; seed < 1000; ++seed)
        {
            auto random = tq::seededRandom(seed);
            SCOPED_TRACE(seed);
            expectClosedAndClean(family.make(random));
            // Ends the whole test at the first bad curve, so that one broken family doesn't report
            // up to a thousand seeds.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// A signed tension draws its coin before its magnitude, as every signed value
// of the generator does: the same draws give the same bends.
TEST(LFOCurveFamilies, ARampDrawsEachTensionsSignBeforeItsMagnitude)
{
    const auto signedTension = [](juce::Random& r)
    {
        // The sign is drawn in a statement of its own, since C++ doesn't fix the order of two
        // draws within one product. The magnitude runs from 0.45 to just under 0.88: a draw of 0.5
        // gives 0.665.
        const float sign = r.nextBool() ? 1.0f : -1.0f;
        return sign * (0.45f + 0.43f * r.nextFloat());
    };

    int withMiddlePoint = 0;
    for (int seed = 0; seed < 200; ++seed)
    {
        SCOPED_TRACE(seed);
        // Two generators with the same seed: rampCurve() uses one, and the test replays its draws
        // on the other. A draw added, removed or moved in rampCurve() has to be mirrored below, or
        // the later comparisons read the wrong numbers.
        auto random = tq::seededRandom(seed), reference = tq::seededRandom(seed);
        const auto ramp = tq::rampCurve(random);

        reference.nextBool();  // rising or falling
        reference.nextFloat(); // the low end
        reference.nextFloat(); // the high end
        EXPECT_EQ(ramp.front().tension, signedTension(reference));
        if (reference.nextBool())
        {
            ASSERT_EQ(ramp.size(), 4u);
            reference.nextFloat(); // where the middle point sits
            reference.nextFloat(); // and how high
            EXPECT_EQ(ramp[1].tension, signedTension(reference));
            ++withMiddlePoint;
        }
    }
    // The branch is a coin toss, so about 100 of the 200 seeds should take it; this guards against
    // the second tension never being compared.
    EXPECT_GT(withMiddlePoint, 50);
}

TEST(LFOCurveFamilies, FamiliesKeepTheirCharacter)
{
    for (int seed = 0; seed < 300; ++seed)
    {
        // One generator feeds all three families in turn, so the stairs and gate of a seed also
        // depend on how many draws the families before them took.
        auto random = tq::seededRandom(seed);

        const auto envelope = tq::envelopeCurve(random);
        ASSERT_EQ(envelope.size(), 4u);
        EXPECT_EQ(envelope[0].y, 0.0f);
        EXPECT_GE(envelope[1].y, 0.85f); // the fast rise
        EXPECT_LE(envelope[1].x, 0.12f);
        EXPECT_LT(envelope[2].y, envelope[1].y);

        // Stairs sit on the levels k / L of one level count L in 3..6.
        const auto stairs = tq::stairsCurve(random);
        // A level count fits when y * levels is whole for every point. Heights 0, 0.25 and 0.75
        // fail at 3, where 0.25 * 3 = 0.75, and pass at 4.
        bool onLevels = false;
        for (int levels = 3; levels <= 6 && !onLevels; ++levels)
            onLevels = std::all_of(stairs.begin(), stairs.end(),
                                   [levels](const tq::CurvePoint& p)
                                   { return std::abs(p.y * levels - std::round(p.y * levels)) < 1e-4f; });
        EXPECT_TRUE(onLevels) << "seed " << seed;

        const auto gate = tq::gateCurve(random);
        // Leaves out the last point, which only closes the curve.
        for (size_t i = 0; i + 1 < gate.size(); ++i)
        {
            EXPECT_EQ(gate[i].type, tq::CurvePoint::stepType);
            EXPECT_TRUE(gate[i].y == 0.0f || gate[i].y == 1.0f);
        }
    }
}

struct PatternCase
{
    const char* name;
    std::vector<bool> pattern;
    float duty;
    std::vector<tq::CurvePoint> expected;
};

// In the first case a step is 1/8 = 0.125 wide and half of it is 0.0625, which lands on the grid
// as 0.063; unset steps add no points. In the second, 0.9 of a 0.25 step is 0.225, so the steps
// shut at 0.475 and 0.975, and a shut point at 0 is needed because the first step is unset. The
// last point repeats the first one's height.
const std::vector<PatternCase> patternCases{
    { "first of eight, half open",
      { true, false, false, false, false, false, false, false },
      0.5f,
      { { 0.0f, 1.0f, 0.0f, 1 }, { 0.063f, 0.0f, 0.0f, 1 }, { 1.0f, 1.0f, 0.0f, 0 } } },
    { "second and fourth of four, duty limited to 0.9",
      { false, true, false, true },
      1.5f,
      { { 0.0f, 0.0f, 0.0f, 1 },
        { 0.25f, 1.0f, 0.0f, 1 },
        { 0.475f, 0.0f, 0.0f, 1 },
        { 0.75f, 1.0f, 0.0f, 1 },
        { 0.975f, 0.0f, 0.0f, 1 },
        { 1.0f, 0.0f, 0.0f, 0 } } },
    { "nothing set",
      { false, false, false, false },
      0.5f,
      { { 0.0f, 0.0f, 0.0f, 1 }, { 1.0f, 0.0f, 0.0f, 0 } } },
};

TEST(LFOCurveFamilies, PatternCurvesOpenEachSetStepForItsDuty)
{
    for (const auto& c : patternCases)
    {
        SCOPED_TRACE(c.name);
        const auto curve = tq::patternCurve(c.pattern, c.duty);
        ASSERT_EQ(curve.size(), c.expected.size());
        for (size_t i = 0; i < curve.size(); ++i)
        {
            // Positions are computed and may be a few float steps off; heights and types are plain
            // 0 or 1 and must match exactly.
            EXPECT_FLOAT_EQ(curve[i].x, c.expected[i].x) << i;
            EXPECT_EQ(curve[i].y, c.expected[i].y) << i;
            EXPECT_EQ(curve[i].type, c.expected[i].type) << i;
        }
    }
}

TEST(LFOCurveFamilies, FinishingRepairsAnyPointList)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In turn: no points; a single one; points out of order, out of range and sharing an x; three
    // on one x plus one half a grid step before the end; and a point made of NaN.
    const std::vector<Curve> inputs{
        {},
        { { 0.4f, 0.9f, 0.5f, 0 } },
        { { 0.7f, 2.0f, 3.0f, 0 }, { 0.2f, -1.0f, -3.0f, 1 }, { 0.2f, 0.3f, 0.0f, 0 } },
        { { 0.5f, 0.5f, 0.0f, 0 },
          { 0.5f, 0.6f, 0.0f, 0 },
          { 0.5f, 0.7f, 0.0f, 0 },
          { 0.9995f, 0.2f, 0.9f, 0 } },
        { { nan, nan, nan, 0 }, { 0.3f, 0.2f, 0.1f, 1 }, { 1.0f, 0.8f, 0.5f, 0 } },
    };
    for (auto curve : inputs)
    {
        tq::finishCurve(curve);
        expectClosedAndClean(curve);
    }

    Curve single{ { 0.4f, 0.9f, 0.5f, 0 } };
    tq::finishCurve(single);
    ASSERT_EQ(single.size(), 2u);
    EXPECT_EQ(single[0].y, 0.5f); // too few points: the flat line
}

} // namespace
