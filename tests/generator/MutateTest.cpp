/*
 * Exercises PatchGenerator::mutate, which moves the current patch part of the way towards the
 * patch that the same seed would generate. Continuous values travel by the amount, switches and
 * choices jump with the amount as their probability, and custom spectra and curves without a
 * target get a small bounded nudge. Several tests learn the target through a dry run: seed,
 * beginStaging, generate, read with getReal, clearStaged. The generator must then be seeded again
 * before mutate, because the dry run has used up draws.
 */
#include <gtest/gtest.h>

#include "core/processor/ParameterIds.h"
#include "core/processor/PluginProcessor.h"
#include "generator/GeneratorTestSupport.h"
#include "generator/PatchGenerator.h"
#include "generator/ValueDistributions.h"
#include "support/ProcessorSnapshot.h"
#include "support/RandomState.h"

#include <cmath>

namespace
{
namespace ids = tq::paramIds;
using tq::test::ProcessorSnapshot;

// The generator is bound to the processor, so the processor has to be declared first: members are
// constructed in order of declaration and destroyed in reverse.
struct Mutate : ::testing::Test
{
    TarquellProcessor processor;
    PatchGenerator generator{ processor };

    juce::RangedAudioParameter& parameter(const juce::String& id)
    {
        // getParameter returns null for an unknown identifier, so only identifiers that exist in
        // the layout may be passed.
        return *processor.apvts.getParameter(id);
    }
    // Reads the value in its real range, such as 5 for a wave choice, whereas getValue on the
    // parameter gives the normalised 0 to 1 value.
    float current(const juce::String& id) { return processor.apvts.getRawParameterValue(id)->load(); }
    void setReal(const juce::String& id, float value)
    {
        auto& p = parameter(id);
        p.setValueNotifyingHost(p.convertTo0to1(value));
    }
    void giveEveryOperatorAndLfoACustomWave()
    {
        // Wave 5 is Custom, the setting under which mutate may nudge a spectrum or curve.
        for (const char* id : { "MOD1_WAVE", "MOD2_WAVE", "CAR_WAVE", "LFO1_WAVE", "LFO2_WAVE", "LFO3_WAVE" })
            setReal(id, 5.0f);
        tq::HarmonicWavetable* tables[] = { &processor.mod1Harmonics, &processor.mod2Harmonics,
                                            &processor.carHarmonics };
        // The amplitudes sit close to both ends on purpose: at amount 0.3 a nudge can reach 0.06,
        // so 0.02 could fall to -0.04 and 0.97 could rise to 1.03 if the result were not clamped.
        for (auto* table : tables)
            for (size_t h = 0; h < 32; ++h)
                table->amplitudes[h].store(h % 3 == 0 ? 0.02f : h % 3 == 1 ? 0.5f : 0.97f);
        // The first and last points share y = 0.1, so the curve starts closed, and the tension of
        // 0.85 lies within one nudge of the 0.88 limit that the test checks.
        for (auto& lfo : processor.lfos)
            lfo.setCurvePoints(
                { { 0.0f, 0.1f, 0.85f, 0 }, { 0.4f, 0.9f, -0.5f, 1 }, { 1.0f, 0.1f, 0.0f, 0 } });
    }
};

TEST_F(Mutate, AnAmountOfZeroOrLessDoesNothingAtAll)
{
    // NaN is included because it fails every ordered comparison, so a guard written as amount <= 0
    // would let it through.
    for (const float amount : { 0.0f, -0.5f, -1e-9f, std::nanf("") })
    {
        SCOPED_TRACE(amount);
        processor.undoManager.clearUndoHistory();
        // An open transaction with a known name shows whether mutate began one of its own, which
        // would replace the name.
        processor.undoManager.beginNewTransaction("Earlier edit");
        processor.isDirty.store(false);
        const ProcessorSnapshot before(processor);

        generator.setSeed(3);
        generator.mutate(amount, 0);

        EXPECT_EQ(ProcessorSnapshot(processor), before);
        EXPECT_EQ(processor.undoManager.getCurrentTransactionName(), "Earlier edit");
        EXPECT_FALSE(processor.undoManager.canUndo());
        EXPECT_FALSE(processor.isDirty.load());
        // Not one draw was made.
        auto fresh = tq::seededRandom(3);
        // If mutate had drawn even once, its source would be ahead of a fresh one with seed 3 and
        // the two numbers would be expected to differ.
        EXPECT_EQ(generator.randomSource().nextInt(1 << 30), fresh.nextInt(1 << 30));
    }
}

// At full amount every value jumps or moves all the way, so Mutate lands on
// exactly the patch that Randomize makes from the same seed, without
// silencing the engine.
TEST_F(Mutate, AtFullAmountGivesTheGeneratedPatchItself)
{
    for (int seed = 0; seed < 20; ++seed)
    {
        SCOPED_TRACE(seed);
        TarquellProcessor mutated, randomized;
        // Two separate sources with equal seeds give both processors the same starting patch, so a
        // difference afterwards can only come from the generators.
        auto startA = tq::seededRandom(500 + seed), startB = tq::seededRandom(500 + seed);
        tq::test::randomiseState(mutated, startA);
        tq::test::randomiseState(randomized, startB);

        PatchGenerator a{ mutated }, b{ randomized };
        a.setSeed(seed);
        b.setSeed(seed);
        // Cleared before the call so that the check below sees only a request made by mutate
        // itself.
        mutated.resetRequested.store(false);
        a.mutate(seed % 2 == 0 ? 1.0f : 7.5f, 0); // above 1 counts as 1
        b.randomize(0);

        const ProcessorSnapshot after(mutated);
        EXPECT_EQ(after, ProcessorSnapshot(randomized))
            << after.firstDifferenceFrom(ProcessorSnapshot(randomized), mutated);
        EXPECT_FALSE(mutated.resetRequested.load());
        EXPECT_EQ(mutated.undoManager.getUndoDescription(), "Mutate");
    }
}

// Continuous values move linearly in the normalised domain towards their
// target; these parameters have fixed targets, so the moves are known.
TEST_F(Mutate, ContinuousValuesMoveByTheAmountTowardsTheirTarget)
{
    // The expected value is old + amount * (target - old): 0.9 + 0.25 * (0.5 - 0.9) = 0.8 for the
    // second case, and 1.0 + 0.75 * (0.5 - 1.0) = 0.625 for the last.
    const struct
    {
        const char* id;
        float oldNormalised, amount, expected;
    } cases[] = {
        { "MACRO_TIME", 0.2f, 0.5f, 0.35f }, // target 0.5
        { "MACRO_TIME", 0.9f, 0.25f, 0.8f },  { "MACRO_TIME", 0.1f, 1.0f, 0.5f },
        { "TREMOR", 0.8f, 0.5f, 0.4f }, // target 0
        { "TREMOR", 0.8f, 0.125f, 0.7f },     { "FLUX", 0.6f, 0.5f, 0.3f },
        { "LFO2_AMT5", 0.2f, 0.5f, 0.35f }, // target amount 0, normalised 0.5
        { "LFO2_AMT5", 1.0f, 0.75f, 0.625f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.id) + " amount " + juce::String(c.amount));
        parameter(c.id).setValueNotifyingHost(c.oldNormalised);
        generator.setSeed(17);
        generator.mutate(c.amount, 0);
        EXPECT_NEAR(parameter(c.id).getValue(), c.expected, 1e-5f);
    }
}

