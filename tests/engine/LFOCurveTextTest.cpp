/*
 * Checks the text forms of an LFO curve and the table each one publishes. Points are separated by
 * semicolons and carry two, three or four fields: with two the tensions are fitted, with three
 * they are converted to the current bend, and with four they are only limited and a type is read
 * as well. The result is normalised like points given to setCurvePoints. The legacy table form, a
 * plain list of values, replaces the samples and leaves the points alone unless it is unusable.
 */
#include <gtest/gtest.h>

#include "engine/LFO.h"
#include "engine/TableSnapshot.h"

#include <cmath>

namespace
{
using tq::CurvePoint;
using tq::LFO;

// This is also the result of text with fewer than two readable points.
const juce::String flatText = "0.000,0.500,0.000,0;1.000,0.500,0.000,0";

TEST(LFOCurveText, ReadsEveryFormIntoANormalisedCurve)
{
    struct Case
    {
        const char* name;
        const char* text;
        juce::String expected;
    };
    // A point needs at least x and y, so 0.4 and 7 are dropped. Only type 1 is a step; type 2 is
    // written back as 0. Tension stops at 0.99 here, not at the 1 that setCurvePoints allows.
    // 1e999 overflows to infinity and is limited like other large values, while NaN becomes 0.
    const Case cases[] = {
        { "empty text", "", flatText },
        { "single two-field point", "0.3,0.7", flatText },
        { "only unreadable tokens", "abc;;0.4", flatText },
        { "two-field ramp closes flat at its start", "0,0;1,1", "0.000,0.000,0.000,0;1.000,0.000,0.000,0" },
        { "out of order, last x moved to 1", "0.5,0.2,0,0;0,0.6,0,0;0.7,0.9,0.3,0",
          "0.000,0.600,0.000,0;0.500,0.200,0.000,0;1.000,0.600,0.000,0" },
        { "steps kept, other types bend", "0,0.2,0,1;0.5,0.8,0.25,2;1,0.2,0,0",
          "0.000,0.200,0.000,1;0.500,0.800,0.250,0;1.000,0.200,0.000,0" },
        { "values limited, tension to 0.99", "0,1.7,5,0;0.4,-2,-5,0;1,0.5,0,0",
          "0.000,1.000,0.990,0;0.400,0.000,-0.990,0;1.000,1.000,0.000,0" },
        { "short and empty tokens skipped", "0,0.3,0,0;;7;1,0.3,0,0;",
          "0.000,0.300,0.000,0;1.000,0.300,0.000,0" },
        { "NaN and infinities", "nan,nan,nan,0;0.5,inf,-inf,1;1e999,0.5,1e999,0",
          "0.000,0.000,0.000,0;0.500,1.000,-0.990,1;1.000,0.000,0.000,0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LFO lfo;
        lfo.setCurveFromString(c.text);
        EXPECT_EQ(lfo.getCurveString(), c.expected);
        for (float sample : tq::test::snapshotTable(lfo))
            ASSERT_TRUE(std::isfinite(sample));
    }
}

TEST(LFOCurveText, WritesThreeDecimalsAndReadsBackTheSameCurve)
{
    LFO source;
    source.setCurvePoints({ { 0, 0.25f, 0.5f, 0 },
                            { 0.1234f, 0.875f, -0.418f, 1 },
                            { 0.6f, 0.0f, 0.9f, 0 },
                            { 1, 0.7f, 0.3f, 1 } });
    const auto text = source.getCurveString();
    // 0.1234 is rounded to 0.123. The last point takes y = 0.25 from the first and loses its
    // tension, but keeps its type.
    EXPECT_EQ(text, "0.000,0.250,0.500,0;0.123,0.875,-0.418,1;0.600,0.000,0.900,0;1.000,0.250,0.000,1");

    LFO copy;
    copy.setCurveFromString(text);
    EXPECT_EQ(copy.getCurveString(), text);

    // Written and read again, a curve of three-decimal values plays the same table.
    LFO again;
    again.setCurveFromString(copy.getCurveString());
    // The comparison is with copy, not source, whose x of 0.1234 did not survive the rounding.
    EXPECT_EQ(tq::test::snapshotTable(again), tq::test::snapshotTable(copy));
}

TEST(LFOCurveText, ThreeFieldTextConvertsTensionsToTheCurrentBend)
{
    struct Case
    {
        float stored, expected;
    };
    // The conversion is 0.5 * t * (1 + |t| / 4): for -0.5 that is -0.25 * 1.125 = -0.28125.
    const Case cases[] = {
        { 1.0f, 0.5f * 0.99f * 1.2475f }, // read as 0.99 first: about 0.6175
        { -0.5f, -0.5f * 0.5f * 1.125f },
        { 0.0f, 0.0f },
        { 0.0000005f, 0.0f },
    };

    for (const auto& c : cases)
    {
        LFO lfo;
        // Seven decimals are written so that 0.0000005 does not turn into plain zero in the text.
        lfo.setCurveFromString("0,0.2," + juce::String(c.stored, 7) + ";0.5,0.9,0;1,0.2,0");
        EXPECT_NEAR(lfo.getCurvePoints()[0].tension, c.expected, 1e-6f) << c.stored;
    }
}

TEST(LFOCurveText, TwoFieldTextGetsFittedTensions)
{
    // A triangle without tensions comes back rounded, like the sine default.
    LFO lfo;
    lfo.setCurveFromString("0,0.5;0.25,1;0.5,0.5;0.75,0;1,0.5");
    const auto points = lfo.getCurvePoints();
    ASSERT_EQ(points.size(), 5u);
    EXPECT_GT(points[0].tension, 0.0f);
    EXPECT_FLOAT_EQ(points[3].tension, -points[0].tension);

    LFO fittedByHand;
    // Wave 1 has the same corners as the text, so both ways have to reach the same fit.
    fittedByHand.setCurvePoints(LFO::defaultCurveForWave(1));
    fittedByHand.fitTensions();
    EXPECT_EQ(lfo.getCurveString(), fittedByHand.getCurveString());
}

TEST(LFOCurveText, StepHoldsItsValueUntilTheNextPoint)
{
    LFO lfo;
    lfo.setCurveFromString("0,0.4,0,0;0.5,0.8,0,1;0.75,0.2,0,0;1,0.4,0,0");
    const auto table = tq::test::snapshotTable(lfo);

    for (int i = 0; i < LFO::tableSize; ++i)
    {
        const float x = (float)i / 127.0f;
        // The upper limit is inclusive because a step still holds at the x of the next point.
        // Samples 64 to 95 fall in this range.
        if (x >= 0.5f && x <= 0.75f)
        {
            EXPECT_EQ(table[(size_t)i], 0.8f) << i;
        }
    }
    // 97 / 127 is about 0.764, just past the step, where the curve climbs again from 0.2.
    EXPECT_LT(table[97], 0.8f);
}

TEST(LFOCurveText, LegacyTableIsStretchedOverTheSamples)
{
    struct Case
    {
        const char* name;
        const char* text;
        float first, middle, last, peak;
    };
    // Sample i reads the list at position i / 127 * (count - 1). With three values, sample 63 maps
    // to 0.992 and 64 to 1.008, so 0.8 itself is not sampled; the largest sample is number 64, at
    // 0.8 - 0.4 / 127, about 0.7969.
    const Case cases[] = {
        { "ramp", "0,1", 0.0f, 63.0f / 127.0f, 1.0f, 1.0f },
        { "three values", "0.2,0.8,0.4", 0.2f, 0.2f + (63.0f / 127.0f * 2.0f) * 0.6f, 0.4f,
          0.8f - 0.4f / 127.0f },
        { "values limited", "-1,2", 0.0f, 63.0f / 127.0f, 1.0f, 1.0f },
        { "NaN and infinity", "nan,inf", 0.0f, 63.0f / 127.0f, 1.0f, 1.0f },
        { "all zero", "0,0,0", 0.0f, 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LFO lfo;
        lfo.setTableFromString(c.text);
        const auto table = tq::test::snapshotTable(lfo);
        EXPECT_NEAR(table[0], c.first, 1e-6f);
        EXPECT_NEAR(table[63], c.middle, 1e-6f);
        EXPECT_NEAR(table[127], c.last, 1e-6f);
        EXPECT_NEAR(table[LFO::peakIndex], c.peak, 1e-5f);
    }
}

TEST(LFOCurveText, LegacyTableLeavesThePointsUntilTheNextCurveChange)
{
    LFO lfo;
    const auto before = lfo.getCurveString();
    lfo.setTableFromString("0.9,0.1");
    EXPECT_EQ(lfo.getCurveString(), before);
    EXPECT_FLOAT_EQ(tq::test::snapshotTable(lfo)[0], 0.9f);

    lfo.fitTensions(); // any curve change renders the points again
    // 0.5 is the start of the default sine, whose points were kept while the table was replaced.
    EXPECT_FLOAT_EQ(tq::test::snapshotTable(lfo)[0], 0.5f);
}

TEST(LFOCurveText, UnusableLegacyTableResetsToTheFlatLine)
{
    // Fewer than two values cannot be stretched. Here the points are reset too, not just the
    // samples.
    for (const char* text : { "", "0.7" })
    {
        LFO lfo;
        lfo.setTableFromString(text);
        EXPECT_EQ(lfo.getCurveString(), flatText) << text;
        for (int i = 0; i <= LFO::peakIndex; ++i)
            EXPECT_EQ(tq::test::snapshotTable(lfo)[(size_t)i], 0.5f);
    }
}

} // namespace
