/*
 * Runs PatchGenerator::randomize on whole processors and checks the resulting patch: what the
 * locks preserve, how the undo history looks, whether a seed repeats, and which value combinations
 * may occur. Seeding comes before randomize each time, so the statistical loops give the same
 * outcome on every run. Tests in which a lock has to preserve a known starting state build their
 * own processor instead of using the fixture's, since whatever is locked stays as it was found.
 */
#include <gtest/gtest.h>

#include "core/processor/ParameterIds.h"
#include "core/processor/PluginProcessor.h"
#include "engine/LFODest.h"
#include "generator/GeneratorTestSupport.h"
#include "generator/PatchGenerator.h"
#include "support/ProcessorSnapshot.h"

#include <set>

namespace
{
namespace ids = tq::paramIds;
using tq::test::lockedParts;
using tq::test::sameBits;

// Bits 0 to numLockGroups - 1 are set, one for each group.
constexpr int everyGroup = (1 << numLockGroups) - 1;

struct Randomize : ::testing::Test
{
    TarquellProcessor processor;
    PatchGenerator generator{ processor };

    float current(const juce::String& id) { return processor.apvts.getRawParameterValue(id)->load(); }
    juce::String curveOf(int lfo)
    {
        return tq::LFO::curveToString(processor.lfos[(size_t)lfo].getCurvePoints());
    }
    // The default points go through an LFO of their own before being turned into text, so anything
    // setCurvePoints does to them applies to both sides of the comparison.
    static juce::String defaultCurveText(int wave)
    {
        tq::LFO reference;
        reference.setCurvePoints(tq::LFO::defaultCurveForWave(wave));
        return tq::LFO::curveToString(reference.getCurvePoints());
    }
};

TEST_F(Randomize, EachGroupLockedAloneKeepsItsPartsExactlyAndTheOthersChange)
{
    for (int group = 0; group < numLockGroups; ++group)
    {
        SCOPED_TRACE("group " + std::to_string(group));
        TarquellProcessor fresh;
        PatchGenerator gen{ fresh };
        const int mask = 1 << group;
        const auto held = lockedParts(fresh, mask);

        std::set<int> changedGroups;
        // Collected over all 50 runs, because a single run may happen to leave some group as it
        // was.
        for (int run = 0; run < 50; ++run)
        {
            // Taken again before each run, so a change is measured against the previous patch and
            // not against the initial one.
            std::vector<std::vector<float>> before;
            for (int other = 0; other < numLockGroups; ++other)
                before.push_back(lockedParts(fresh, 1 << other));

            gen.setSeed(1000 * group + run);
            gen.randomize(mask);
            ASSERT_TRUE(sameBits(lockedParts(fresh, mask), held)) << "run " << run;

            for (int other = 0; other < numLockGroups; ++other)
                if (!sameBits(lockedParts(fresh, 1 << other), before[(size_t)other]))
                    changedGroups.insert(other);
        }

        for (int other = 0; other < numLockGroups; ++other)
            if (other != group)
                EXPECT_TRUE(changedGroups.count(other) > 0) << "group " << other << " never changed";
    }
}

TEST_F(Randomize, LockingAnOperatorKeepsTheAlgorithmButLockingGlobalDoesNot)
{
    // Bits 0, 1 and 2 are modulator 1, modulator 2 and the carrier; bit 9 is the global group, to
    // which FM_ALGO itself belongs.
    for (const auto& [mask, algorithmMayChange] : std::vector<std::pair<int, bool>>{
             { 1 << 0, false }, { 1 << 1, false }, { 1 << 2, false }, { 1 << 9, true } })
    {
        TarquellProcessor fresh;
        PatchGenerator gen{ fresh };
        std::set<int> algorithms;
        for (int run = 0; run < 40; ++run)
        {
            gen.setSeed(run);
            gen.randomize(mask);
            algorithms.insert((int)fresh.apvts.getRawParameterValue(ids::fmAlgo)->load());
        }
        // A held algorithm gives the same value in all 40 runs and leaves one element in the set;
        // more than one means it was redrawn.
        EXPECT_EQ(algorithms.size() > 1, algorithmMayChange) << "mask " << mask;
    }
}

TEST_F(Randomize, EveryGroupLockedStillOpensTheStepAndSilencesTheEngineButWritesNothing)
{
    const tq::test::ProcessorSnapshot before(processor);
    processor.undoManager.clearUndoHistory();
    generator.setSeed(7);
    generator.randomize(everyGroup);

    EXPECT_EQ(tq::test::ProcessorSnapshot(processor), before);
    EXPECT_TRUE(processor.resetRequested.load());
    EXPECT_EQ(processor.undoManager.getCurrentTransactionName(), "Randomize");
    // The transaction is open under its name but holds no action, which is how a fully locked run
    // differs from one that never started.
    EXPECT_EQ(processor.undoManager.getNumActionsInCurrentTransaction(), 0);
}

TEST_F(Randomize, IsOneUndoStepNamedRandomizeThatMarksThePatchModified)
{
    processor.undoManager.clearUndoHistory();
    generator.setSeed(11);
    generator.randomize(0);

    EXPECT_TRUE(processor.isDirty.load());
    EXPECT_EQ(processor.undoManager.getUndoDescription(), "Randomize");
    processor.undoManager.undo();
    // A single undo must empty the history; had the patch been written in two transactions, one
    // would still be left.
    EXPECT_FALSE(processor.undoManager.canUndo());
}

TEST_F(Randomize, TheSameSeedGivesTheSamePatch)
{
    TarquellProcessor other;
    PatchGenerator otherGenerator{ other };
    generator.setSeed(99);
    otherGenerator.setSeed(99);
    generator.randomize(0);
    otherGenerator.randomize(0);
    EXPECT_EQ(tq::test::ProcessorSnapshot(processor), tq::test::ProcessorSnapshot(other));
}

TEST_F(Randomize, LeavesEveryLfoThatIsNotCustomOnItsWavesDefaultCurveAndTheVolumeInItsBand)
{
    auto& volume = *processor.apvts.getParameter(ids::volume);
    for (int run = 0; run < 200; ++run)
    {
        generator.setSeed(run);
        generator.randomize(0);
        for (int n = 1; n <= 3; ++n)
        {
            const int wave = (int)current(ids::lfoWave(n));
            EXPECT_NE(wave, 6) << "SawDn is never drawn";
            // A Custom wave carries a curve of its own, so only the other waves can be compared
            // with a default.
            if (wave != 5)
                ASSERT_EQ(curveOf(n - 1), defaultCurveText(wave)) << "run " << run << " LFO " << n;
        }
        const float gain = volume.convertFrom0to1(volume.getValue());
        ASSERT_GE(gain, 0.15f - 1e-6f);
        ASSERT_LE(gain, 0.85f + 1e-6f);
    }
}

TEST_F(Randomize, ALowCutoffIsKeptOnlyWhileAnLfoSweepsIt)
{
    int keptLow = 0, sweptWhenLow = 0;
    int lockedLow = 0;
    for (int run = 0; run < 400; ++run)
    {
        // Unlocked: a cutoff below 150 Hz (not high-pass) always comes with
        // LFO 1 sweeping it and the filter on.
        generator.setSeed(run);
        generator.randomize(0);
        if (current(ids::filtCutoff) < 150.0f && (int)current(ids::filtType) != 1)
        {
            ++keptLow;
            // Looks at the first slot of LFO 1 directly and then asks the generator about any LFO,
            // as either one counts as a sweep.
            const bool swept =
                (int)current(ids::lfoDest(1, 1)) == tq::LFODest::Cutoff || generator.anyLfoTargetsCutoff();
            sweptWhenLow += swept && current(ids::filtOn) > 0.5f ? 1 : 0;
        }
    }
    // Without this the equality below would also hold as 0 == 0, with no low cutoff ever drawn.
    EXPECT_GT(keptLow, 0);
    EXPECT_EQ(sweptWhenLow, keptLow);

    // The lfo group locked with no LFO on the cutoff: no cutoff below 150 Hz
    // survives, from the filter draw or from the sweep recipe.
    TarquellProcessor fresh;
    // A new processor is needed here: the fixture's has been randomised and may have an LFO on the
    // cutoff, which the lock would then keep.
    PatchGenerator gen{ fresh };
    for (int run = 0; run < 400; ++run)
    {
        gen.setSeed(run);
        gen.randomize(lockBit(LockGroup::lfo));
        const float cutoff = fresh.apvts.getRawParameterValue(ids::filtCutoff)->load();
        const int type = (int)fresh.apvts.getRawParameterValue(ids::filtType)->load();
        // The whole condition is evaluated before the addition, so a run counts only when the
        // cutoff is low and the type is not high-pass.
        lockedLow += cutoff < 150.0f && type != 1 ? 1 : 0;
    }
    EXPECT_EQ(lockedLow, 0);
}

} // namespace
