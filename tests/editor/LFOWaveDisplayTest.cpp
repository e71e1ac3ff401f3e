/*
 * Sends mouse events at calculated pixels to an LFOWaveDisplay and checks the curve points they
 * leave, the table played from those points and the edits reported. The fixture connects the
 * display to the processor's first LFO and collects what onCurveEdited delivers. A gesture runs
 * press, drag, release, in that order, because press stores the position the later events carry.
 * Most edits come from a table of start curve, gesture and expected curve; separate tests cover
 * gestures that must change nothing, handle placement, tiny sizes and a display without an LFO.
 */
#include "editor/curves/LFOWaveDisplay.h"
#include "editor/EditorTestSupport.h"

#include <cmath>
#include <functional>

namespace tq::test
{
namespace
{

using Points = std::vector<CurvePoint>;
constexpr int bendPoint = CurvePoint::bendType, stepPoint = CurvePoint::stepType;

// A 168-pixel display: its curve area is (4, 4, 160, 160), so a point (x, y)
// sits at (4 + 160 x, 164 - 160 y).
constexpr float side = 168.0f, inset = 4.0f, span = 160.0f;

// Works from fixed numbers and not from the display's own mapping, so a mistake in that mapping
// makes the tests fail. For example (0.25, 0.5) lands on pixel (44, 84); y is flipped because
// pixels count downwards.
juce::Point<float> at(float x, float y)
{
    return { inset + span * x, inset + span * (1.0f - y) };
}

const auto left = juce::ModifierKeys::leftButtonModifier;
// With Ctrl held as well, points land on the grid.
const auto leftCtrl =
    juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

class LFOWaveDisplayTest : public EditorTest
{
public:
    LFOWaveDisplayTest()
    {
        display.setSize((int)side, (int)side);
        // A plain pointer into the base class's processor, which outlives the display because base
        // classes are destroyed after members.
        display.lfo = &lfo();
        // Keeps both point lists of an edit, so a test can count the reports as well as compare
        // their contents.
        display.onCurveEdited = [this](Points before, Points after) {
            reports.push_back({ std::move(before), std::move(after) });
        };
    }

    LFO& lfo() { return processor.lfos[0]; }

    void press(juce::Point<float> p, juce::ModifierKeys mods = left)
    {
        // Remembered for the drag and release that follow, which report it as their mouse-down
        // position.
        down = p;
        display.mouseDown(mouseEventAt(display, p, mods, p));
    }
    void drag(juce::Point<float> to, juce::ModifierKeys mods = left)
    {
        display.mouseDrag(mouseEventAt(display, to, mods, down));
    }
    void release(juce::Point<float> at, juce::ModifierKeys mods = left)
    {
        display.mouseUp(mouseEventAt(display, at, mods, down));
    }
    void doubleClick(juce::Point<float> p, juce::ModifierKeys mods = left)
    {
        // Sends the double-click event alone, without the presses and releases that surround it
        // when a user clicks.
        display.mouseDoubleClick(mouseEventAt(display, p, mods, p));
    }
    // The offset is in pixels, so a positive y moves down. The drag and the release happen at the
    // same end point.
    void dragFromBy(juce::Point<float> from, juce::Point<float> by, juce::ModifierKeys mods = left)
    {
        press(from, mods);
        drag(from + by, mods);
        release(from + by, mods);
    }

    static void expectSamePoints(const Points& actual, const Points& expected)
    {
        // On a size mismatch this leaves the helper before the loop can index past the shorter
        // list; the calling test carries on.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
        {
            SCOPED_TRACE("point " + std::to_string(i));
            // The tolerance allows for rounding, as the points have gone from curve values to
            // pixels and back.
            EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5f);
            EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5f);
            EXPECT_NEAR(actual[i].tension, expected[i].tension, 1e-5f);
            EXPECT_EQ(actual[i].type, expected[i].type);
        }
    }

