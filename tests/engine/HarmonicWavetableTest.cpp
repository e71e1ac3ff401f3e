/*
 * Checks the wavetable that sums sine harmonics into one cycle scaled to a peak of 1. The helpers
 * load a spectrum into the amplitudes, rebuild, and copy the published table out as a snapshot,
 * which the tests compare with partials computed separately in double precision. Storing
 * amplitudes changes no sound by itself: a rebuild publishes the new table, and a table pinned by
 * a reader must keep its contents through later rebuilds. A table holds N samples and a closing
 * point equal to the first.
 */
#include <gtest/gtest.h>

#include "engine/HarmonicWavetable.h"
#include "engine/TableSnapshot.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

namespace
{
using tq::HarmonicWavetable;
constexpr int N = HarmonicWavetable::tableSize;

void setSpectrum(HarmonicWavetable& wavetable, std::initializer_list<float> amplitudes)
{
    // Index h holds harmonic h + 1. Slots past the end of the list are set to zero, so nothing of
    // an earlier spectrum, including the default sine, remains.
    for (size_t h = 0; h < wavetable.amplitudes.size(); ++h)
        wavetable.amplitudes[h].store(h < amplitudes.size() ? amplitudes.begin()[h] : 0.0f);
}

// The table a fresh wavetable publishes for a spectrum (the rest of the harmonics silent).
std::array<float, N + 1> tableOfSpectrum(std::initializer_list<float> amplitudes)
{
    HarmonicWavetable wavetable;
    setSpectrum(wavetable, amplitudes);
    wavetable.rebuild();
    return tq::test::snapshotTable(wavetable);
}

float largestMagnitude(const std::array<float, N + 1>& table)
{
    // The closing point is left out since it repeats point 0.
    float peak = 0.0f;
    for (int i = 0; i < N; ++i)
        peak = std::max(peak, std::abs(table[(size_t)i]));
    return peak;
}

// sin of harmonic h at point i, the way the table samples one cycle.
double partial(int h, int i)
{
    // The product starts with a double, so the division by N is not an integer one that would drop
    // to 0.
    return std::sin(2.0 * juce::MathConstants<double>::pi * i / N * h);
}

TEST(HarmonicWavetable, StartsAsAPureSineWithUnitPeak)
{
    const HarmonicWavetable wavetable;
    EXPECT_EQ(wavetable.amplitudes[0].load(), 1.0f);
    for (int h = 1; h < HarmonicWavetable::numHarmonics; ++h)
        EXPECT_EQ(wavetable.amplitudes[(size_t)h].load(), 0.0f);
    EXPECT_FALSE(wavetable.isDirty());

    const auto table = tq::test::snapshotTable(wavetable);
    EXPECT_EQ(table[0], 0.0f);
    // 1024 and 3072 are a quarter and three quarters of the 4096-point cycle, where the sine
    // reaches its extremes.
    EXPECT_EQ(table[1024], 1.0f);
    EXPECT_EQ(table[3072], -1.0f);
    EXPECT_EQ(table[N], table[0]);
    for (int i = 0; i < N; i += 97)
        EXPECT_NEAR(table[(size_t)i], partial(1, i), 1e-7) << i;
}

TEST(HarmonicWavetable, NormalisesAnySpectrumToAPeakOfOne)
{
    struct Case
    {
        const char* name;
        // The list's backing array lives as long as cases, because the braces initialise the
        // member directly; a list copied out of a temporary Case would dangle.
        std::initializer_list<float> spectrum;
    };
    // 3.0e38 fits a float but twice that does not (the limit is about 3.4e38), so that case fails
    // if the partials are added unscaled in float. The last case sounds harmonics 16 and 32.
    const Case cases[] = {
        { "quiet sine", { 0.25f } },
        { "two equal harmonics", { 1.0f, 1.0f } },
        { "stored spectrum above 1", { 16.0f, 0.0f, 3.0f } },
        { "extreme amplitudes", { 3.0e38f, 3.0e38f, 3.0e38f } },
        { "high harmonics only", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto table = tableOfSpectrum(c.spectrum);

        EXPECT_EQ(largestMagnitude(table), 1.0f);
        EXPECT_EQ(table[N], table[0]);

        // The shape is the plain sum of the partials, scaled.
        double expectedPeak = 0.0;
        std::vector<double> sum((size_t)N);
        for (int i = 0; i < N; ++i)
        {
            int h = 1;
            for (float a : c.spectrum)
                sum[(size_t)i] += (double)a * partial(h++, i);
            // The peak needs all N points, so the comparison waits for a second loop.
            expectedPeak = std::max(expectedPeak, std::abs(sum[(size_t)i]));
        }
        for (int i = 0; i < N; i += 31)
            EXPECT_NEAR(table[(size_t)i], sum[(size_t)i] / expectedPeak, 1e-6) << i;
    }
}

TEST(HarmonicWavetable, TwoEqualHarmonicsMatchTheirNormalisedSum)
{
    const auto table = tableOfSpectrum({ 1.0f, 1.0f });

    // sin x + sin 2x peaks where cos x = (sqrt 33 - 1) / 8, at about 1.76017.
    const double c = (std::sqrt(33.0) - 1.0) / 8.0, s = std::sqrt(1.0 - c * c);
    const double peak = s + 2.0 * s * c;
    // Point 512 is an eighth of the cycle: (sin 45 + sin 90 degrees) / 1.76017 is about 0.9699.
    // The tolerance leaves room for the largest sample lying just below the true peak.
    EXPECT_NEAR(table[512], (partial(1, 512) + partial(2, 512)) / peak, 1e-5);
    EXPECT_NEAR(table[2048], 0.0, 1e-6);
}

TEST(HarmonicWavetable, SilentAndUnusableAmplitudesAreSkipped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* name;
        std::initializer_list<float> spectrum;
        int soundingHarmonic; // 0: silence
    };
    // An amplitude of exactly 1e-4 is still silent. In the last two cases one usable value
    // remains, at index 1 or 2, so harmonic 2 or 3 sounds alone and is scaled to full level.
    const Case cases[] = {
        { "all zero", { 0.0f }, 0 },
        { "all at the threshold", { 1e-4f, 1e-4f, 1e-4f }, 0 },
        { "negative skipped like zero", { -1.0f, 0.5f }, 2 },
        { "not-a-number and infinity skipped", { nan, inf, 0.7f, -inf }, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto table = tableOfSpectrum(c.spectrum);

        for (int i = 0; i < N; i += 13)
        {
            const double expected = c.soundingHarmonic > 0 ? partial(c.soundingHarmonic, i) : 0.0;
            ASSERT_NEAR(table[(size_t)i], expected, 1e-6) << i;
        }
        EXPECT_EQ(table[N], table[0]);
    }
}

TEST(HarmonicWavetable, AmplitudesSoundOnlyAfterARebuild)
{
    HarmonicWavetable wavetable;
    const auto sine = tq::test::snapshotTable(wavetable);

    wavetable.amplitudes[1].store(1.0f);
    wavetable.markDirty();
    EXPECT_EQ(tq::test::snapshotTable(wavetable), sine);

    // Taking the flag also clears it, hence the second call is false; the rebuild below has to
    // work without the flag being set.
    EXPECT_TRUE(wavetable.takeDirty());
    EXPECT_FALSE(wavetable.takeDirty());
    wavetable.rebuild();
    EXPECT_NE(tq::test::snapshotTable(wavetable), sine);

    wavetable.markDirty();
    wavetable.rebuild(); // a rebuild answers any pending change
    EXPECT_FALSE(wavetable.isDirty());
}

TEST(HarmonicWavetable, APinnedTableSurvivesLaterRebuilds)
{
    HarmonicWavetable wavetable;
    const auto sine = tq::test::snapshotTable(wavetable);
    {
        // held pins the sine table until the end of this block, while four rebuilds publish
        // others.
        const auto held = wavetable.readTable();
        for (int h = 2; h <= 5; ++h)
        {
            setSpectrum(wavetable, {});
            wavetable.amplitudes[(size_t)h - 1].store(1.0f);
            wavetable.rebuild();
            // Point 7 tells the harmonics apart: near the start of the cycle the value is about
            // 0.0107 times h, so 0.0215 for h = 2 and 0.0537 for h = 5.
            EXPECT_NEAR(tq::test::snapshotTable(wavetable)[7], partial(h, 7), 1e-6);
        }
        for (int i = 0; i <= N; ++i)
            ASSERT_EQ(held[i], sine[(size_t)i]) << i;
    }
    EXPECT_NEAR(tq::test::snapshotTable(wavetable)[7], partial(5, 7), 1e-6);
}

} // namespace
