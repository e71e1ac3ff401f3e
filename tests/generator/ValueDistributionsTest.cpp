/*
 * Tests the random value helpers in two ways. A table of distributions is sampled in bulk and
 * compared with the expected share of results per bin, while narrower tests check exact values,
 * bounds and the number of draws a call consumes. Draws are counted with a pair of equally seeded
 * sources: one goes through the helper, the other is advanced by hand, and their next integers
 * must agree. Fixed seeds keep the statistical checks repeatable.
 */
#include <gtest/gtest.h>

#include "generator/ValueDistributions.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr int draws = 40000;
constexpr double binTolerance = 0.012; // about four standard deviations at this many draws

// A half-open interval of results and the share of draws expected in it.
struct Bin
{
    double lo, hi, share;
};

// Bins need not cover lo..hi. A result in a gap counts in no bin but still counts towards the
// total, so shares need not add up to 1.
struct DistributionCase
{
    const char* name;
    std::function<float(juce::Random&)> draw;
    double lo, hi; // every result lies in lo..hi
    std::vector<Bin> bins;
};

// The chance of a result up to x. With a = 1, b = 3 and x = 0.25 it is 1 - 0.75^3, about 0.578,
// the share of the first quarter.
double kumaraswamyCdf(double x, double a, double b)
{
    return 1.0 - std::pow(1.0 - std::pow(x, a), b);
}

std::vector<Bin> kumaraswamyBins(double a, double b)
{
    std::vector<Bin> bins;
    // 0.25 is exact in binary, so the edge reaches exactly 1 and the loop makes four bins.
    for (double edge = 0.0; edge < 1.0; edge += 0.25)
        bins.push_back({ edge, edge + 0.25, kumaraswamyCdf(edge + 0.25, a, b) - kumaraswamyCdf(edge, a, b) });
    bins.back().hi = 1.0000001; // 1 itself belongs to the top bin
    return bins;
}

const float fourWeights[] = { 1.0f, 2.0f, 3.0f, 4.0f };
// Shared by the cutoff and resonance cases, because the resonance depends on which cutoff range
// was drawn.
const double lowChance = 0.33;

// Very narrow bins catch single values, such as exactly 0.5 near the centre or a resonance of 0,
// and bins with share 0 mark gaps that must stay empty. Detune leaves 0 in a quarter of the draws;
// small detunes take 0.4 of those, split between both signs, so each side gets 0.25 * 0.4 / 2 =
// 0.05. The larger intervals are checked on one side each. Resonance mixes both cutoff ranges:
// 0.33 * 0.06 + 0.67 * 0.46 gives about 0.328 for zero.
const std::vector<DistributionCase> distributions{
    { "uniform 2..6",
      [](juce::Random& r) { return tq::randUniform(r, 2.0f, 6.0f); },
      2.0,
      6.0,
      { { 2, 3, 0.25 }, { 3, 4, 0.25 }, { 4, 5, 0.25 }, { 5, 6, 0.25 } } },
    { "log-uniform 1..1000",
      [](juce::Random& r) { return tq::randLogUniform(r, 1.0f, 1000.0f); },
      1.0,
      1000.0,
      { { 1, 10, 1.0 / 3 }, { 10, 100, 1.0 / 3 }, { 100, 1000.001, 1.0 / 3 } } },
    { "Kumaraswamy 1, 3", [](juce::Random& r) { return tq::randKumaraswamy(r, 1.0f, 3.0f); }, 0.0, 1.0,
      kumaraswamyBins(1.0, 3.0) },
    { "Kumaraswamy 0.75, 0.75", [](juce::Random& r) { return tq::randKumaraswamy(r, 0.75f, 0.75f); }, 0.0,
      1.0, kumaraswamyBins(0.75, 0.75) },
    { "Kumaraswamy 0.55, 1.4", [](juce::Random& r) { return tq::randKumaraswamy(r, 0.55f, 1.4f); }, 0.0, 1.0,
      kumaraswamyBins(0.55, 1.4) },
    { "near centre",
      [](juce::Random& r) { return tq::randNearCentre(r); },
      0.35,
      0.65,
      { { 0.35, 0.5, 0.1 }, { 0.5, 0.5000001, 0.8 }, { 0.5000001, 0.65001, 0.1 } } },
    { "weighted index 1, 2, 3, 4",
      [](juce::Random& r) { return (float)tq::randWeightedIndex(r, fourWeights, 4); },
      0.0,
      3.0,
      { { 0, 1, 0.1 }, { 1, 2, 0.2 }, { 2, 3, 0.3 }, { 3, 4, 0.4 } } },
    { "detune cents",
      [](juce::Random& r) { return tq::randDetuneCents(r); },
      -1000.0,
      1000.0,
      { { -0.5, 0.5, 0.75 },
        { 7.5, 104.5, 0.25 * 0.4 / 2 },
        { -104.5, -7.5, 0.25 * 0.4 / 2 },
        { 999.5, 1000.5, 0.25 * 0.18 / 2 },
        { 699.5, 700.5, 0.25 * 0.14 / 2 },
        { -200.5, -199.5, 0.25 * 0.12 / 2 },
        { 399.5, 400.5, 0.25 * 0.08 / 2 },
        { -300.5, -299.5, 0.25 * 0.08 / 2 } } },
    { "cutoff",
      [](juce::Random& r) { return tq::randCutoff(r).first; },
      25.0,
      18000.0,
      { { 25, 150.001, lowChance }, { 150.001, 300, 0.0 }, { 300, 18000.001, 1.0 - lowChance } } },
    { "resonance",
      [](juce::Random& r) { return tq::randCutoff(r).second; },
      0.0,
      0.9,
      { { 0, 0.0000001, lowChance * 0.06 + (1 - lowChance) * 0.46 },
        { 0.0000001, 0.4, 0.0 },
        { 0.4, 0.9000001, lowChance * 0.94 + (1 - lowChance) * 0.54 } } },
};

