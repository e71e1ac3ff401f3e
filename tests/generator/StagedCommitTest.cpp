/*
 * Follows a staged patch from collection through commitStaged into the parameters, wavetables,
 * shaper table and LFO curves, and back again through the undo manager. Each test calls
 * beginStaging, hands values to the generator, and expects nothing to change until the commit. The
 * fixture opens a transaction beforehand, and the commit adds its actions to that one, so a single
 * undo takes the whole patch back. Curves are compared as strings, usually against what a separate
 * LFO makes of the same points.
 */
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "generator/HostNotifications.h"
#include "generator/PatchGenerator.h"

#include <vector>

namespace
{
using Curve = std::vector<tq::CurvePoint>;

// Three curves that differ from each other, so a curve that lands on the wrong LFO shows up in a
// comparison.
const Curve rampUp{ { 0.0f, 0.1f, 0.0f, 0 }, { 0.5f, 0.9f, 0.3f, 0 }, { 1.0f, 0.1f, 0.0f, 0 } };
const Curve stepDown{ { 0.0f, 0.8f, 0.0f, 1 }, { 0.5f, 0.2f, 0.0f, 1 }, { 1.0f, 0.8f, 0.0f, 0 } };
const Curve bumpy{
    { 0.0f, 0.3f, -0.4f, 0 }, { 0.3f, 0.7f, 0.2f, 0 }, { 0.6f, 0.2f, 0.0f, 1 }, { 1.0f, 0.3f, 0.0f, 0 }
};

struct StagedCommit : ::testing::Test
{
    TarquellProcessor processor;
    PatchGenerator generator{ processor };

    StagedCommit()
    {
        processor.lfos[0].setCurvePoints(rampUp);
        processor.lfos[1].setCurvePoints(stepDown);
        processor.lfos[2].setCurvePoints(bumpy);
        // The history is cleared after the starting curves are set and before the transaction
        // opens. Each test therefore begins with nothing to undo, and an undo can only go back to
        // these curves.
        processor.undoManager.clearUndoHistory();
        processor.undoManager.beginNewTransaction("Generate");
    }

    juce::String curveOf(int lfo)
    {
        return tq::LFO::curveToString(processor.lfos[(size_t)lfo].getCurvePoints());
    }
    static juce::String text(const Curve& curve) { return tq::LFO::curveToString(curve); }
    // The pointer is used unchecked, so the identifier must exist. The value is in the parameter's
    // own units, not normalised.
    float current(const juce::String& id) { return processor.apvts.getRawParameterValue(id)->load(); }

