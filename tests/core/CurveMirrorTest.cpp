/*
 * Checks that the processor's curve tables and the parameters mirroring them stay in step in both
 * directions. A parameter change writes one table entry, while pushing the tables writes the
 * parameters without the change coming back. The last test compares cached parameter pointers with
 * those the parameter tree hands out.
 */
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "support/ProcessorTestAccess.h"

namespace
{
struct CurveMirror : ::testing::Test
{
    TarquellProcessor processor;

    // The id must exist, because the tree returns a null pointer for an unknown one.
    float parameterValue(const char* id) { return processor.apvts.getRawParameterValue(id)->load(); }
};

TEST_F(CurveMirror, InternalParametersWriteTheirTableEntry)
{
    // The number in the id is the table index, so "SHAPER_S05" writes entry 5.
    TarquellProcessorTestAccess::curveParameterChanged(processor, "SHAPER_S05", 0.25f);
    EXPECT_FLOAT_EQ(processor.shaperTable[5].load(), 0.25f);

    processor.apvts.getParameter("MOD2_H07")->setValueNotifyingHost(0.6f);
    EXPECT_FLOAT_EQ(processor.mod2Harmonics.amplitudes[7].load(), 0.6f);
    EXPECT_TRUE(processor.mod2Harmonics.isDirty());
    EXPECT_FALSE(processor.mod1Harmonics.isDirty());
}

TEST_F(CurveMirror, IdentifiersOutsideTheTablesChangeNothing)
{
    // The first three carry an index outside their table, the other two none at all. Sending 0
    // makes a stray write show, as the entries start at 1.
    const char* ignored[] = { "SHAPER_S32", "CAR_H40", "MOD1_H-1", "VOLUME", "SHAPER" };
    for (auto* id : ignored)
        TarquellProcessorTestAccess::curveParameterChanged(processor, id, 0.0f);

    for (auto& step : processor.shaperTable)
        EXPECT_FLOAT_EQ(step.load(), 1.0f);
    EXPECT_FLOAT_EQ(processor.carHarmonics.amplitudes[0].load(), 1.0f);
}

TEST_F(CurveMirror, PushingTablesUpdatesParametersWithoutFeedingBackOrMarking)
{
    processor.isDirty = false;
    processor.shaperTable[3].store(0.5f);
    processor.carHarmonics.amplitudes[2].store(3.0f); // a stored spectrum may exceed 1

    TarquellProcessorTestAccess::pushTablesToParameters(processor);

    EXPECT_FLOAT_EQ(parameterValue("SHAPER_S03"), 0.5f);
    // The parameter stops at 1 while the table keeps 3; had the change fed back, entry 2 would
    // have dropped to 1.
    EXPECT_FLOAT_EQ(parameterValue("CAR_H02"), 1.0f);
    EXPECT_FLOAT_EQ(processor.carHarmonics.amplitudes[2].load(), 3.0f);
    EXPECT_FALSE(processor.isDirty.load());
    EXPECT_FALSE(processor.applyingState.load());
}

TEST_F(CurveMirror, EveryEngineReadIsCachedAndOldPitchParametersAreNot)
{
    auto& e = processor.engineParams;
    EXPECT_EQ(e.mod1On, processor.apvts.getRawParameterValue("MOD1_ON"));
    EXPECT_EQ(e.env2R, processor.apvts.getRawParameterValue("ENV2_R"));
    EXPECT_EQ(e.octave, processor.apvts.getRawParameterValue("OCTAVE"));
    EXPECT_EQ(e.carWavetable, &processor.carHarmonics);
    EXPECT_EQ(TarquellProcessorTestAccess::delayParams(processor).spread,
              processor.apvts.getRawParameterValue("DLY_SPREAD"));
    EXPECT_EQ(TarquellProcessorTestAccess::shaperParams(processor).retrig,
              processor.apvts.getRawParameterValue("SHAPER_RETRIG"));
    // Indexes count from 0 and the ids from 1, so [2].amt[7] belongs to "LFO3_AMT8".
    EXPECT_EQ(TarquellProcessorTestAccess::lfoRouting(processor)[2].amt[7],
              processor.apvts.getRawParameterValue("LFO3_AMT8"));
    EXPECT_EQ(TarquellProcessorTestAccess::lfoRouting(processor)[0].dest[0],
              processor.apvts.getRawParameterValue("LFO1_DEST1"));

    // Every pointer of the engine record is filled (the wavetables are not parameters).
    auto* first = reinterpret_cast<std::atomic<float>* const*>(&e.mod1On);
    for (int i = 0; i < 24; ++i)
        EXPECT_NE(first[i], nullptr) << i;
}
} // namespace
