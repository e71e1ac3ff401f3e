/*
 * Checks the 32-value amplitude spectra that the generator draws for modulators and carriers.
 * Large samples from randomSpectrum are held to general limits and to a table of expected kind
 * frequencies, while finishSpectrum gets a hand-made input whose result can be worked out exactly.
 * The formant, near-sine and notched generators are then called directly to check the shape each
 * one promises. A shared helper holds the limits common to them: finite amplitudes in 0..1 and a
 * fundamental, at index 0, of at least 0.1.
 */
#include <gtest/gtest.h>

#include "generator/SpectrumGenerators.h"
#include "generator/ValueDistributions.h"

#include <array>
#include <cmath>

namespace
{
using tq::SpectrumMode;

constexpr int spectra = 20000;

int overtoneCount(const tq::Spectrum& s)
{
    // Index 0 is the fundamental and is left out, so a pure sine counts as zero overtones.
    int count = 0;
    for (size_t i = 1; i < s.size(); ++i)
        count += s[i] > 0.0f ? 1 : 0;
    return count;
}

// A failed ASSERT returns from this helper only, so the calling test records the failure but
// carries on with its loop.
void expectPlayable(const tq::Spectrum& s)
{
    for (float a : s)
    {
        ASSERT_TRUE(std::isfinite(a));
        ASSERT_GE(a, 0.0f);
        ASSERT_LE(a, 1.0f);
    }
    ASSERT_GE(s[0], 0.1f);
}

struct ModeCase
{
    SpectrumMode mode;
    const char* name;
    // Indexed by the kind number that randomSpectrum reports; the chances of one mode add up to 1.
    std::array<double, tq::numSpectrumKinds> kindChances;
};

const ModeCase modes[] = {
    { SpectrumMode::modulator, "modulator", { 0.30, 0.12, 0.14, 0.12, 0.09, 0.05, 0.18 } },
    { SpectrumMode::carrier, "carrier", { 0.26, 0.16, 0.09, 0.20, 0.07, 0.12, 0.10 } },
};

TEST(SpectrumGenerators, RandomSpectraArePlayableAndKindsFollowTheirChances)
{
    for (const auto& mode : modes)
    {
        SCOPED_TRACE(mode.name);
        juce::Random random(2024);
        std::array<int, tq::numSpectrumKinds> kinds{};
        for (int i = 0; i < spectra; ++i)
        {
            // Starting at -1 makes the range check below fail if the call never reports a kind.
            int kind = -1;
            const auto s = tq::randomSpectrum(random, mode.mode, &kind);
            ASSERT_GE(kind, 0);
            ASSERT_LT(kind, tq::numSpectrumKinds);
            ++kinds[(size_t)kind];
            expectPlayable(s);
            ASSERT_GT(overtoneCount(s), 0) << "kind " << kind;

            if (mode.mode == SpectrumMode::modulator)
            {
                ASSERT_LE(overtoneCount(s), 8) << "kind " << kind;
                // Modulators taper over the upper half: index 16 may reach exp(-0.35), about 0.70,
                // and index 31 only exp(-5.6), about 0.004. The 1e-6 leaves room for float
                // rounding.
                for (int k = 0; k < 16; ++k)
                    ASSERT_LE(s[(size_t)(16 + k)], std::exp(-0.35 * (k + 1)) + 1e-6) << "kind " << kind;
            }
        }
        for (int k = 0; k < tq::numSpectrumKinds; ++k)
            EXPECT_NEAR((double)kinds[(size_t)k] / spectra, mode.kindChances[(size_t)k], 0.015)
                << "kind " << k;
    }
}

TEST(SpectrumGenerators, FinishingLimitsAmplitudesAndThinsModulators)
{
    // The first four entries each break a different limit: a fundamental that is too weak, a NaN,
    // a value above 1 and a negative one.
    tq::Spectrum wild{};
    wild[0] = 0.01f;
    wild[1] = std::numeric_limits<float>::quiet_NaN();
    wild[2] = 3.0f;
    wild[3] = -1.0f;
    for (int i = 4; i < 32; ++i)
        wild[(size_t)i] = 0.01f * (float)i; // every one of them positive

    auto carrier = wild;
    tq::finishSpectrum(carrier, SpectrumMode::carrier);
    EXPECT_EQ(carrier[0], 0.1f);
    EXPECT_EQ(carrier[1], 0.0f);
    EXPECT_EQ(carrier[2], 1.0f);
    EXPECT_EQ(carrier[3], 0.0f);
    // Index 2 and the 28 indices 4..31 stay positive, which makes 29; a carrier is not thinned.
    EXPECT_EQ(overtoneCount(carrier), 29);

    auto modulator = wild;
    tq::finishSpectrum(modulator, SpectrumMode::modulator);
    // The eight loudest overtones stay: index 2 and the seven highest ones,
    // which then taper.
    EXPECT_EQ(overtoneCount(modulator), 8);
    EXPECT_EQ(modulator[2], 1.0f);
    for (int i = 3; i < 25; ++i)
        EXPECT_EQ(modulator[(size_t)i], 0.0f) << i;
    // The loudest are chosen before the taper. Index 25 ends as 0.25 * exp(-3.5), about 0.0076,
    // which is less than the 0.15 of the dropped index 15, so tapering first would keep a
    // different set.
    for (int i = 25; i < 32; ++i)
        EXPECT_FLOAT_EQ(modulator[(size_t)i], 0.01f * (float)i * (float)std::exp(-0.35 * (i - 16 + 1))) << i;
}

TEST(SpectrumGenerators, CarrierFormantsPlaceOnePeakInEachBand)
{
    // Inclusive index ranges that together cover 3..30, which is why indices 1, 2 and 31 must stay
    // at zero.
    const int bands[][2] = { { 3, 11 }, { 12, 20 }, { 21, 30 } };
    for (int seed = 0; seed < 500; ++seed)
    {
        auto random = tq::seededRandom(seed);
        const auto s = tq::formantSpectrum(random, SpectrumMode::carrier, 3);
        expectPlayable(s);
        EXPECT_EQ(s[0], 1.0f);
        for (int i : { 1, 2, 31 })
            EXPECT_EQ(s[(size_t)i], 0.0f) << "seed " << seed << " index " << i;
        for (const auto& band : bands)
        {
            float peak = 0.0f;
            for (int i = band[0]; i <= band[1]; ++i)
                peak = std::max(peak, s[(size_t)i]);
            EXPECT_GE(peak, 0.4f) << "seed " << seed << " band from " << band[0];
            EXPECT_LE(peak, 0.9f) << "seed " << seed << " band from " << band[0];
        }
    }
}

TEST(SpectrumGenerators, NamedKindsArePlayableInBothModes)
{
    for (const auto& mode : modes)
    {
        SCOPED_TRACE(mode.name);
        juce::Random random(5);
        for (int i = 0; i < 2000; ++i)
        {
            const auto nearSine = tq::nearSineSpectrum(random, mode.mode);
            expectPlayable(nearSine);
            EXPECT_EQ(nearSine[0], 1.0f);
            for (size_t h = 3; h < nearSine.size(); ++h)
                ASSERT_EQ(nearSine[h], 0.0f);

            expectPlayable(tq::formantSpectrum(random, mode.mode, 0));
            expectPlayable(tq::formantSpectrum(random, mode.mode, 9));

            const auto notched = tq::notchedSpectrum(random, mode.mode);
            expectPlayable(notched);
            // The count starts at index 2 and compares with exactly 0, so a notch has to silence
            // its overtones completely rather than just lower them.
            EXPECT_GE(std::count(notched.begin() + 2, notched.end(), 0.0f), 2);
        }
    }
}

} // namespace
