/*
 * Covers how PatchGenerator writes and reads parameters in its two states. While staging, writes
 * are only collected, yet getReal already sees them; otherwise a write goes straight to the
 * parameter as one host gesture. A recorder attached to the processor captures what the host is
 * told, so the tests can check both the values and the silence. The last test asks whether an LFO
 * audibly moves the filter cutoff, a question that is answered from collected and live values
 * together.
 */
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "engine/LFODest.h"
#include "generator/HostNotifications.h"
#include "generator/PatchGenerator.h"

namespace
{
using tq::test::HostNotifications;
using Kind = HostNotifications::Kind;

// The processor is declared first because the generator and the recorder are both built on it, and
// members are destroyed in reverse order.
struct Staging : ::testing::Test
{
    TarquellProcessor processor;
    PatchGenerator generator{ processor };
    HostNotifications host{ processor };

    // Dereferenced without a check, so only identifiers that exist may be passed.
    juce::RangedAudioParameter& parameter(const char* id) { return *processor.apvts.getParameter(id); }
    int indexOf(const char* id) { return parameter(id).getParameterIndex(); }
    float current(const char* id) { return processor.apvts.getRawParameterValue(id)->load(); }
};

TEST_F(Staging, WritesAreCollectedAndTheLastOneForAnIdentifierWins)
{
    generator.beginStaging();
    generator.setNormalised("VOLUME", 0.2f);
    generator.setNormalised("VOLUME", 0.9f);

    // The live parameter keeps its default of 0.5 and the host hears nothing, while getReal
    // already returns the later of the two collected values.
    EXPECT_FLOAT_EQ(current("VOLUME"), 0.5f);
    EXPECT_TRUE(host.events.empty());
    EXPECT_FLOAT_EQ(generator.getReal("VOLUME"), 0.9f);

    generator.commitStaged();
    const auto events = host.about(indexOf("VOLUME"));
    // Gesture begin, one change and gesture end. The overwritten 0.2 must not show up as a change
    // of its own.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, Kind::change);
    EXPECT_FLOAT_EQ(events[1].value, 0.9f);
    EXPECT_FLOAT_EQ(current("VOLUME"), 0.9f);
}

TEST_F(Staging, CollectedValuesReadBackInTheParametersOwnUnits)
{
    generator.beginStaging();
    generator.setNormalised("FILT_CUTOFF", 0.5f);
    // The cutoff scale is skewed: its normalised midpoint is about 1000 Hz, far below half of its
    // 20000 Hz default.
    EXPECT_NEAR(generator.getReal("FILT_CUTOFF"), 1000.0f, 0.5f);

    const struct
    {
        const char* id;
        float value;
    } cases[] = {
        { "DRIVE", 4.0f },       // skewed float
        { "OCTAVE", -3.0f },     // integer with a negative range
        { "MOD1_COARSE", 7.0f }, // integer
        { "LFO3_DEST2", 2.0f },  // choice index
        { "PENV_AMT", -12.5f },  // float with an interval
        { "DLY_PING", 1.0f },    // switch
    };
    // Each value must differ from the parameter's default, or the check that nothing was applied
    // would fail even with staging intact.
    for (const auto& c : cases)
    {
        generator.setReal(c.id, c.value);
        EXPECT_NEAR(generator.getReal(c.id), c.value, 1e-4f) << c.id;
        EXPECT_NE(current(c.id), c.value) << c.id << " was applied while staging";
    }

    // What was not collected reads as it stands.
    EXPECT_FLOAT_EQ(generator.getReal("VOLUME"), 0.5f);
    EXPECT_FLOAT_EQ(generator.getReal("FILT_RES"), 0.0f);
}

TEST_F(Staging, OutsideStagingAWriteIsAppliedAtOnceAsOneGesture)
{
    generator.setReal("FILT_CUTOFF", 1000.0f);

    EXPECT_NEAR(current("FILT_CUTOFF"), 1000.0f, 0.5f);
    const auto events = host.about(indexOf("FILT_CUTOFF"));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Kind::gestureBegin);
    EXPECT_EQ(events[1].kind, Kind::change);
    // The host receives the normalised value, so 1000 Hz arrives as 0.5.
    EXPECT_NEAR(events[1].value, 0.5f, 1e-4f);
    EXPECT_EQ(events[2].kind, Kind::gestureEnd);
    // Counted over all parameters, which shows that the write touched no other one.
    EXPECT_EQ(host.events.size(), 3u);
}

