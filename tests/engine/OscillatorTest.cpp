/*
 * Checks the oscillator on its own: its waves, phase wrapping, seeding, hard sync and the equality
 * of render with repeated ticks. Tests mostly take an oscillator from oscillatorAt, change a few
 * fields and call tick, which moves the phase and leaves wrapped and wrapFraction behind. Syncing
 * builds on those two, so a master ticks first, then the slave calls syncTo and ticks. The last
 * test takes tick as the reference that render has to match exactly.
 */
#include <gtest/gtest.h>

#include "engine/HarmonicWavetable.h"
#include "engine/Oscillator.h"

#include <cmath>
#include <vector>

namespace
{
using tq::Oscillator;

constexpr double twoPi = 6.283185307179586476925286766559;

Oscillator oscillatorAt(int wave, double increment)
{
    tq::SeedSequence seeds;
    Oscillator o(seeds);
    o.waveType = wave;
    o.increment = increment;
    o.frequency = increment * o.sampleRate;
    return o;
}

TEST(Oscillator, SineTableMatchesSineBetweenItsPoints)
{
    for (double phase : { 0.0, 0.1, 0.25, 0.3333, 0.5, 0.77, 0.999 })
        EXPECT_NEAR(tq::sineTableLookup(phase), std::sin(twoPi * phase), 1e-5) << phase;
}

TEST(Oscillator, PolyBlepIsOffForAZeroIncrementSoSawIsNaive)
{
    // Position 0 is where the saw jumps and a correction would show most. With none, the saw is
    // exactly 2t - 1, for example -0.5 at t = 0.25.
    EXPECT_EQ(tq::polyBlep(0.0, 1e-11), 0.0);
    Oscillator saw = oscillatorAt(Oscillator::Saw, 0.0);
    for (double t : { 0.0, 0.25, 0.999 })
        EXPECT_FLOAT_EQ(saw.renderWave(Oscillator::Saw, t), (float)(2.0 * t - 1.0));
}

TEST(Oscillator, PhaseModulationWrapsThroughWholeCycles)
{
    struct Case
    {
        int wave;
        double pm;
    };
    // Modulation is in radians, so each of these offsets is a whole number of cycles and must read
    // the same point of the wave. The negative ones take the position below 0 before it wraps.
    for (const Case c : { Case{ Oscillator::Sine, twoPi }, Case{ Oscillator::Sine, -twoPi },
                          Case{ Oscillator::Saw, 2.0 * twoPi }, Case{ Oscillator::Pulse, -3.0 * twoPi } })
    {
        Oscillator plain = oscillatorAt(c.wave, 0.013);
        Oscillator modulated = oscillatorAt(c.wave, 0.013);
        for (int i = 0; i < 200; ++i)
            ASSERT_NEAR(modulated.tick(c.pm), plain.tick(0.0), 1e-5) << "wave " << c.wave << " sample " << i;
    }
}

TEST(Oscillator, WrappedMarksExactlyOneSamplePerCycle)
{
    // 1000 ticks of 0.01 add up to ten cycles, hence ten wraps.
    Oscillator o = oscillatorAt(Oscillator::Sine, 0.01);
    int wraps = 0;
    for (int i = 0; i < 1000; ++i)
    {
        o.tick(0.0);
        wraps += o.wrapped ? 1 : 0;
        ASSERT_GE(o.phase, 0.0);
        ASSERT_LT(o.phase, 1.0);
    }
    EXPECT_EQ(wraps, 10);
}

TEST(Oscillator, CustomWavePlaysItsTableOrTheSineWithoutOne)
{
    Oscillator o = oscillatorAt(Oscillator::Custom, 0.01);
    EXPECT_NEAR(o.renderWave(Oscillator::Custom, 0.25), 1.0f, 1e-5);

    tq::HarmonicWavetable silent;
    for (auto& a : silent.amplitudes)
        a.store(0.0f);
    // The amplitudes reach the table through rebuild, so it runs before readTable. The oscillator
    // keeps a bare pointer, so table has to outlive the calls below.
    silent.rebuild();
    const auto table = silent.readTable();
    o.customTable = table.data();
    for (double t : { 0.1, 0.25, 0.6 })
        EXPECT_EQ(o.renderWave(Oscillator::Custom, t), 0.0f);
}

TEST(Oscillator, NoiseAndDriftNeverLockAtZero)
{
    Oscillator o = oscillatorAt(Oscillator::Noise, 0.01);
    // Zeroes both generators by hand; the next tick has to put the start value back into each
    // before going on.
    o.noiseState = 0;
    o.driftState = 0;
    o.driftAmount = 1.0f;
    const float first = o.tick(0.0);
    EXPECT_EQ(o.noiseState, 0x12345678u);
    EXPECT_EQ(o.driftState, 0x12345678u);
    EXPECT_NE(o.tick(0.0), first);
}

// Oscillators of one synthesiser differ; every synthesiser's start alike.
TEST(Oscillator, OscillatorsOfOneSequenceDifferAndEverySequenceStartsAlike)
{
    tq::SeedSequence seeds;
    Oscillator a(seeds), b(seeds);
    EXPECT_NE(a.noiseState, b.noiseState);
    EXPECT_NE(a.driftState, b.driftState);
    EXPECT_NE(a.driftRate, b.driftRate);
    EXPECT_NE(a.noiseState, a.driftState);

    EXPECT_EQ(a.noiseState, 0x12345678u);
    // An oscillator takes three steps of the sequence: its noise state is the first value, its
    // drift state the third, and the next oscillator's noise state the fourth. The sums wrap
    // modulo 2^32 in unsigned arithmetic, giving 0x4EA349EA here.
    EXPECT_EQ(a.driftState, 0x12345678u + 2u * 0x9E3779B9u);
    EXPECT_EQ(b.noiseState, 0x12345678u + 3u * 0x9E3779B9u);

    tq::SeedSequence other;
    Oscillator c(other), d(other);
    EXPECT_EQ(c.noiseState, a.noiseState);
    EXPECT_EQ(c.driftRate, a.driftRate);
    EXPECT_EQ(c.driftState, a.driftState);
    EXPECT_EQ(d.noiseState, b.noiseState);
}

// A synced oscillator must be where it would be had it restarted at the
// instant the master wrapped: the part of the sample after the wrap has
// already elapsed. Its phase then tracks the time since the master's wrap.
TEST(Oscillator, HardSyncRestartsFromThePartOfTheSampleAfterTheWrap)
{
    Oscillator master = oscillatorAt(Oscillator::Sine, 0.0123456);
    Oscillator slave = oscillatorAt(Oscillator::Sine, 0.0071);

    // The tick takes the phase from 0.99 to 1.0023456, crossing 1 after about 0.81 of the sample.
    // The remaining 0.19 of a sample, times the slave's 0.0071, puts the slave at about 0.00135.
    master.phase = 0.99;
    master.tick(0.0);
    ASSERT_TRUE(master.wrapped);
    EXPECT_NEAR(master.wrapFraction, 0.01 / 0.0123456, 1e-6);
    slave.syncTo(master);
    EXPECT_NEAR(slave.phase, (1.0 - 0.01 / 0.0123456) * 0.0071, 1e-9);
    slave.tick(0.0);

    int checked = 0;
    for (int i = 0; i < 5000; ++i)
    {
        master.tick(0.0);
        slave.syncTo(master);
        slave.tick(0.0);
        // Samples since the master's wrap, then the slave's own tick.
        const double sinceWrap = master.phase / master.increment;
        // The extra 1 is the slave's tick after syncTo. On samples without a master wrap syncTo
        // must leave the phase alone, or the slave would fall behind this growing time.
        const double expected = std::fmod((sinceWrap + 1.0) * slave.increment, 1.0);
        ASSERT_NEAR(slave.phase, expected, 1e-6) << "sample " << i;
        ++checked;
    }
    EXPECT_EQ(checked, 5000);
}

TEST(Oscillator, WavesStayBoundedFarAboveNyquist)
{
    for (int wave = 0; wave <= 6; ++wave)
    {
        // From 0.51 on the increment is past Nyquist, and from 3.6 on a single tick crosses
        // several whole cycles.
        for (double increment : { 0.49, 0.51, 0.99, 3.6, 12345.678, 3.5e5 })
        {
            Oscillator o = oscillatorAt(wave, increment);
            for (int i = 0; i < 20000; ++i)
            {
                const float v = o.tick(i % 7 == 0 ? 40.0 : -3.0);
                ASSERT_TRUE(std::isfinite(v));
                ASSERT_LE(std::abs(v), 3.0f) << "wave " << wave << " increment " << increment;
            }
        }
    }
}

TEST(Oscillator, TriangleHasAboutUnitAmplitudeAcrossTheRange)
{
    for (double increment : { 0.0005, 0.001, 0.01, 0.03 })
    {
        Oscillator o = oscillatorAt(Oscillator::Triangle, increment);
        // Lets the triangle's running state settle before measuring. At the smallest increment,
        // 0.0005, the 2000 measured samples below are just one full cycle, so fewer could miss a
        // peak.
        for (int i = 0; i < 20000; ++i)
            o.tick(0.0);
        float lo = 0.0f, hi = 0.0f;
        for (int i = 0; i < 2000; ++i)
        {
            const float v = o.tick(0.0);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_NEAR(hi - lo, 2.0f, 0.25f) << increment;
    }
}

// The voice renders whole runs; they must be the ticks it replaced, sample for
// sample and state for state, for every wave, with and without drift, phase
// modulation and hard sync.
TEST(Oscillator, ARunIsTheSameAsTickingSampleBySample)
{
    tq::HarmonicWavetable table;
    table.amplitudes[2].store(0.5f);
    table.rebuild();
    const auto view = table.readTable();

    constexpr int n = 64;
    double frequency[n], restart[n];
    float pm[n];
    for (int i = 0; i < n; ++i)
    {
        frequency[i] = 300.0 + 40.0 * i;
        pm[i] = 5.0f * std::sin(0.37f * (float)i);
        restart[i] = i % 9 == 4 ? 0.3 + 0.01 * i : -1.0;
    }

    for (int wave = Oscillator::Sine; wave <= Oscillator::Noise + 1; ++wave)
    {
        for (int variant = 0; variant < 8; ++variant)
        {
            // The bits of variant choose the mix: 1 is drift, 2 modulation, 4 sync, so variant 5
            // has drift and sync without modulation.
            const float drift = (variant & 1) != 0 ? 0.7f : 0.0f;
            const bool modulated = (variant & 2) != 0, synced = (variant & 4) != 0;
            Oscillator run = oscillatorAt(wave, 0.01);
            run.sampleRate = 48000.0;
            run.customTable = view.data();
            run.driftAmount = drift;
            run.phase = 0.9;
            Oscillator ticked = run;

            float out[n];
            double wraps[n];
            run.render({ frequency, modulated ? pm : nullptr, synced ? restart : nullptr, wraps, out, n });

            for (int i = 0; i < n; ++i)
            {
                ticked.frequency = frequency[i];
                // Multiplies by the reciprocal because a plain division can differ in the last
                // bit, and the comparisons below are exact.
                ticked.increment = frequency[i] * (1.0 / ticked.sampleRate);
                if (synced && restart[i] >= 0.0)
                    ticked.phase = restart[i] * ticked.increment - std::floor(restart[i] * ticked.increment);
                ASSERT_EQ(out[i], ticked.tick(modulated ? pm[i] : 0.0))
                    << "wave " << wave << " variant " << variant << " sample " << i;
                // A wrap is reported as the part of the sample left after it, so a wrapFraction of
                // 0.75 gives 0.25, and -1 means no wrap. Restart positions take the same form.
                ASSERT_EQ(wraps[i], ticked.wrapped ? 1.0 - (double)ticked.wrapFraction : -1.0) << i;
            }
            EXPECT_EQ(run.phase, ticked.phase);
            EXPECT_EQ(run.triangleState, ticked.triangleState);
            EXPECT_EQ(run.noiseState, ticked.noiseState);
            EXPECT_EQ(run.driftPhase, ticked.driftPhase);
            EXPECT_EQ(run.driftRate, ticked.driftRate);
        }
    }
}

} // namespace
