/*
 * Checks how an LFO turns a list of curve points into the table it plays. Points are sorted,
 * limited and closed into a cycle, then their segments, bent or stepped, are evaluated into evenly
 * spaced samples, followed by one slot holding the largest of them. The tests take this path in
 * parts, from the bend formula to the published table, then cover the default curves, tension
 * fitting, interpolation and phase. A curve change publishes a new table at once, while one pinned
 * by a reader stays as it was.
 */
#include <gtest/gtest.h>

#include "engine/LFO.h"
#include "engine/TableSnapshot.h"

#include <cmath>
#include <limits>

namespace
{
using tq::CurvePoint;
using tq::LFO;
using Curve = std::vector<CurvePoint>;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// ASSERT_EQ returns only from this helper, which is enough to keep the loop from indexing past a
// shorter curve; the calling test goes on.
void expectSameCurve(const Curve& actual, const Curve& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_FLOAT_EQ(actual[i].x, expected[i].x) << "point " << i;
        EXPECT_FLOAT_EQ(actual[i].y, expected[i].y) << "point " << i;
        EXPECT_FLOAT_EQ(actual[i].tension, expected[i].tension) << "point " << i;
        EXPECT_EQ(actual[i].type, expected[i].type) << "point " << i;
    }
}

TEST(LFOCurve, BendKeepsTheEndsAndBendsTheMiddleByTension)
{
    struct Case
    {
        // a is the position along the segment, 0 to 1, and t its tension.
        float a, t, expected;
    };
    // The bend is a / ((1 / m - 2) * (1 - a) + 1) with m = (1 + t) / 2, where m is held within
    // 0.0001 to 0.9999. In the last row m = 0.709, so the divisor is about 0.558 and the result
    // about 0.448.
    const Case cases[] = {
        { 0.3f, 0.0f, 0.3f },                              // no tension: straight
        { 0.3f, 5e-7f, 0.3f },                             // below the threshold: straight
        { 0.3f, nan, 0.3f },                               // unusable tension: straight
        { 0.0f, 0.9f, 0.0f },                              // ends stay put
        { 1.0f, -0.9f, 1.0f },    { 0.5f, 0.5f, 0.75f },   // the middle moves to (1 + t) / 2
        { 0.5f, -0.5f, 0.25f },   { 0.5f, 1.0f, 0.9999f }, // kept just inside the range
        { 0.5f, 3.0f, 0.9999f },                           // tension limited to 1
        { 0.5f, -1.0f, 0.0001f }, { 0.25f, 0.418f, 0.25f / ((1.0f / 0.709f - 2.0f) * 0.75f + 1.0f) },
    };

    for (const auto& c : cases)
        EXPECT_NEAR(LFO::bend(c.a, c.t), c.expected, 1e-6f) << "bend(" << c.a << ", " << c.t << ")";
}