TEST_F(Staging, WritingTheValueAParameterAlreadyHoldsTellsTheHostNothing)
{
    // Three ways of writing, each given the value already held: 0.5 for the volume, octave 0 and
    // the mono switch on.
    generator.applyNow("VOLUME", parameter("VOLUME").getValue());
    generator.setReal("OCTAVE", 0.0f);
    generator.setNormalised("MONO", 1.0f);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(Staging, UnknownIdentifiersAreSkippedAndReadAsZero)
{
    generator.applyNow("NO_SUCH_PARAMETER", 0.3f);
    generator.setReal("NO_SUCH_PARAMETER", 0.3f);
    EXPECT_FLOAT_EQ(generator.getReal("NO_SUCH_PARAMETER"), 0.0f);

    // The same unknown identifier again, now collected: it must not read back while staged, nor
    // disturb the commit.
    generator.beginStaging();
    generator.setNormalised("NO_SUCH_PARAMETER", 0.3f);
    EXPECT_FLOAT_EQ(generator.getReal("NO_SUCH_PARAMETER"), 0.0f);
    generator.commitStaged();

    EXPECT_TRUE(host.events.empty());
}

TEST_F(Staging, ClearingOrRestartingDropsEverythingCollected)
{
    const auto oldCurve = processor.lfos[0].getCurvePoints();
    PatchGenerator::Spectrum spectrum{};
    spectrum[4] = 1.0f;
    PatchGenerator::ShaperSteps steps{};

    generator.beginStaging();
    generator.setNormalised("VOLUME", 0.9f);
    generator.applyHarmonics(1, spectrum);
    generator.applyShaperSteps(steps);
    generator.stageCurve(0, {});
    generator.clearStaged();
    // With the collection empty, reading falls back to the live value.
    EXPECT_FLOAT_EQ(generator.getReal("VOLUME"), 0.5f);

    generator.beginStaging();
    generator.setNormalised("DRIVE", 0.9f);
    // A second start without a commit discards the DRIVE value collected just before.
    generator.beginStaging();

    // An open transaction gives the commit somewhere to record, so the empty history below means
    // that nothing was left to apply.
    processor.undoManager.beginNewTransaction("Generate");
    generator.commitStaged();

    EXPECT_TRUE(host.events.empty());
    EXPECT_FALSE(processor.undoManager.canUndo());
    EXPECT_FLOAT_EQ(processor.mod2Harmonics.amplitudes[4].load(), 0.0f);
    // The discarded steps were all 0, so a table still at 1 shows they never arrived.
    EXPECT_FLOAT_EQ(processor.shaperTable[0].load(), 1.0f);
    EXPECT_EQ(tq::LFO::curveToString(processor.lfos[0].getCurvePoints()), tq::LFO::curveToString(oldCurve));
}

TEST_F(Staging, ACutoffSweepCountsOnlyWhenItsAmountIsAudible)
{
    // Goes through setReal, so the same helper applies a routing at once or only collects it,
    // depending on whether staging is on.
    auto route = [this](const char* dest, float destination, const char* amt, float amount)
    {
        generator.setReal(dest, destination);
        generator.setReal(amt, amount);
    };

    EXPECT_FALSE(generator.anyLfoTargetsCutoff());

    // Full amount but aimed at the resonance, so it must not count.
    route("LFO1_DEST1", tq::LFODest::Res, "LFO1_AMT1", 1.0f);
    EXPECT_FALSE(generator.anyLfoTargetsCutoff());

    route("LFO2_DEST4", tq::LFODest::Cutoff, "LFO2_AMT4", 0.04f);
    EXPECT_FALSE(generator.anyLfoTargetsCutoff());

    // The limit lies between 0.04 and 0.06 and applies to the magnitude, since a negative amount
    // counts as well.
    route("LFO3_DEST8", tq::LFODest::Cutoff, "LFO3_AMT8", -0.06f);
    EXPECT_TRUE(generator.anyLfoTargetsCutoff());

    // A routing that is only collected counts too, and one collected away counts no more.
    route("LFO3_DEST8", tq::LFODest::None, "LFO3_AMT8", 0.0f);
    EXPECT_FALSE(generator.anyLfoTargetsCutoff());
    generator.beginStaging();
    route("LFO1_DEST5", tq::LFODest::Cutoff, "LFO1_AMT5", 0.5f);
    EXPECT_TRUE(generator.anyLfoTargetsCutoff());
    // The destination is still the cutoff, but the collected amount of 0 makes it inaudible. LFO 2
    // remains routed there at 0.04, too little to count.
    route("LFO1_DEST5", tq::LFODest::Cutoff, "LFO1_AMT5", 0.0f);
    EXPECT_FALSE(generator.anyLfoTargetsCutoff());
}
} // namespace