    // The curve an LFO ends up with when given these points directly.
    static juce::String asSetOnAnLFO(const Curve& curve)
    {
        // setCurvePoints may adjust the points it gets, so the expected text is read back from a
        // real LFO instead of being built from the input.
        tq::LFO reference;
        reference.setCurvePoints(curve);
        return tq::LFO::curveToString(reference.getCurvePoints());
    }
};

TEST_F(StagedCommit, NothingCollectedAddsNoStepButRecordsWhatWasPending)
{
    generator.beginStaging();
    generator.commitStaged();
    // The transaction opened by the fixture holds no action yet, and an empty commit must leave it
    // that way.
    EXPECT_FALSE(processor.undoManager.canUndo());

    // A change made before the commit reaches the open transaction by the
    // flush, on its own: no curve actions join it.
    processor.apvts.getParameter("VOLUME")->setValueNotifyingHost(0.8f);
    generator.commitStaged();
    EXPECT_EQ(processor.undoManager.getNumActionsInCurrentTransaction(), 1);
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ(current("VOLUME"), 0.5f);
}

TEST_F(StagedCommit, ACurveForOneLFOIsUndoneAndRedoneWithoutTouchingTheOthers)
{
    const Curve newCurve{ { 0.0f, 0.6f, 0.5f, 0 }, { 0.4f, 0.0f, 0.0f, 0 }, { 1.0f, 0.6f, 0.0f, 0 } };
    generator.beginStaging();
    generator.stageCurve(1, newCurve);
    EXPECT_EQ(curveOf(1), asSetOnAnLFO(stepDown)); // collected, not applied
    generator.commitStaged();

    EXPECT_EQ(curveOf(1), asSetOnAnLFO(newCurve));
    // Bracketing actions are added even when no parameter value was staged, so the curve alone
    // does not account for the count.
    EXPECT_EQ(processor.undoManager.getNumActionsInCurrentTransaction(), 2); // the bracket around no values

    // Changed behind the undo manager's back: the transaction must not hold
    // this LFO's curve, so undo leaves the change alone.
    processor.lfos[0].setCurvePoints(bumpy);

    processor.undoManager.undo();
    EXPECT_EQ(curveOf(1), asSetOnAnLFO(stepDown));
    EXPECT_EQ(curveOf(0), asSetOnAnLFO(bumpy));
    EXPECT_EQ(curveOf(2), asSetOnAnLFO(bumpy));

    // Redo brings back the staged curve for LFO 1 and leaves the later change to LFO 0 as it is,
    // just as undo did.
    processor.undoManager.redo();
    EXPECT_EQ(curveOf(1), asSetOnAnLFO(newCurve));
    EXPECT_EQ(curveOf(0), asSetOnAnLFO(bumpy));
}

TEST_F(StagedCommit, CollectedCurvesArriveAsTheLFOItselfWouldTakeThem)
{
    // Out of order in x, with heights outside 0..1 and tensions outside -1..1, so that one curve
    // exercises the sorting, the clamping and the fixing of the end points.
    const Curve unordered{ { 0.7f, 1.4f, 2.0f, 0 }, { 0.2f, -0.3f, -3.0f, 1 } };
    generator.beginStaging();
    generator.stageCurve(0, {});
    generator.stageCurve(2, unordered);
    generator.commitStaged();

    // An empty curve becomes a flat line at 0.5, and the table check below shows that the playback
    // data was rebuilt as well as the points.
    EXPECT_EQ(curveOf(0), text({ { 0.0f, 0.5f, 0.0f, 0 }, { 1.0f, 0.5f, 0.0f, 0 } }));
    const auto table = processor.lfos[0].readTable();
    for (int i = 0; i < tq::LFO::tableSize; ++i)
        ASSERT_FLOAT_EQ(table[i], 0.5f) << i;

    EXPECT_EQ(curveOf(2), asSetOnAnLFO(unordered));
    // The point at x 0.2 sorts first and moves to x 0, with its height clamped from -0.3 to 0 and
    // its tension from -3 to -1. The other moves to x 1 and takes the height of the first, 0,
    // rather than its own 1.4 clamped to 1.
    EXPECT_EQ(curveOf(2), text({ { 0.0f, 0.0f, -1.0f, 1 }, { 1.0f, 0.0f, 0.0f, 0 } }));
}

TEST_F(StagedCommit, HarmonicsAndShaperStepsReachTheirTablesAndParameters)
{
    PatchGenerator::Spectrum spectrum{};
    spectrum[0] = 0.25f;
    spectrum[2] = 0.8f;
    spectrum[31] = 1.0f;
    // A ramp from 0 to 1 gives each step its own value, so swapped or shifted steps would be
    // noticed.
    PatchGenerator::ShaperSteps steps{};
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i] = (float)i / 31.0f;

    generator.beginStaging();
    // Operator 2 is the carrier; 0 and 1 are the first and second modulator.
    generator.applyHarmonics(2, spectrum);
    generator.applyShaperSteps(steps);
    EXPECT_FLOAT_EQ(processor.carHarmonics.amplitudes[2].load(), 0.0f); // collected only
    EXPECT_FLOAT_EQ(processor.shaperTable[5].load(), 1.0f);
    generator.commitStaged();

    // A second wavetable gets the same amplitudes and is rebuilt here, which gives the samples the
    // processor's table should hold.
    tq::HarmonicWavetable expected;
    for (int h = 0; h < 32; ++h)
    {
        // Harmonic numbers are padded to two digits, so harmonic 5 is CAR_H05.
        const auto id = "CAR_H" + juce::String(h).paddedLeft('0', 2);
        EXPECT_FLOAT_EQ(processor.carHarmonics.amplitudes[(size_t)h].load(), spectrum[(size_t)h]) << h;
        EXPECT_FLOAT_EQ(current(id), spectrum[(size_t)h]) << id;
        expected.amplitudes[(size_t)h].store(spectrum[(size_t)h]);
    }
    expected.rebuild();

    // Rebuilt at once, without waiting for anyone to consume the dirty flag.
    EXPECT_FALSE(processor.carHarmonics.isDirty());
    const auto played = processor.carHarmonics.readTable();
    const auto wanted = expected.readTable();
    // The bound is inclusive because the table has one more entry after its tableSize samples.
    for (int i = 0; i <= tq::HarmonicWavetable::tableSize; ++i)
        ASSERT_FLOAT_EQ(played[i], wanted[i]) << i;