TEST(ValueDistributions, StayInRangeAndFillItAsShaped)
{
    for (const auto& distribution : distributions)
    {
        SCOPED_TRACE(distribution.name);
        // Each case starts from the same seed, so adding or reordering cases does not alter the
        // draws of the others.
        juce::Random random(1234);
        std::vector<int> counts(distribution.bins.size(), 0);
        for (int i = 0; i < draws; ++i)
        {
            const double v = distribution.draw(random);
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_GE(v, distribution.lo);
            ASSERT_LE(v, distribution.hi);
            for (size_t b = 0; b < distribution.bins.size(); ++b)
                if (v >= distribution.bins[b].lo && v < distribution.bins[b].hi)
                    ++counts[b];
        }
        for (size_t b = 0; b < distribution.bins.size(); ++b)
            EXPECT_NEAR((double)counts[b] / draws, distribution.bins[b].share, binTolerance)
                << "bin " << distribution.bins[b].lo << ".." << distribution.bins[b].hi;
    }
}

TEST(ValueDistributions, DetuneIsZeroASmallWholeDetuneOrAMusicalInterval)
{
    juce::Random random(99);
    for (int i = 0; i < draws; ++i)
    {
        const float magnitude = std::abs(tq::randDetuneCents(random));
        // Small detunes are whole cents from 8 to 104. Whole numbers of this size are exact in a
        // float, so comparing with == is sound here and for the intervals.
        const bool small = magnitude >= 8.0f && magnitude <= 104.0f && magnitude == std::round(magnitude);
        const bool interval = magnitude == 200.0f || magnitude == 300.0f || magnitude == 400.0f ||
                              magnitude == 700.0f || magnitude == 1000.0f;
        ASSERT_TRUE(magnitude == 0.0f || small || interval) << magnitude;
    }
}

// The first draw alone decides whether an operator stays in tune, so the same
// draws give the same detune wherever they are replayed.
TEST(ValueDistributions, DetuneIsZeroExactlyWhenItsFirstDrawIsBelowThreeQuarters)
{
    for (int seed = 0; seed < 2000; ++seed)
    {
        auto random = tq::seededRandom(seed), reference = tq::seededRandom(seed);
        const float cents = tq::randDetuneCents(random);
        // Repeats the helper's first draw on the twin source to predict whether the result is
        // zero.
        const bool inTune = reference.nextFloat() < 0.75f;
        ASSERT_EQ(cents == 0.0f, inTune) << "seed " << seed;
        if (inTune)
        {
            // Equal next integers show that both sources stand at the same place, one draw in.
            ASSERT_EQ(random.nextInt(), reference.nextInt()) << "an operator in tune draws once";
        }
    }
}