    // The table the audio thread plays follows the edited points.
    void expectPlayedCurve(const Points& expected)
    {
        // Checks what is heard and not just what is stored: an edit that changed the points
        // without rebuilding the table would fail here.
        const auto table = lfo().readTable();
        // Sample i stands at i / 127, so sample 0 is the start of the curve and sample 127 its
        // end.
        for (int i = 0; i < LFO::tableSize; ++i)
            ASSERT_NEAR(table[i], LFO::evaluateCurve(expected, (float)i / 127.0f), 1e-5f) << "sample " << i;
    }

    struct Report
    {
        Points before, after;
    };

    // Public: the gesture table below drives the display through the fixture.
    LFOWaveDisplay display;
    std::vector<Report> reports;
    juce::Point<float> down;
};

// One rising and one falling segment, with straight lines whose handles sit at (0.25, 0.5) and
// (0.75, 0.5).
const Points peak{ { 0.0f, 0.0f, 0.0f, bendPoint },
                   { 0.5f, 1.0f, 0.0f, bendPoint },
                   { 1.0f, 0.0f, 0.0f, bendPoint } };
// Has two inner points, so a dragged point has an inner neighbour to run into.
const Points fourPoints{ { 0.0f, 0.0f, 0.0f, bendPoint },
                         { 0.25f, 1.0f, 0.0f, bendPoint },
                         { 0.75f, 0.5f, 0.0f, bendPoint },
                         { 1.0f, 0.0f, 0.0f, bendPoint } };
// The end points sit at mid height, which leaves them room to move both up and down.
const Points level{ { 0.0f, 0.5f, 0.0f, bendPoint },
                    { 0.5f, 1.0f, 0.0f, bendPoint },
                    { 1.0f, 0.5f, 0.0f, bendPoint } };

struct EditCase
{
    // Used as the test's name, so it must be unique and hold nothing but letters, digits or
    // underscores.
    const char* name;
    Points start;
    // Grid divisions across the width: 4 puts lines at quarters. The cases without Ctrl leave it
    // at 0.
    int grid;
    std::function<void(LFOWaveDisplayTest&)> gesture;
    // Compared with the stored points, the played table and the report's after list.
    Points expected;
};

class PointEditing : public LFOWaveDisplayTest, public ::testing::WithParamInterface<EditCase>
{
};

// Each gesture on the display: the points it leaves, one report of the
// points before and after, and the played table rebuilt from them.
TEST_P(PointEditing, LeavesTheExpectedCurveAndReportsOnce)
{
    const auto& c = GetParam();
    // Goes straight to the LFO and not through the display, so it adds no report of its own.
    lfo().setCurvePoints(c.start);
    display.gridDivisions = c.grid;

    c.gesture(*this);

    expectSamePoints(lfo().getCurvePoints(), c.expected);
    expectPlayedCurve(c.expected);
    // An assertion and not an expectation, since the next lines read the first report and need it
    // to exist.
    ASSERT_EQ(reports.size(), 1u);
    expectSamePoints(reports[0].before, c.start);
    expectSamePoints(reports[0].after, c.expected);
}

Points pencilRamp()
{
    Points points;
    // Point i sits at x = i / 32 with the same value as y: point 8 is (0.25, 0.25). Point 32 gets
    // 0, the value of the first point.
    for (int i = 0; i <= 32; ++i)
        points.push_back({ (float)i / 32.0f, i == 32 ? 0.0f : (float)i / 32.0f, 0.0f, bendPoint });
    return points; // the last point closes the cycle on the first
}