// The general case: whatever the target, the move is old + amount (target - old).
TEST_F(Mutate, HalfWayFromPointTwoTowardsPointSixIsPointFour)
{
    // Drive's target is generated; find it with a dry run of the same seed.
    generator.setSeed(23);
    // Staging collects the generated values without writing them to the processor, and getReal can
    // read them until clearStaged drops them.
    generator.beginStaging();
    generator.generate(0);
    const float target = parameter("DISP_AMT").convertTo0to1(generator.getReal("DISP_AMT"));
    generator.clearStaged();

    // A target below 0.4 clamps the start to 0, so the check uses the formula rather than a fixed
    // result: target 0.6 goes from 0.2 to 0.4, target 0.3 from 0 to 0.15.
    const float old = juce::jlimit(0.0f, 1.0f, target - 0.4f);
    parameter("DISP_AMT").setValueNotifyingHost(old);
    generator.setSeed(23);
    generator.mutate(0.5f, 0);
    EXPECT_NEAR(parameter("DISP_AMT").getValue(), old + 0.5f * (target - old), 1e-6f);
}

TEST_F(Mutate, SwitchesAndChoicesJumpAboutAsOftenAsTheAmountAndNeverStopHalfWay)
{
    // SYNC and SHAPER_ON are always generated off.
    int syncJumps = 0, shaperJumps = 0;
    for (int seed = 0; seed < 400; ++seed)
    {
        // Both switches are turned on again for each seed, as a jump in the previous round would
        // have left them off and been counted twice.
        setReal("SYNC", 1.0f);
        setReal("SHAPER_ON", 1.0f);
        generator.setSeed(seed);
        generator.mutate(0.25f, 0);
        const float sync = parameter("SYNC").getValue(), shaper = parameter("SHAPER_ON").getValue();
        ASSERT_TRUE(sync == 0.0f || sync == 1.0f);
        syncJumps += sync == 0.0f ? 1 : 0;
        shaperJumps += shaper == 0.0f ? 1 : 0;
    }
    // A quarter of 400 seeds is 100 jumps, and the tolerance of 0.06 allows 24 either way.
    EXPECT_NEAR(syncJumps / 400.0, 0.25, 0.06);
    // The shaper may also be switched on again by the gate recipe.
    EXPECT_NEAR(shaperJumps / 400.0, 0.25 * 0.83, 0.06);
}