TEST(ValueDistributions, ResonanceFollowsTheCutoffRangeAndFallsAsTheCutoffRises)
{
    juce::Random random(7);
    double lowerHalfSum = 0.0, upperHalfSum = 0.0;
    int lowerHalf = 0, upperHalf = 0;
    for (int i = 0; i < draws; ++i)
    {
        const auto [cutoff, resonance] = tq::randCutoff(random);
        // Zero means no resonance and lies below both ranges. Counting it would break the bounds
        // and pull down the averages.
        if (resonance == 0.0f)
            continue;
        // Cutoffs come from 25..150 or 300..18000, so 150 separates the two ranges without
        // ambiguity.
        if (cutoff <= 150.0f)
        {
            ASSERT_GE(resonance, 0.55f);
            ASSERT_LE(resonance, 0.9f);
        }
        else
        {
            ASSERT_GE(resonance, 0.4f);
            ASSERT_LE(resonance, 0.85f);
            // Split the upper range at its log-middle (about 2324 Hz).
            (cutoff < 2324.0f ? lowerHalfSum : upperHalfSum) += resonance;
            ++(cutoff < 2324.0f ? lowerHalf : upperHalf);
        }
    }
    // The margin of 0.1 asks for a clear fall across the upper range, not just a difference that
    // chance could produce.
    EXPECT_GT(lowerHalfSum / lowerHalf, upperHalfSum / upperHalf + 0.1);
}

// The value each call gives and whether the next draw is still the first one
// a fresh source would give (no draw was consumed).
struct EdgeCase
{
    const char* name;
    std::function<float(juce::Random&)> call;
    float expected;
    int drawsConsumed;
};

// Only index 2 holds a usable weight; zero, NaN and negative entries must never be picked.
const float unusableThenThree[] = { 0.0f, std::numeric_limits<float>::quiet_NaN(), 3.0f, -1.0f };
const float allZero[] = { 0.0f, 0.0f };

// An empty or reversed range gives its lower bound. The uniform helper then draws nothing, while
// the log-uniform and weighted ones still draw once, so later values in a seeded sequence do not
// shift when their arguments degenerate.
const std::vector<EdgeCase> edgeCases{
    { "uniform over an empty range", [](juce::Random& r) { return tq::randUniform(r, 0.5f, 0.5f); }, 0.5f,
      0 },
    { "uniform over a reversed range", [](juce::Random& r) { return tq::randUniform(r, 2.0f, 1.0f); }, 2.0f,
      0 },
    { "log-uniform over a reversed range", [](juce::Random& r) { return tq::randLogUniform(r, 5.0f, 1.0f); },
      5.0f, 1 },
    { "weighted index skips unusable weights",
      [](juce::Random& r) { return (float)tq::randWeightedIndex(r, unusableThenThree, 4); }, 2.0f, 1 },
    { "weighted index of all-zero weights",
      [](juce::Random& r) { return (float)tq::randWeightedIndex(r, allZero, 2); }, 0.0f, 1 },
    { "weighted index of no table",
      [](juce::Random& r) { return (float)tq::randWeightedIndex(r, nullptr, 3); }, 0.0f, 1 },
};

TEST(ValueDistributions, DegenerateArgumentsGiveFixedValuesAndDrawAsDocumented)
{
    for (const auto& edge : edgeCases)
    {
        SCOPED_TRACE(edge.name);
        for (int seed = 0; seed < 50; ++seed)
        {
            auto random = tq::seededRandom(seed), reference = tq::seededRandom(seed);
            EXPECT_EQ(edge.call(random), edge.expected);
            for (int i = 0; i < edge.drawsConsumed; ++i)
                reference.nextFloat();
            // If the call had consumed more or fewer draws than the table says, the two sources
            // would be out of step here.
            EXPECT_EQ(random.nextInt(), reference.nextInt());
        }
    }
}

TEST(ValueDistributions, LogUniformRaisesANonPositiveLowerBound)
{
    for (int seed = 0; seed < 50; ++seed)
    {
        auto a = tq::seededRandom(seed), b = tq::seededRandom(seed);
        // A lower bound of 0 has no logarithm, so it is raised to 0.000001. Equal seeds make both
        // calls use the same draw, which allows an exact comparison.
        EXPECT_EQ(tq::randLogUniform(a, 0.0f, 10.0f), tq::randLogUniform(b, 0.000001f, 10.0f));
    }
}

} // namespace