// Point drags move at a quarter of the mouse's speed, so 640 pixels cover the full range of 160. A
// segment's tension and type are stored in the point at its left end, which is why the handle and
// step cases change that point.
INSTANTIATE_TEST_SUITE_P(Gestures, PointEditing,
                         ::testing::Values(
                             // A quarter of 40 / 160 up, and the last point follows the first.
                             EditCase{ "FirstPointUp",
                                       level,
                                       0,
                                       [](auto& fixture) {
                                           // 40 / 640 = 0.0625, which takes 0.5 to 0.5625 in both
                                           // end points.
                                           fixture.dragFromBy(at(0.0f, 0.5f), { 0.0f, -40.0f });
                                       },
                                       { { 0.0f, 0.5625f, 0.0f, bendPoint },
                                         { 0.5f, 1.0f, 0.0f, bendPoint },
                                         { 1.0f, 0.5625f, 0.0f, bendPoint } } },
                             EditCase{ "LastPointDown",
                                       level,
                                       0,
                                       [](auto& fixture) {
                                           // 64 / 640 = 0.1, so 0.5 falls to 0.4. The link between
                                           // the ends works the other way too: here the first
                                           // point follows the last.
                                           fixture.dragFromBy(at(1.0f, 0.5f), { 0.0f, 64.0f });
                                       },
                                       { { 0.0f, 0.4f, 0.0f, bendPoint },
                                         { 0.5f, 1.0f, 0.0f, bendPoint },
                                         { 1.0f, 0.4f, 0.0f, bendPoint } } },
                             // Far right and down: 0.001 short of the neighbour, the value at 0.
                             EditCase{ "InnerPointStopsShortOfItsNeighbour",
                                       fourPoints,
                                       0,
                                       [](auto& fixture) {
                                           // Unlimited, the point would reach x = 0.25 + 1000 /
                                           // 640 = 1.81 and y = 1 - 1.56 = -0.56. The neighbour at
                                           // 0.75 stops the one and the bottom edge the other.
                                           fixture.dragFromBy(at(0.25f, 1.0f), { 1000.0f, 1000.0f });
                                       },
                                       { { 0.0f, 0.0f, 0.0f, bendPoint },
                                         { 0.749f, 0.0f, 0.0f, bendPoint },
                                         { 0.75f, 0.5f, 0.0f, bendPoint },
                                         { 1.0f, 0.0f, 0.0f, bendPoint } } },
                             // 0.25 + 130 / 640 = 0.453 lands on the quarter grid at 0.5.
                             EditCase{ "CtrlSnapsToTheGrid",
                                       fourPoints,
                                       4,
                                       [](auto& fixture) {
                                           fixture.dragFromBy(at(0.25f, 1.0f), { 130.0f, 0.0f }, leftCtrl);
                                       },
                                       { { 0.0f, 0.0f, 0.0f, bendPoint },
                                         { 0.5f, 1.0f, 0.0f, bendPoint },
                                         { 0.75f, 0.5f, 0.0f, bendPoint },
                                         { 1.0f, 0.0f, 0.0f, bendPoint } } },
                             EditCase{ "RisingHandleFarUp",
                                       peak,
                                       0,
                                       [](auto& fixture) {
                                           // A drag far past the end stops at the tension limit of
                                           // 0.88.
                                           fixture.dragFromBy(at(0.25f, 0.5f), { 0.0f, -1000.0f });
                                       },
                                       { { 0.0f, 0.0f, 0.88f, bendPoint },
                                         { 0.5f, 1.0f, 0.0f, bendPoint },
                                         { 1.0f, 0.0f, 0.0f, bendPoint } } },
                             EditCase{ "FallingHandleFarUp",
                                       peak,
                                       0,
                                       [](auto& fixture) {
                                           // Upwards gives positive tension on a falling segment
                                           // too, so the sign follows the drag and not the slope.
                                           // The value goes into point 1, where this segment
                                           // starts.
                                           fixture.dragFromBy(at(0.75f, 0.5f), { 0.0f, -1000.0f });
                                       },
                                       { { 0.0f, 0.0f, 0.0f, bendPoint },
                                         { 0.5f, 1.0f, 0.88f, bendPoint },
                                         { 1.0f, 0.0f, 0.0f, bendPoint } } },
                             EditCase{ "RisingHandleFarDown",
                                       peak,
                                       0,
                                       [](auto& fixture) {
                                           // The same limit holds in the other direction, at
                                           // -0.88.
                                           fixture.dragFromBy(at(0.25f, 0.5f), { 0.0f, 1000.0f });
                                       },
                                       { { 0.0f, 0.0f, -0.88f, bendPoint },
                                         { 0.5f, 1.0f, 0.0f, bendPoint },
                                         { 1.0f, 0.0f, 0.0f, bendPoint } } },
                             EditCase{ "SegmentBecomesAStep",
                                       peak,
                                       0,
                                       [](auto& fixture) { fixture.display.applySegmentType(0, 2); },
                                       { { 0.0f, 0.0f, 0.0f, stepPoint },
                                         { 0.5f, 1.0f, 0.0f, bendPoint },
                                         { 1.0f, 0.0f, 0.0f, bendPoint } } },
                             EditCase{ "DoubleClickDeletesAnInnerPoint",
                                       peak,
                                       0,
                                       [](auto& fixture) { fixture.doubleClick(at(0.5f, 1.0f)); },
                                       { { 0.0f, 0.0f, 0.0f, bendPoint }, { 1.0f, 0.0f, 0.0f, bendPoint } } },
                             EditCase{ "DoubleClickElsewhereInserts",
                                       peak,
                                       0,
                                       [](auto& fixture) { fixture.doubleClick(at(0.75f, 0.875f)); },
                                       { { 0.0f, 0.0f, 0.0f, bendPoint },
                                         { 0.5f, 1.0f, 0.0f, bendPoint },
                                         { 0.75f, 0.875f, 0.0f, bendPoint },
                                         { 1.0f, 0.0f, 0.0f, bendPoint } } },
                             EditCase{ "CtrlDoubleClickInsertsOnTheGrid",
                                       peak,
                                       4,
                                       [](auto& fixture) { fixture.doubleClick(at(0.3f, 0.25f), leftCtrl); },
                                       { { 0.0f, 0.0f, 0.0f, bendPoint },
                                         { 0.25f, 0.25f, 0.0f, bendPoint },
                                         { 0.5f, 1.0f, 0.0f, bendPoint },
                                         { 1.0f, 0.0f, 0.0f, bendPoint } } },
                             // One fast stroke from bottom left to top right fills every index.
                             EditCase{ "PencilStrokeMakes33Points", peak, 0,
                                       [](auto& fixture)
                                       {
                                           // The pencil must be chosen before the press, which
                                           // would otherwise grab the first point of the curve.
                                           fixture.display.setDrawMode(true);
                                           fixture.press(at(0.0f, 0.0f));
                                           // A single event crosses from index 0 to 32, so the
                                           // values between have to be filled in along the line:
                                           // index 8 gets 0.25. The 1 drawn at the right edge
                                           // gives way to the first point's 0.
                                           fixture.drag(at(1.0f, 1.0f));
                                           fixture.release(at(1.0f, 1.0f));
                                       },
                                       pencilRamp() }),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(LFOWaveDisplayTest, AGestureThatChangesNothingReportsNothing)
{
    // Every step below works on this one curve, so a change made by an early step would still show
    // in the final comparison.
    lfo().setCurvePoints(peak);
    dragFromBy(at(0.5f, 1.0f), { 0.0f, 0.0f });  // a point pressed and released in place
    dragFromBy(at(0.25f, 0.5f), { 0.0f, 0.0f }); // a handle likewise
    display.applySegmentType(0, 1);              // "Curve" on a bent segment
    // At x = 0.9 the falling line is at 0.2, so a value of 0.1 is 16 pixels below it and well away
    // from the end point and the handle.
    press(at(0.9f, 0.1f));                       // on nothing
    release(at(0.9f, 0.1f));
    EXPECT_TRUE(reports.empty());
    expectSamePoints(lfo().getCurvePoints(), peak);
}

TEST_F(LFOWaveDisplayTest, EndPointsAreNeverDeleted)
{
    lfo().setCurvePoints(peak);
    doubleClick(at(0.0f, 0.0f));
    doubleClick(at(1.0f, 0.0f));
    const auto points = lfo().getCurvePoints();
    // The count may grow but not shrink below the peak's three points, so the test does not mind
    // whether a double-click on an end adds a point.
    EXPECT_GE(points.size(), 3u);
    EXPECT_FLOAT_EQ(points.front().x, 0.0f);
    EXPECT_FLOAT_EQ(points.back().x, 1.0f);
}

TEST_F(LFOWaveDisplayTest, HandlesOnlyOnBentRisingOrFallingSegmentsWideEnough)
{
    // A segment takes its type from its left point. Segment 0 rises; segment 1 is a step; segment
    // 2 is just 0.003 wide; segment 3 is level at 0.9; segment 4 falls. Six points make five
    // segments.
    const Points curve{ { 0.0f, 0.0f, 0.0f, bendPoint }, { 0.3f, 1.0f, 0.0f, stepPoint },
                        { 0.5f, 0.2f, 0.0f, bendPoint }, { 0.503f, 0.9f, 0.0f, bendPoint },
                        { 0.8f, 0.9f, 0.0f, bendPoint }, { 1.0f, 0.0f, 0.0f, bendPoint } };
    const bool expected[] = { true, false, false, false, true };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(LFOWaveDisplay::hasHandle(curve, i), expected[i]) << "segment " << i;

    // The handle sits (1 + t) / 2 of the way from a to b.
    const Points bent{ { 0.0f, 0.2f, 0.5f, bendPoint }, { 1.0f, 0.6f, 0.0f, bendPoint } };
    // With t = 0.5 the handle is 0.75 of the way from 0.2 to 0.6, which is 0.5.
    EXPECT_NEAR(LFOWaveDisplay::segmentMidValue(bent, 0), 0.2f + 0.75f * 0.4f, 1e-5f);
}

// At a size too small for a curve area no mouse position may put a NaN into
// the curve: the edits need an area to divide by.
TEST_F(LFOWaveDisplayTest, NoPointBecomesNaNAtADegenerateSize)
{
    // On the corner, on the edge of the inset, one pixel inside it, and left of the component.
    const juce::Point<float> positions[] = {
        { 0.0f, 0.0f }, { 4.0f, 4.0f }, { 5.0f, 4.0f }, { -3.0f, 7.0f }
    };
    // The inset takes 4 pixels from each side, so 8 leaves a width or height of zero and 0 a
    // negative one, while 9 leaves a single pixel. The mixed sizes make just one of the two
    // degenerate.
    for (const auto size : { juce::Point<int>{ 0, 0 }, { 8, 8 }, { 8, 100 }, { 100, 8 }, { 9, 9 } })
    {
        SCOPED_TRACE(size.toString());
        display.setSize(size.x, size.y);
        // Pencil strokes and point drags turn pixels into curve values in different ways, so both
        // are tried at every size and position.
        for (const bool pencil : { false, true })
        {
            display.setDrawMode(pencil);
            for (const auto p : positions)
            {
                // Starts again from a finite curve, so a NaN can be traced to the position that
                // caused it.
                lfo().setCurvePoints(peak);
                press(p);
                drag(p + juce::Point<float>{ 3.0f, -2.0f });
                release(p);
                doubleClick(p);
                for (const auto& point : lfo().getCurvePoints())
                {
                    ASSERT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) &&
                                std::isfinite(point.tension));
                }
            }
        }
        // A component without any width has no picture to paint.
        if (size.x > 0)
            (void)paintWhole(display);
    }
}

TEST_F(LFOWaveDisplayTest, WithoutAnLFOTheMouseDoesNothing)
{
    // Disconnects the display alone. The fixture's lfo() still reaches the processor's LFO, which
    // shows below that its curve was left untouched.
    display.lfo = nullptr;
    const auto before = lfo().getCurvePoints();
    // Runs press, drag, release and double-click, so each of these handlers meets the null
    // pointer, as does the painting that follows.
    dragFromBy(at(0.5f, 0.5f), { 10.0f, 10.0f });
    doubleClick(at(0.5f, 0.5f));
    (void)paintWhole(display);
    EXPECT_TRUE(reports.empty());
    expectSamePoints(lfo().getCurvePoints(), before);
}

} // namespace
} // namespace tq::test
