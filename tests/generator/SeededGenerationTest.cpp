/*
 * Draws from the value generators in tq with seeded random sources and checks that equal seeds
 * give equal results and different seeds do not. A helper calls the generators in a fixed order
 * and flattens what they return, so two runs compare as whole vectors, length included. It
 * advances the source it is given, so a run can only be replayed from a new or reseeded source.
 * The other tests look at the first draws of neighbouring seeds and at the source a PatchGenerator
 * owns.
 */
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "generator/GatePatterns.h"
#include "generator/LFOCurveFamilies.h"
#include "generator/PatchGenerator.h"
#include "generator/SpectrumGenerators.h"
#include "generator/ValueDistributions.h"

#include <vector>

namespace
{
// One run of every value generator in a fixed order, flattened.
std::vector<float> generateAll(juce::Random& random)
{
    std::vector<float> values;
    const float weights[] = { 1.0f, 5.0f, 2.0f };
    for (int i = 0; i < 20; ++i)
    {
        values.push_back(tq::randUniform(random, -1.0f, 1.0f));
        values.push_back(tq::randLogUniform(random, 0.01f, 10.0f));
        values.push_back(tq::randKumaraswamy(random, 0.55f, 1.4f));
        values.push_back(tq::randNearCentre(random));
        values.push_back((float)tq::randWeightedIndex(random, weights, 3));
        values.push_back(tq::randDetuneCents(random));
        const auto [cutoff, resonance] = tq::randCutoff(random);
        values.insert(values.end(), { cutoff, resonance });
        for (auto mode : { tq::SpectrumMode::modulator, tq::SpectrumMode::carrier })
        {
            const auto s = tq::randomSpectrum(random, mode);
            values.insert(values.end(), s.begin(), s.end());
        }
        for (const auto& p : tq::randomLfoCurve(random))
            values.insert(values.end(), { p.x, p.y, p.tension, (float)p.type });
        const auto gate = tq::randomGatePattern(random);
        values.insert(values.end(), gate.begin(), gate.end());
    }
    return values;
}

TEST(SeededGeneration, TheSameSeedReplaysEveryValue)
{
    for (juce::int64 seed : { 0LL, 1LL, 987654321LL })
    {
        // The third source, one seed further on, shows that the match comes from the seed and not
        // from generators that ignore their source.
        auto first = tq::seededRandom(seed), second = tq::seededRandom(seed),
             other = tq::seededRandom(seed + 1);
        const auto values = generateAll(first);
        EXPECT_EQ(values, generateAll(second));
        EXPECT_NE(values, generateAll(other));
    }
}

// juce::Random seeded with 0, 1, 2, .. directly never gives true as its first
// nextBool, so a run of seeded generations would all start alike.
TEST(SeededGeneration, NeighbouringSeedsStartUnrelated)
{
    int firstBoolTrue = 0, firstCurveFamilyHigh = 0;
    for (int seed = 0; seed < 2000; ++seed)
    {
        firstBoolTrue += tq::seededRandom(seed).nextBool() ? 1 : 0;
        // nextInt(17) gives 0..16 and nine of those values are at least 8, hence the expected
        // share of 9/17, about 0.529.
        firstCurveFamilyHigh += tq::seededRandom(seed).nextInt(17) >= 8 ? 1 : 0;
    }
    EXPECT_NEAR(firstBoolTrue / 2000.0, 0.5, 0.05);
    EXPECT_NEAR(firstCurveFamilyHigh / 2000.0, 9.0 / 17.0, 0.05);
}

TEST(SeededGeneration, AGeneratorSeededAlikeDrawsAlike)
{
    TarquellProcessor processor;
    PatchGenerator generator{ processor };

    generator.setSeed(42);
    const auto values = generateAll(generator.randomSource());
    // Seeding again rewinds the source; without it the second run would carry on where the first
    // one stopped.
    generator.setSeed(42);
    EXPECT_EQ(generateAll(generator.randomSource()), values);

    PatchGenerator unseeded{ processor };
    EXPECT_NE(generateAll(unseeded.randomSource()), values);
}

} // namespace
