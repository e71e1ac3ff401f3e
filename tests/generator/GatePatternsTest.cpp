#include <gtest/gtest.h>

#include "generator/GatePatterns.h"
#include "generator/ValueDistributions.h"

#include <vector>

namespace
{
std::vector<int> setSteps(const std::vector<bool>& pattern)
{
    std::vector<int> steps;
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i])
            steps.push_back((int)i);
    return steps;
}

struct EuclideanCase
{
    int pulses, steps;
    size_t length;
    std::vector<int> set;
};

const std::vector<EuclideanCase> euclideanCases{
    { 3, 8, 8, { 2, 5, 7 } },
    { 5, 16, 16, { 3, 6, 9, 12, 15 } },
    { 1, 4, 4, { 3 } },
    { 4, 8, 8, { 1, 3, 5, 7 } },
    { 0, 8, 8, {} },
    { 8, 8, 8, { 0, 1, 2, 3, 4, 5, 6, 7 } },
    { 11, 4, 4, { 0, 1, 2, 3 } }, // more pulses than steps: every step
    { -2, 4, 4, {} },
    { 3, 0, 0, {} },
    { 3, -1, 0, {} },
};

TEST(GatePatterns, EuclideanPatternsSpreadPulsesEvenlyEndingOnTheLastStep)
{
    for (const auto& c : euclideanCases)
    {
        const auto pattern = tq::euclideanPattern(c.pulses, c.steps);
        EXPECT_EQ(pattern.size(), c.length) << c.pulses << ", " << c.steps;
        EXPECT_EQ(setSteps(pattern), c.set) << c.pulses << ", " << c.steps;
    }
}

// The gate's shape: blocks of 2 or 4 shaper steps, one per pattern step; a
// set block opens for the same number of steps from its start, an unset one
// stays shut, and the pattern is neither empty nor full.
TEST(GatePatterns, RandomGatesAreBlocksOpeningForTheSameLength)
{
    int lengths[5] = {};
    for (int seed = 0; seed < 2000; ++seed)
    {
        auto random = tq::seededRandom(seed);
        const auto steps = tq::randomGatePattern(random);

        bool shaped = false;
        for (int length : { 2, 4 })
        {
            int open = -1, setBlocks = 0;
            bool consistent = true;
            for (int block = 0; block < 32 / length && consistent; ++block)
            {
                int ones = 0;
                for (int j = 0; j < length; ++j)
                {
                    const float v = steps[(size_t)(block * length + j)];
                    consistent &= v == 0.0f || v == 1.0f;
                    consistent &= v == 0.0f || ones == j; // ones only from the block's start
                    ones += v == 1.0f ? 1 : 0;
                }
                if (ones > 0)
                {
                    consistent &= open < 0 || open == ones;
                    open = ones;
                    ++setBlocks;
                }
            }
            if (consistent && setBlocks >= 1 && setBlocks < 32 / length)
            {
                shaped = true;
                ++lengths[open];
            }
        }
        ASSERT_TRUE(shaped) << "seed " << seed;
    }
    EXPECT_GT(lengths[2], 0);
    EXPECT_GT(lengths[3], 0);
}

} // namespace
