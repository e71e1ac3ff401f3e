#include <gtest/gtest.h>

#include "engine/EngineParams.h"
#include "engine/LFORouting.h"
#include "engine/ParamRead.h"
#include "engine/SyncBeatTable.h"

#include <cmath>
#include <limits>

namespace
{
using Pointer = std::atomic<float>* tq::EngineParams::*;

// Every parameter pointer of the record, in field order.
constexpr Pointer allParameterPointers[] = {
    &tq::EngineParams::mod1On,        &tq::EngineParams::mod1Wave,   &tq::EngineParams::mod1Kb,
    &tq::EngineParams::mod1Level,     &tq::EngineParams::mod1Coarse, &tq::EngineParams::mod1Fine,
    &tq::EngineParams::mod1FixedFreq, &tq::EngineParams::mod1Multi,  &tq::EngineParams::env1A,
    &tq::EngineParams::env1D,         &tq::EngineParams::env1S,      &tq::EngineParams::env1R,
    &tq::EngineParams::mod2On,        &tq::EngineParams::mod2Wave,   &tq::EngineParams::mod2Kb,
    &tq::EngineParams::mod2Level,     &tq::EngineParams::mod2Coarse, &tq::EngineParams::mod2Fine,
    &tq::EngineParams::mod2FixedFreq, &tq::EngineParams::mod2Multi,  &tq::EngineParams::env2A,
    &tq::EngineParams::env2D,         &tq::EngineParams::env2S,      &tq::EngineParams::env2R,
    &tq::EngineParams::carWave,       &tq::EngineParams::carCoarse,  &tq::EngineParams::carFine,
    &tq::EngineParams::carFixedFreq,  &tq::EngineParams::carMulti,   &tq::EngineParams::carKb,
    &tq::EngineParams::carNoise,      &tq::EngineParams::carSpread,  &tq::EngineParams::env3A,
    &tq::EngineParams::env3D,         &tq::EngineParams::env3S,      &tq::EngineParams::env3R,
    &tq::EngineParams::tremor,        &tq::EngineParams::vein,       &tq::EngineParams::flux,
    &tq::EngineParams::xorOn,         &tq::EngineParams::sync,       &tq::EngineParams::fmAlgo,
    &tq::EngineParams::penvOn,        &tq::EngineParams::penvAmt,    &tq::EngineParams::penvA,
    &tq::EngineParams::penvD,         &tq::EngineParams::penvS,      &tq::EngineParams::penvR,
    &tq::EngineParams::filtOn,        &tq::EngineParams::filtCutoff, &tq::EngineParams::filtRes,
    &tq::EngineParams::filtType,      &tq::EngineParams::volume,     &tq::EngineParams::drive,
    &tq::EngineParams::mono,          &tq::EngineParams::retrig,     &tq::EngineParams::porta,
    &tq::EngineParams::dispAmt,       &tq::EngineParams::carDrift,   &tq::EngineParams::vortex,
    &tq::EngineParams::helix,         &tq::EngineParams::plasma,     &tq::EngineParams::macroTime,
    &tq::EngineParams::octave,
};
static_assert(std::size(allParameterPointers) == 64);

TEST(EngineParams, StartsWithNullPointersNeutralModulationAndFullExpression)
{
    const tq::EngineParams params;

    for (auto pointer : allParameterPointers)
        EXPECT_EQ(params.*pointer, nullptr);
    EXPECT_EQ(params.mod1Wavetable, nullptr);
    EXPECT_EQ(params.mod2Wavetable, nullptr);
    EXPECT_EQ(params.carWavetable, nullptr);

    for (const auto& sum : params.modulation)
        EXPECT_EQ(sum.load(), 0.0f);
    for (const auto& peak : params.lfoPeak)
        EXPECT_EQ(peak.load(), 1.0f);
    EXPECT_EQ(params.lastNoteFreq, 0.0f);
    EXPECT_EQ(params.modWheel, 0.0f);
    EXPECT_EQ(params.expression, 1.0f);
}

TEST(EngineParams, ReadersBeforeTheCacheIsFilledGetTheDefaultPatch)
{
    const tq::EngineParams params;

    EXPECT_TRUE(tq::readSwitch(params.mod1On, tq::EngineParams::mod1OnFallback));
    EXPECT_TRUE(tq::readSwitch(params.mod2On, tq::EngineParams::mod2OnFallback));
    EXPECT_TRUE(tq::readSwitch(params.carKb, tq::EngineParams::carKbFallback));
    EXPECT_EQ(tq::readIndex(params.carCoarse, tq::EngineParams::carCoarseFallback), 1);
    EXPECT_EQ(tq::readParam(params.carFixedFreq, tq::EngineParams::carFixedFreqFallback), 440.0f);
    EXPECT_EQ(tq::readIndex(params.carMulti, tq::EngineParams::carMultiFallback), 4);
    EXPECT_EQ(tq::readParam(params.vortex, tq::EngineParams::vortexFallback), 0.5f);
    EXPECT_EQ(tq::readParam(params.plasma, tq::EngineParams::plasmaFallback), 0.5f);
    EXPECT_EQ(tq::readParam(params.volume), 0.0f);
    EXPECT_FALSE(tq::readSwitch(params.filtOn));
    EXPECT_EQ(tq::readIndex(params.fmAlgo), 0);

    const tq::LFORouting routing;
    EXPECT_EQ(routing.rate, nullptr);
    for (int slot = 0; slot < tq::LFORouting::numSlots; ++slot)
    {
        EXPECT_EQ(tq::readIndex(routing.dest[(size_t)slot]), 0);
        EXPECT_EQ(tq::readParam(routing.amt[(size_t)slot]), 0.0f);
    }
}

TEST(EngineParams, ReadersTruncateIndicesAndSwitchAboveOneHalf)
{
    struct Case
    {
        float raw;
        int index;
        bool on;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { 0.0f, 0, false },  { 0.5f, 0, false },   { 0.51f, 0, true }, { 2.99f, 2, true },
        { -0.7f, 0, false }, { -3.2f, -3, false }, { nan, 7, false },  { 1.0e30f, 7, true },
    };

    for (const auto& c : cases)
    {
        std::atomic<float> value{ c.raw };
        EXPECT_EQ(tq::readIndex(&value, 7), c.index) << c.raw;
        EXPECT_EQ(tq::readSwitch(&value, true), c.on) << c.raw;
    }

    std::atomic<float> cutoff{ 0.25f };
    EXPECT_EQ(tq::readParam(&cutoff, 9.0f), 0.25f);
}

TEST(SyncBeatTable, HoldsTheBeatsOfEveryChoice)
{
    const float lfo[] = { 32, 16, 8, 4, 2, 1, 0.5f, 0.25f, 0.125f, 2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 6.0f };
    const float division[] = { 4, 2, 1, 0.5f, 0.25f, 0.125f, 2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 6.0f };

    ASSERT_EQ(tq::syncBeatTable.lfo.size(), std::size(lfo) + 1);
    for (size_t i = 0; i < std::size(lfo); ++i)
        EXPECT_EQ(tq::syncBeatTable.lfo[i + 1], lfo[i]) << "LFO row " << i + 1;

    ASSERT_EQ(tq::syncBeatTable.delay.size(), std::size(division) + 1);
    ASSERT_EQ(tq::syncBeatTable.shaper.size(), std::size(division) + 1);
    for (size_t i = 0; i < std::size(division); ++i)
    {
        EXPECT_EQ(tq::syncBeatTable.delay[i + 1], division[i]) << "delay row " << i + 1;
        EXPECT_EQ(tq::syncBeatTable.shaper[i + 1], division[i]) << "shaper row " << i + 1;
    }

    // The triplets are the single-precision values, not rounded decimals.
    EXPECT_EQ(tq::syncBeatTable.lfo[10], (float)(2.0 / 3.0));
    EXPECT_EQ(tq::syncBeatTable.delay[9], (float)(1.0 / 6.0));
}

TEST(SyncBeatTable, TurnsChoicesIntoRatesAndTimesAtTheTempo)
{
    const float tempo = tq::hostTempoOrDefault({});
    EXPECT_EQ(tempo, 120.0f);

    EXPECT_FLOAT_EQ(tq::lfoSyncRateHz(6, tempo), 2.0f);           // "1/4"
    EXPECT_FLOAT_EQ(tq::lfoSyncRateHz(1, tempo), 0.0625f);        // "8 bar"
    EXPECT_FLOAT_EQ(tq::lfoSyncRateHz(4, tempo), 0.5f);           // "1 bar"
    EXPECT_FLOAT_EQ(tq::delaySyncSeconds(3, tempo), 0.5f);        // "1/4"
    EXPECT_FLOAT_EQ(tq::delaySyncSeconds(1, tempo), 2.0f);        // "1/1"
    EXPECT_FLOAT_EQ(tq::shaperSyncRateHz(3, tempo), 2.0f);        // "1/4"
    EXPECT_FLOAT_EQ(tq::delaySyncSeconds(7, 90.0f), 4.0f / 9.0f); // "1/4T" at 90 bpm

    // Rows outside the table are limited to the synced ones.
    EXPECT_EQ(tq::lfoSyncBeats(0), 32.0f);
    EXPECT_EQ(tq::lfoSyncBeats(40), 1.0f / 6.0f);
    EXPECT_EQ(tq::delaySyncBeats(-3), 4.0f);
    EXPECT_EQ(tq::shaperSyncBeats(10), 1.0f / 6.0f);
}

TEST(SyncBeatTable, UsesTheHostTempoOnlyWhenItIsAPositiveNumber)
{
    struct Case
    {
        juce::Optional<double> host;
        float tempo;
    };
    const Case cases[] = {
        { {}, 120.0f },
        { 140.0, 140.0f },
        { 0.0, 120.0f },
        { -60.0, 120.0f },
        { std::numeric_limits<double>::quiet_NaN(), 120.0f },
        { std::numeric_limits<double>::infinity(), 120.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ(tq::hostTempoOrDefault(c.host), c.tempo);

    EXPECT_TRUE(std::isfinite(tq::delaySyncSeconds(1, tq::hostTempoOrDefault(0.0))));
}

} // namespace