    // The other operators keep their sine.
    EXPECT_FLOAT_EQ(processor.mod1Harmonics.amplitudes[0].load(), 1.0f);
    EXPECT_FLOAT_EQ(processor.mod2Harmonics.amplitudes[2].load(), 0.0f);

    for (int i = 0; i < 32; ++i)
    {
        const auto id = "SHAPER_S" + juce::String(i).paddedLeft('0', 2);
        EXPECT_FLOAT_EQ(processor.shaperTable[(size_t)i].load(), steps[(size_t)i]) << i;
        EXPECT_FLOAT_EQ(current(id), steps[(size_t)i]) << id;
    }
}

TEST_F(StagedCommit, TheWholePatchIsOneTransactionThatUndoesAndRedoesTogether)
{
    // Created after the fixture has set its curves, so it records only what the host hears from
    // here on.
    tq::test::HostNotifications host{ processor };
    PatchGenerator::Spectrum spectrum{};
    spectrum[3] = 0.5f;
    PatchGenerator::ShaperSteps steps{};
    steps.fill(0.25f);
    const Curve newCurve{ { 0.0f, 0.9f, 0.0f, 0 }, { 0.5f, 0.1f, 0.0f, 0 }, { 1.0f, 0.9f, 0.0f, 0 } };

    generator.beginStaging();
    generator.setReal("FILT_CUTOFF", 440.0f);
    generator.setReal("LFO3_WAVE", 5.0f);
    generator.setNormalised("VOLUME", 0.7f);
    generator.applyHarmonics(0, spectrum);
    generator.applyShaperSteps(steps);
    generator.stageCurve(2, newCurve);
    generator.commitStaged();

    // Every change was one host gesture.
    int gestures = 0;
    for (const auto& e : host.events)
        gestures += e.kind == tq::test::HostNotifications::Kind::gestureBegin ? 1 : 0;
    // In the first modulator only harmonic 0 (1 to 0) and harmonic 3 (0 to 0.5) differ from
    // before; the other 30 are already 0 and cause no gesture. All 32 steps go from 1 to 0.25,
    // which gives 37 in total.
    EXPECT_EQ(gestures, 3 + 2 + 32); // three values, two harmonics changed, every step changed

    // Run after the commit and again after the redo, so both must lead to the same state.
    auto expectNew = [&]
    {
        EXPECT_NEAR(current("FILT_CUTOFF"), 440.0f, 0.01f);
        EXPECT_FLOAT_EQ(current("LFO3_WAVE"), 5.0f);
        EXPECT_FLOAT_EQ(current("VOLUME"), 0.7f);
        EXPECT_FLOAT_EQ(current("MOD1_H00"), 0.0f);
        EXPECT_FLOAT_EQ(current("MOD1_H03"), 0.5f);
        EXPECT_FLOAT_EQ(processor.mod1Harmonics.amplitudes[3].load(), 0.5f);
        EXPECT_FLOAT_EQ(processor.shaperTable[17].load(), 0.25f);
        EXPECT_EQ(curveOf(2), asSetOnAnLFO(newCurve));
    };
    expectNew();

    processor.undoManager.undo();
    // One undo has emptied the history, so values, tables and curve shared a single transaction.
    // The checks that follow expect the parameter defaults and the fixture's curves.
    EXPECT_FALSE(processor.undoManager.canUndo());
    EXPECT_FLOAT_EQ(current("FILT_CUTOFF"), 20000.0f);
    EXPECT_FLOAT_EQ(current("LFO3_WAVE"), 0.0f);
    EXPECT_FLOAT_EQ(current("VOLUME"), 0.5f);
    EXPECT_FLOAT_EQ(current("MOD1_H00"), 1.0f);
    EXPECT_FLOAT_EQ(current("MOD1_H03"), 0.0f);
    EXPECT_FLOAT_EQ(processor.mod1Harmonics.amplitudes[0].load(), 1.0f);
    EXPECT_FLOAT_EQ(processor.mod1Harmonics.amplitudes[3].load(), 0.0f);
    EXPECT_FLOAT_EQ(processor.shaperTable[17].load(), 1.0f);
    EXPECT_EQ(curveOf(2), asSetOnAnLFO(bumpy));
    EXPECT_EQ(curveOf(0), asSetOnAnLFO(rampUp));

    processor.undoManager.redo();
    expectNew();
}
} // namespace
