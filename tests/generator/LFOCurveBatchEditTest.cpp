/*
 * Checks an undoable edit that writes up to three LFO curves at once: its phase decides whether
 * perform() or undo() does the writing, and its reported size grows with the points it holds.
 * Curves are compared through their text form.
 */
#include <gtest/gtest.h>

#include "generator/LFOCurveBatchEdit.h"

#include <vector>

namespace
{
using Curve = std::vector<tq::CurvePoint>;
using tq::LFOCurveBatchEdit;

const Curve triangle{ { 0.0f, 0.0f, 0.0f, 0 }, { 0.5f, 1.0f, 0.0f, 0 }, { 1.0f, 0.0f, 0.0f, 0 } };
const Curve square{ { 0.0f, 1.0f, 0.0f, 1 }, { 0.5f, 0.0f, 0.0f, 1 }, { 1.0f, 1.0f, 0.0f, 0 } };

juce::String text(const Curve& curve)
{
    return tq::LFO::curveToString(curve);
}

TEST(LFOCurveBatchEdit, TheBeforeHalfActsOnlyOnUndoAndTheAfterHalfOnlyOnPerform)
{
    const struct
    {
        int phase;
        bool appliesOnPerform, appliesOnUndo;
    } cases[] = {
        { LFOCurveBatchEdit::beforePhase, false, true },
        { LFOCurveBatchEdit::afterPhase, true, false },
    };

    for (const auto& c : cases)
    {
        tq::LFO first, third;
        const auto untouched = text(first.getCurvePoints());
        // The middle LFO is missing: its curve is skipped, not dereferenced.
        LFOCurveBatchEdit edit({ &first, nullptr, &third }, c.phase, { triangle, square, std::nullopt });

        EXPECT_TRUE(edit.perform());
        EXPECT_EQ(text(first.getCurvePoints()) == text(triangle), c.appliesOnPerform) << c.phase;

        // Put back to the default, so that a match after undo() can't be left over from perform().
        // This relies on the default curve differing from the triangle.
        first.resetCurve();
        EXPECT_TRUE(edit.undo());
        EXPECT_EQ(text(first.getCurvePoints()) == text(triangle), c.appliesOnUndo) << c.phase;

        // Its entry is nullopt, so in both phases the LFO must keep the curve it was built with.
        EXPECT_EQ(text(third.getCurvePoints()), untouched);
    }
}

TEST(LFOCurveBatchEdit, ItsSizeCountsEveryPointItHolds)
{
    tq::LFO lfo;
    const int pointBytes = 4 * 4;
    const int bare = (int)sizeof(LFOCurveBatchEdit);

    LFOCurveBatchEdit none({ &lfo, &lfo, &lfo }, LFOCurveBatchEdit::afterPhase, {});
    EXPECT_EQ(none.getSizeInUnits(), bare);

    LFOCurveBatchEdit some({ &lfo, &lfo, &lfo }, LFOCurveBatchEdit::afterPhase,
                           { triangle, Curve{}, tq::LFO::defaultCurveForWave(4) });
    // Three points from the triangle, none from the empty curve and nine from the default make 12,
    // so 12 * 16 = 192 bytes on top of the bare object.
    EXPECT_EQ(some.getSizeInUnits(), bare + (3 + 0 + 9) * pointBytes);
}

TEST(LFOCurveBatchEdit, CopyingTheCurveTakesThePointsAsTheyStand)
{
    tq::LFO lfo;
    lfo.setCurvePoints(square);
    const auto copy = copyCurvePoints(lfo);
    EXPECT_EQ(text(copy), text(square));
    // Changing the LFO afterwards shows that the copy owns its points.
    lfo.resetCurve();
    EXPECT_EQ(text(copy), text(square));
}
} // namespace