TEST_F(Mutate, CustomSpectraAndCurvesWithoutATargetAreNudgedWithinBounds)
{
    // At this amount the bounds below come to 0.06 for an amplitude, 0.075 for a curve point's y
    // and 0.06 for its tension.
    const float amount = 0.3f;
    int nudgedSpectra = 0, nudgedCurves = 0;
    for (int seed = 0; seed < 60; ++seed)
    {
        giveEveryOperatorAndLfoACustomWave();
        tq::HarmonicWavetable* tables[] = { &processor.mod1Harmonics, &processor.mod2Harmonics,
                                            &processor.carHarmonics };
        std::array<std::array<float, 32>, 3> oldSpectra{};
        for (int op = 0; op < 3; ++op)
            for (size_t h = 0; h < 32; ++h)
                oldSpectra[(size_t)op][h] = tables[op]->amplitudes[h].load();
        std::array<std::vector<tq::CurvePoint>, 3> oldCurves;
        for (size_t n = 0; n < 3; ++n)
            oldCurves[n] = processor.lfos[n].getCurvePoints();

        // The target's waves, from a dry run of the same seed.
        generator.setSeed(seed);
        generator.beginStaging();
        generator.generate(0);
        int targetOperatorWaves[3], targetLfoWaves[3];
        for (int i = 0; i < 3; ++i)
        {
            targetOperatorWaves[i] = (int)generator.getReal(i == 0   ? "MOD1_WAVE"
                                                            : i == 1 ? "MOD2_WAVE"
                                                                     : "CAR_WAVE");
            // LFO identifiers count from 1 while the arrays count from 0.
            targetLfoWaves[i] = (int)generator.getReal(ids::lfoWave(i + 1));
        }
        generator.clearStaged();

        generator.setSeed(seed);
        generator.mutate(amount, 0);

        for (int op = 0; op < 3; ++op)
        {
            const char* waveID = op == 0 ? "MOD1_WAVE" : op == 1 ? "MOD2_WAVE" : "CAR_WAVE";
            // No target spectrum, and the wave stayed Custom: no jump, a nudge.
            if (targetOperatorWaves[op] == 5 || (int)current(waveID) != 5)
                continue;
            ++nudgedSpectra;
            for (size_t h = 0; h < 32; ++h)
            {
                const float a = tables[op]->amplitudes[h].load();
                ASSERT_GE(a, 0.0f);
                ASSERT_LE(a, 1.0f);
                ASSERT_LE(std::abs(a - oldSpectra[(size_t)op][h]), 0.2f * amount + 1e-6f);
            }
        }

        for (size_t n = 0; n < 3; ++n)
        {
            // The same two exclusions apply to curves: a Custom target brings a curve of its own,
            // and a jump to another wave replaces the old one.
            if (targetLfoWaves[n] == 5 || (int)current(ids::lfoWave((int)n + 1)) != 5)
                continue;
            ++nudgedCurves;
            const auto curve = processor.lfos[n].getCurvePoints();
            ASSERT_EQ(curve.size(), oldCurves[n].size());
            for (size_t i = 0; i < curve.size(); ++i)
            {
                // A nudge leaves x and type untouched, so these are compared exactly, without a
                // tolerance.
                EXPECT_EQ(curve[i].x, oldCurves[n][i].x);
                EXPECT_EQ(curve[i].type, oldCurves[n][i].type);
                EXPECT_LE(std::abs(curve[i].y - oldCurves[n][i].y), 0.25f * amount + 1e-6f);
                // The last point has no segment after it, so its tension is left out here and must
                // stay exactly 0.
                if (i + 1 < curve.size())
                {
                    EXPECT_LE(std::abs(curve[i].tension - oldCurves[n][i].tension), 0.2f * amount + 1e-6f);
                    EXPECT_LE(std::abs(curve[i].tension), 0.88f);
                }
            }
            EXPECT_EQ(curve.back().y, curve.front().y) << "the curve must stay closed";
            EXPECT_EQ(curve.back().tension, 0.0f);
        }
    }
    // The skips above could leave nothing to compare, so these counts make sure that the bounds
    // were really tested.
    EXPECT_GT(nudgedSpectra, 20);
    EXPECT_GT(nudgedCurves, 20);
}

TEST_F(Mutate, EachGroupLockedAloneKeepsItsPartsExactly)
{
    for (int group = 0; group < numLockGroups; ++group)
    {
        SCOPED_TRACE("group " + std::to_string(group));
        TarquellProcessor fresh;
        auto start = tq::seededRandom(group);
        tq::test::randomiseState(fresh, start);
        PatchGenerator gen{ fresh };
        const int mask = 1 << group;
        // Taken once before the runs, so that small changes adding up over several mutations would
        // show as well.
        const auto held = tq::test::lockedParts(fresh, mask);
        for (int run = 0; run < 20; ++run)
        {
            gen.setSeed(100 * group + run);
            // The amount climbs from 0.2 in the first run to 0.96 in the last, covering weak and
            // nearly complete mutations.
            gen.mutate(0.2f + 0.04f * (float)run, mask);
            ASSERT_TRUE(tq::test::sameBits(tq::test::lockedParts(fresh, mask), held)) << "run " << run;
        }
    }
}

} // namespace