TEST(LFOCurve, EvaluatesSegmentsBentSteppedAndDegenerate)
{
    const Curve sine = LFO::defaultCurveForWave(0);
    // A point is x, y, tension and type. Type 1 holds the point's y over the segment to its right,
    // so here 0.8 lasts from 0.5 to 0.75.
    const Curve step{ { 0, 0.2f, 0, 0 }, { 0.5f, 0.8f, 0, 1 }, { 0.75f, 0.2f, 0, 0 }, { 1, 0.2f, 0, 0 } };
    // Two points at one x make a segment of zero width, which has no position to interpolate at;
    // reading there has to give the right point's y.
    const Curve sameX{ { 0, 0.2f, 0, 0 }, { 0, 0.8f, 0, 0 }, { 1, 0.2f, 0, 0 } };
    const Curve ramp{ { 0, 0, 0, 0 }, { 1, 1, 0, 0 } };
    const Curve steep{ { 0, 0, 0.9f, 0 }, { 1, 1, 0, 0 } };
    // The shoulders lie halfway along their segments. Positive tension lifts a falling segment as
    // well, because its sign is reversed there: from 1 down to 0.5 the bend is (1 - 0.418) / 2 =
    // 0.291, giving 1 - 0.5 * 0.291 = 0.8545, the same as on the rise.
    const float sineShoulder = 0.5f + 0.5f * 0.709f; // bend(0.5, 0.418) = 0.709

    struct Case
    {
        const char* name;
        Curve curve;
        float x, expected;
    };
    // An x on an inner point belongs to the segment that ends there: at 0.75 the step still gives
    // 0.8, although that point's own y is 0.2.
    const Case cases[] = {
        { "no points", {}, 0.3f, 0.5f },
        { "one point", { { 0, 0.9f, 0, 0 } }, 0.3f, 0.5f },
        { "sine start", sine, 0.0f, 0.5f },
        { "sine top", sine, 0.25f, 1.0f },
        { "sine rising shoulder", sine, 0.125f, sineShoulder },
        { "sine falling shoulder mirrors", sine, 0.375f, sineShoulder },
        { "sine bottom", sine, 0.75f, 0.0f },
        { "sine lower shoulder", sine, 0.625f, 1.0f - sineShoulder },
        { "sine end", sine, 1.0f, 0.5f },
        { "below 0 reads 0", sine, -2.0f, 0.5f },
        { "above 1 reads 1", ramp, 7.0f, 1.0f },
        { "straight segment", ramp, 0.3f, 0.3f },
        { "tension bends up", steep, 0.5f, 0.95f },
        { "segment into a step reaches its y", step, 0.5f, 0.8f },
        { "step holds", step, 0.6f, 0.8f },
        { "step holds up to the next point", step, 0.75f, 0.8f },
        { "after the step", step, 0.8f, 0.2f },
        { "same x takes the right point", sameX, 0.0f, 0.8f },
        { "after the same-x pair", sameX, 0.5f, 0.5f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR(LFO::evaluateCurve(c.curve, c.x), c.expected, 1e-5f) << c.name;
}

TEST(LFOCurve, SetCurvePointsSortsLimitsAndClosesTheCycle)
{
    struct Case
    {
        const char* name;
        Curve input, expected;
    };
    // In the second case the points sort to x = 0.2, 0.4, 0.7. The outer two move to 0 and 1, and
    // the last takes y = 0.9 from the first and loses its tension, as no segment follows it. A
    // single point is first and last at once, and the rule for the last wins: x becomes 1.
    const Case cases[] = {
        { "empty becomes the flat line", {}, { { 0, 0.5f, 0, 0 }, { 1, 0.5f, 0, 0 } } },
        { "sorted, ends moved to 0 and 1, last y from the first",
          { { 0.7f, 0.3f, 0.2f, 0 }, { 0.2f, 0.9f, 0.1f, 1 }, { 0.4f, 0.1f, -0.3f, 0 } },
          { { 0, 0.9f, 0.1f, 1 }, { 0.4f, 0.1f, -0.3f, 0 }, { 1, 0.9f, 0, 0 } } },
        { "values and tensions limited",
          { { 0, 1.5f, 2.0f, 0 }, { 0.5f, -1.0f, -3.0f, 0 }, { 1, 0.3f, 0.5f, 0 } },
          { { 0, 1, 1, 0 }, { 0.5f, 0, -1, 0 }, { 1, 1, 0, 0 } } },
        { "inner x outside the cycle is limited",
          { { -0.5f, 0.2f, 0, 0 }, { -0.2f, 0.6f, 0, 0 }, { 1.3f, 0.4f, 0, 0 } },
          { { 0, 0.2f, 0, 0 }, { 0, 0.6f, 0, 0 }, { 1, 0.2f, 0, 0 } } },
        { "NaN counts as 0",
          { { nan, nan, nan, 0 }, { 1, 0.4f, 0, 0 } },
          { { 0, 0, 0, 0 }, { 1, 0, 0, 0 } } },
        { "a single point stays single", { { 0.3f, 0.6f, 0.5f, 0 } }, { { 1, 0.6f, 0, 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LFO lfo;
        lfo.setCurvePoints(c.input);
        expectSameCurve(lfo.getCurvePoints(), c.expected);
    }
}

TEST(LFOCurve, TableSamplesTheCurveAndItsPeak)
{
    LFO lfo;
    lfo.setCurvePoints(
        { { 0, 0.1f, 0.3f, 0 }, { 0.3f, 0.7f, -0.6f, 0 }, { 0.6f, 0.4f, 0, 1 }, { 1, 0.1f, 0, 0 } });

    const auto table = tq::test::snapshotTable(lfo);
    const auto points = lfo.getCurvePoints();
    // Starting at 0 is enough, as curve values are limited to 0..1.
    float largest = 0.0f;
    for (int i = 0; i < LFO::tableSize; ++i)
    {
        // Dividing by 127 puts the last of the 128 samples on x = 1. The equality is exact, so the
        // table has to come from the same arithmetic as evaluateCurve.
        EXPECT_EQ(table[(size_t)i], LFO::evaluateCurve(points, (float)i / 127.0f)) << i;
        largest = std::max(largest, table[(size_t)i]);
    }
    EXPECT_EQ(table[LFO::peakIndex], largest);

    // A single point cannot form a segment: the table is the flat middle line.
    lfo.setCurvePoints({ { 0.3f, 0.9f, 0, 0 } });
    const auto flat = tq::test::snapshotTable(lfo);
    for (int i = 0; i < LFO::tableSize; ++i)
        EXPECT_EQ(flat[(size_t)i], 0.5f);
    EXPECT_EQ(flat[LFO::peakIndex], 0.5f);
}

TEST(LFOCurve, StartsAsTheSineCurveAtRest)
{
    const LFO lfo;
    EXPECT_EQ(lfo.sampleRate, 44100.0);
    EXPECT_EQ(lfo.rate, 1.0);
    EXPECT_EQ(lfo.phase.load(), 0.0);
    EXPECT_EQ(lfo.waveIndex.load(), 0);
    EXPECT_EQ(lfo.getCurveString(), "0.000,0.500,0.418,0;0.250,1.000,0.418,0;0.500,0.500,-0.418,0;"
                                    "0.750,0.000,-0.418,0;1.000,0.500,0.000,0");

    const auto table = tq::test::snapshotTable(lfo);
    EXPECT_EQ(table[0], 0.5f);
    // A quarter of the cycle is sample position 0.25 * 127 = 31.75, so the stored peak stays
    // slightly under 1.
    EXPECT_NEAR(table[LFO::peakIndex], 1.0f, 0.002f); // the top falls between two samples
}

TEST(LFOCurve, EveryWaveHasItsDefaultCurve)
{
    struct Case
    {
        int wave;
        const char* text;
        // Negative means the table's peak is not checked, since the top can fall between samples:
        // wave 2 peaks at 0.999 * 127 = 126.87, so its largest sample, number 126, is only about
        // 0.993.
        float peak;
    };
    // Jumps are written as two points 0.001 apart, such as 0.499 and 0.500, rather than as steps
    // of type 1. An index outside the known waves, such as -1, gets the flat line.
    const Case cases[] = {
        { 0,
          "0.000,0.500,0.418,0;0.250,1.000,0.418,0;0.500,0.500,-0.418,0;0.750,0.000,-0.418,0;1.000,0.500,0."
          "000,0",
          -1.0f },
        { 1,
          "0.000,0.500,0.000,0;0.250,1.000,0.000,0;0.500,0.500,0.000,0;0.750,0.000,0.000,0;1.000,0.500,0.000,"
          "0",
          -1.0f },
        { 2, "0.000,0.000,0.000,0;0.999,1.000,0.000,0;1.000,0.000,0.000,0", -1.0f },
        { 3,
          "0.000,1.000,0.000,0;0.499,1.000,0.000,0;0.500,0.000,0.000,0;0.999,0.000,0.000,0;1.000,1.000,0.000,"
          "0",
          1.0f },
        { 4,
          "0.000,0.200,0.000,0;0.249,0.200,0.000,0;0.250,0.800,0.000,0;0.499,0.800,0.000,0;0.500,0.400,0.000,"
          "0;"
          "0.749,0.400,0.000,0;0.750,0.600,0.000,0;0.999,0.600,0.000,0;1.000,0.200,0.000,0",
          0.8f },
        { 5, "0.000,0.500,0.000,0;1.000,0.500,0.000,0", 0.5f },
        { 6, "0.000,1.000,0.000,0;0.999,0.000,0.000,0;1.000,1.000,0.000,0", 1.0f },
        { 7, "0.000,0.500,0.000,0;1.000,0.500,0.000,0", 0.5f },
        { -1, "0.000,0.500,0.000,0;1.000,0.500,0.000,0", 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.wave);
        const auto curve = LFO::defaultCurveForWave(c.wave);
        EXPECT_EQ(LFO::curveToString(curve), c.text);

        // Each default already meets the curve invariants: setting it changes nothing.
        LFO lfo;
        lfo.setCurvePoints(curve);
        expectSameCurve(lfo.getCurvePoints(), curve);
        if (c.peak >= 0.0f)
        {
            EXPECT_FLOAT_EQ(tq::test::snapshotTable(lfo)[LFO::peakIndex], c.peak);
        }
    }
}

TEST(LFOCurve, FittedTensionsFollowTheSplineThroughTheNeighbours)
{
    // The triangle's corners, fitted, come out rounded like a sine: every
    // segment bulges away from the middle line, falling segments with mirrored
    // tensions. The spline does not wrap around the cycle, so the two end
    // segments are less round than the inner ones.
    LFO lfo;
    lfo.setCurvePoints(LFO::defaultCurveForWave(1));
    lfo.fitTensions();
    const auto fitted = lfo.getCurvePoints();

    ASSERT_EQ(fitted.size(), 5u);
    EXPECT_GT(fitted[0].tension, 0.05f);
    EXPECT_GT(fitted[1].tension, fitted[0].tension);
    EXPECT_LT(fitted[1].tension, 0.5f);
    // The corner heights are 0.5, 1, 0.5, 0, 0.5, so segments 1 and 2 both fall, one above the
    // middle line and one below it. Opposite signs make them mirror images.
    EXPECT_FLOAT_EQ(fitted[2].tension, -fitted[1].tension);
    EXPECT_FLOAT_EQ(fitted[3].tension, -fitted[0].tension);
    EXPECT_EQ(fitted[4].tension, 0.0f);

    // Flat segments lose their tension.
    lfo.setCurvePoints({ { 0, 0.3f, 0.7f, 0 }, { 0.5f, 0.3f, 0.7f, 0 }, { 1, 0.3f, 0, 0 } });
    lfo.fitTensions();
    for (const auto& p : lfo.getCurvePoints())
        EXPECT_EQ(p.tension, 0.0f);
}

TEST(LFOCurve, FittedTensionBeatsEveryCoarseCandidate)
{
    // An uneven curve, so every segment has its own spline shape.
    const Curve curve{
        { 0, 0.1f, 0, 0 }, { 0.2f, 0.9f, 0, 0 }, { 0.3f, 0.6f, 0, 0 }, { 0.8f, 0.0f, 0, 0 }, { 1, 0.1f, 0, 0 }
    };
    LFO lfo;
    // The curve already meets the invariants (ends at 0 and 1, equal first and last y), so setting
    // it keeps each y and the lambda below can read them from curve.
    lfo.setCurvePoints(curve);
    lfo.fitTensions();
    const auto fitted = lfo.getCurvePoints();

    // Squared distance of segment s, bent by h, from the Catmull-Rom spline
    // through its neighbours at the eight inner ninths.
    const auto error = [&curve](size_t s, float h)
    {
        // At the ends of the curve the end point itself stands in for the absent neighbour:
        // segment 0 uses 0.1, 0.1, 0.9, 0.6.
        const float p0 = curve[s > 0 ? s - 1 : 0].y, p1 = curve[s].y, p2 = curve[s + 1].y;
        const float p3 = curve[std::min(s + 2, curve.size() - 1)].y;
        // The stored sign means a bulge up or down, so a falling segment has to reverse it before
        // bending, as the evaluation does.
        const float t = p2 < p1 ? -h : h;
        float sum = 0.0f;
        for (int j = 1; j <= 8; ++j)
        {
            const float r = (float)j / 9.0f;
            // The spline can overshoot its points, while curve values stay within 0..1, so the
            // target shape is limited to that range too.
            const float spline =
                std::clamp(0.5f * (2 * p1 + (p2 - p0) * r + (2 * p0 - 5 * p1 + 4 * p2 - p3) * r * r +
                                   (3 * p1 - p0 - 3 * p2 + p3) * r * r * r),
                           0.0f, 1.0f);
            const float d = LFO::bend(r, t) * (p2 - p1) + p1 - spline;
            sum += d * d;
        }
        return sum;
    };

    for (size_t s = 0; s + 1 < fitted.size(); ++s)
    {
        SCOPED_TRACE(s);
        const float best = error(s, fitted[s].tension);
        // Tries 81 candidates from -0.99 to 0.99 in steps of 0.02475; k = 40 is the straight
        // segment. The 1e-6 covers float rounding where the fit and a candidate are about equally
        // good.
        for (int k = 0; k <= 80; ++k)
            EXPECT_LE(best, error(s, (float)k * 1.98f / 80.0f - 0.99f) + 1e-6f) << k;
        EXPECT_LT(best, error(s, 0.0f)); // none of these segments is best straight
    }
}

TEST(LFOCurve, InterpolatesThePublishedTableAtThePhase)
{
    // Each sample equals its index, so a result reads directly as a table position: phase 0.5
    // gives 0.5 * 127 = 63.5.
    float ramp[LFO::tableSize + 1];
    for (int i = 0; i < LFO::tableSize; ++i)
        ramp[i] = (float)i;
    ramp[LFO::peakIndex] = 127.0f;

    EXPECT_FLOAT_EQ(LFO::interpolate(ramp, 0.0), 0.0f);
    EXPECT_FLOAT_EQ(LFO::interpolate(ramp, 0.5), 63.5f);
    EXPECT_FLOAT_EQ(LFO::interpolate(ramp, 0.999), 0.999f * 127.0f); // between 126 and 127
    EXPECT_FLOAT_EQ(LFO::interpolate(ramp, 1.0), 127.0f);            // never past the last sample
    EXPECT_FLOAT_EQ(LFO::interpolate(ramp, 3.0), 127.0f);
    EXPECT_FLOAT_EQ(LFO::interpolate(ramp, -0.2), 0.0f);
}

TEST(LFOCurve, AdvanceMovesThePhaseByTheRateAndWraps)
{
    LFO lfo;
    lfo.sampleRate = 48000.0;
    lfo.rate = 1.0;
    lfo.advance(512);
    EXPECT_NEAR(lfo.phase.load(), 512.0 / 48000.0, 1e-12);

    lfo.phase.store(0.99);
    lfo.rate = 10.0;
    lfo.advance(4800); // one whole cycle: back to where it was
    EXPECT_NEAR(lfo.phase.load(), 0.99, 1e-9);
    // This adds 10 * 96 / 48000 = 0.02 of a cycle, and 0.99 + 0.02 wraps to 0.01.
    lfo.advance(96);
    EXPECT_NEAR(lfo.phase.load(), 0.01, 1e-9);

    // A NaN phase would stay NaN through every later addition, so an unusable rate has to bring
    // the phase back to 0.
    lfo.rate = std::numeric_limits<double>::quiet_NaN();
    lfo.advance(1);
    EXPECT_EQ(lfo.phase.load(), 0.0);
}

TEST(LFOCurve, APinnedTableSurvivesLaterChanges)
{
    // The audio thread may still be reading a table when several changes
    // arrive: the one it holds must stay intact until it lets go.
    LFO lfo;
    lfo.setCurvePoints({ { 0, 0.2f, 0, 0 }, { 1, 0.2f, 0, 0 } });
    {
        // held lives to the end of this block, so the pin spans all five changes, from y = 0.3 to
        // 0.7.
        const auto held = lfo.readTable();
        for (int change = 0; change < 5; ++change)
        {
            const float y = 0.3f + 0.1f * (float)change;
            lfo.setCurvePoints({ { 0, y, 0, 0 }, { 1, y, 0, 0 } });
            EXPECT_FLOAT_EQ(tq::test::snapshotTable(lfo)[0], y);
        }
        // The limit is inclusive so that the peak slot is checked along with the samples.
        for (int i = 0; i <= LFO::peakIndex; ++i)
            EXPECT_EQ(held[i], 0.2f) << i;
    }
    EXPECT_FLOAT_EQ(tq::test::snapshotTable(lfo)[64], 0.7f);
}

} // namespace
