/*
 * Sends mouse events to an envelope display and checks where its handles lie, which parameters a
 * drag writes and what the host hears of it. The fixture ties one display to the processor's
 * parameters, and the handlers are called directly, without a window. Handle positions are
 * refreshed by painting, so a test sets the envelope and paints before it asks where a handle is.
 * The host recorder is created after that setup, so that it holds just the events of the gesture
 * under test.
 */
#include "editor/curves/CarrierEnvDisplay.h"
#include "editor/EditorTestSupport.h"
#include "editor/RepaintCounter.h"
#include "editor/curves/EnvelopeGeometry.h"
#include "generator/HostNotifications.h"

#include <algorithm>
#include <cmath>

namespace tq::test
{
namespace
{

namespace ids = paramIds;

// 212 x 108 gives the inner graph (6, 4, 200, 100).
constexpr int normalWidth = 212, normalHeight = 108;
// The graph is inset by 6 at the sides and 4 above and below: 212 - 12 = 200 and 108 - 8 = 100.
constexpr float left = 6.0f, top = 4.0f, width = 200.0f, height = 100.0f;
// The longest attack and the longest decay get this width each, about 47.8 pixels. With 76.4 for
// the release they fill 86 % of the graph, 172 pixels; the sustain plateau takes the other 14 %,
// 28 pixels.
const float segment = width * 0.86f * 0.2777778f;
const float releaseWidth = width * 0.86f * 0.44444445f;

const char* const envelopeIds[] = { ids::env3A, ids::env3D, ids::env3S, ids::env3R };

class CarrierEnvDisplayTest : public EditorTest
{
protected:
    // The size has to be set before the first paint, since the handle positions are derived from
    // it.
    CarrierEnvDisplayTest() { display.setSize(normalWidth, normalHeight); }

    // Times are in seconds and the sustain is a level from 0 to 1.
    void setEnvelope(float a, float d, float s, float r)
    {
        setParameter(ids::env3A, a);
        setParameter(ids::env3D, d);
        setParameter(ids::env3S, s);
        setParameter(ids::env3R, r);
        paintWhole(display); // the handles take their places at each paint
    }

    // Host notifications are looked up by parameter index, not by id.
    int indexOf(const char* id)
    {
        return dynamic_cast<juce::AudioProcessorParameter*>(processor.apvts.getParameter(id))
            ->getParameterIndex();
    }

    // These three bypass JUCE's own hit testing, so points outside the display reach the handlers
    // too.
    void press(juce::Point<float> p) { display.mouseDown(mouseEventAt(display, p)); }
    void drag(juce::Point<float> p) { display.mouseDrag(mouseEventAt(display, p)); }
    void release(juce::Point<float> p) { display.mouseUp(mouseEventAt(display, p)); }

    // Built from the processor of the base class, so it is created after it and destroyed before
    // it.
    CarrierEnvDisplay display{ processor.apvts };
};

TEST_F(CarrierEnvDisplayTest, HandlesSitOnTheEnvelopesCorners)
{
    setEnvelope(1.25f, 5.0f, 0.25f, 2.0f);
    // Square-root placement: a quarter of the longest attack takes half its width.
    const float attackEnd = left + 0.5f * segment;
    const float decayEnd = attackEnd + segment;
    // The release of 2 s out of 8 takes sqrt(2 / 8) = 0.5 of its width. The corners come to about
    // x = 29.9, 77.7 and 143.9.
    const float releaseEnd = decayEnd + width * 0.14f + 0.5f * releaseWidth;

    EXPECT_NEAR(display.handlePosition(0).x, attackEnd, 1e-3f);
    EXPECT_NEAR(display.handlePosition(0).y, top, 1e-3f);
    EXPECT_NEAR(display.handlePosition(1).x, decayEnd, 1e-3f);
    // Levels run upwards and pixels downwards: a sustain of 0.25 lies 0.75 of the height below the
    // top, at y = 79.
    EXPECT_NEAR(display.handlePosition(1).y, top + 0.75f * height, 1e-3f);
    EXPECT_NEAR(display.handlePosition(2).x, releaseEnd, 1e-3f);
    EXPECT_NEAR(display.handlePosition(2).y, top + height, 1e-3f);

    // The longest envelope spans the whole width.
    setEnvelope(5.0f, 5.0f, 1.0f, 8.0f);
    EXPECT_NEAR(display.handlePosition(2).x, left + width, 1e-3f);
}

TEST_F(CarrierEnvDisplayTest, GesturesOpenOnPressAndCloseOnReleaseAroundTheDrag)
{
    // The middle handle edits two parameters, decay by x and sustain by y, so both need their own
    // gesture.
    const struct
    {
        int handle;
        std::vector<const char*> edited;
        juce::Point<float> dragTo;
    } cases[] = {
        { 0, { ids::env3A }, { 30, 50 } },
        { 1, { ids::env3D, ids::env3S }, { 120, 40 } },
        { 2, { ids::env3R }, { 190, 104 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.handle);
        setEnvelope(0.5f, 0.5f, 0.5f, 0.5f);
        HostNotifications host(processor);

        // Kept in a variable, because the handle moves once the drag begins and the next step is
        // measured from the press.
        const auto at = display.handlePosition(c.handle);
        press(at);
        EXPECT_EQ(display.draggedHandle(), c.handle);
        drag(at + juce::Point<float>(3, 3));
        drag(c.dragTo);
        release(c.dragTo);
        EXPECT_EQ(display.draggedHandle(), -1);

        for (const char* id : envelopeIds)
        {
            const auto events = host.about(indexOf(id));
            const bool edited = std::any_of(c.edited.begin(), c.edited.end(),
                                            [id](const char* e) { return juce::String(e) == id; });
            if (!edited)
            {
                // The other parameters must not even get an empty gesture.
                EXPECT_TRUE(events.empty()) << id;
                continue;
            }
            // At least a begin, one change and an end.
            ASSERT_GE(events.size(), 3u) << id;
            EXPECT_EQ(events.front().kind, HostNotifications::Kind::gestureBegin) << id;
            EXPECT_EQ(events.back().kind, HostNotifications::Kind::gestureEnd) << id;
            // Walks the events between the first and the last: of five, numbers 1 to 3 must be
            // changes.
            for (size_t i = 1; i + 1 < events.size(); ++i)
                EXPECT_EQ(events[i].kind, HostNotifications::Kind::change) << id;
        }
    }
}

TEST_F(CarrierEnvDisplayTest, APressAwayFromEveryHandleStartsNothing)
{
    setEnvelope(0.5f, 0.5f, 0.5f, 0.5f);
    HostNotifications host(processor);
    const auto h0 = display.handlePosition(0);

    // The first point is just out of reach of the attack handle, 8 pixels beside it; the hover
    // test shows that 5 pixels still hit. The second is an empty spot in the graph and the third
    // lies outside the component.
    const juce::Point<float> misses[] = { h0 + juce::Point<float>(8, 0), { 200, 10 }, { -50, -50 } };
    for (const auto p : misses)
    {
        press(p);
        drag(p + juce::Point<float>(20, 20));
        release(p);
        EXPECT_EQ(display.handleAt(p), -1);
    }
    EXPECT_TRUE(host.events.empty());
}

TEST_F(CarrierEnvDisplayTest, WhereHandlesMeetTheAttackHandleWins)
{
    setEnvelope(0.0f, 0.0f, 1.0f, 0.5f); // handles 0 and 1 on the same spot
    EXPECT_EQ(display.handleAt(display.handlePosition(1)), 0);

    press(display.handlePosition(1));
    // The end of the attack's range, so the attack becomes 5 s. Had the other handle been taken, y
    // = 50 would have pulled the sustain down to 0.54.
    drag({ left + segment, 50 });
    release({ left + segment, 50 });
    EXPECT_NEAR(parameterValue(ids::env3A), 5.0f, 1e-3f);
    EXPECT_FLOAT_EQ(parameterValue(ids::env3D), 0.0f);
    EXPECT_FLOAT_EQ(parameterValue(ids::env3S), 1.0f);
}

TEST_F(CarrierEnvDisplayTest, DragsFollowThePointerAndStopAtTheGraphsLimits)
{
    const float decayStart = left + std::sqrt(0.5f / 5.0f) * segment; // with attack 0.5 s
    // The decay and release handles are measured from where the stage before them ends. With 0.5 s
    // each, the decay starts at about x = 21.1 and the release at 64.2.
    const float releaseStart = decayStart + std::sqrt(0.5f / 5.0f) * segment + width * 0.14f;
    const struct
    {
        int handle;
        juce::Point<float> to;
        const char* id;
        // The inverse of the square-root placement: half the width gives 0.25 of the longest time,
        // 1.25 of 5 s or 2 of 8 s.
        float expected;
    } cases[] = {
        { 0, { left + 0.5f * segment, 50 }, ids::env3A, 1.25f },
        { 0, { left + segment + 80, 50 }, ids::env3A, 5.0f }, // past the 5-second point
        { 0, { -40, 50 }, ids::env3A, 0.0f },                 // left of the graph
        { 1, { decayStart + 0.5f * segment, 50 }, ids::env3D, 1.25f },
        { 1, { decayStart - 30, 50 }, ids::env3D, 0.0f },
        { 1, { decayStart + segment + 300, 50 }, ids::env3D, 5.0f },
        { 1, { 100, top + 0.25f * height }, ids::env3S, 0.75f },
        { 1, { 100, -30 }, ids::env3S, 1.0f }, // above the graph
        { 1, { 100, 400 }, ids::env3S, 0.0f }, // below it
        { 2, { releaseStart + 0.5f * releaseWidth, 104 }, ids::env3R, 2.0f },
        { 2, { 500, 104 }, ids::env3R, 8.0f },
        { 2, { -10, 104 }, ids::env3R, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.id) + " to " + juce::String(c.to.x) + ", " + juce::String(c.to.y));
        // Restored for each case, since the start positions computed above hold only for these
        // values.
        setEnvelope(0.5f, 0.5f, 0.5f, 0.5f);
        press(display.handlePosition(c.handle));
        drag(c.to);
        release(c.to);
        EXPECT_NEAR(parameterValue(c.id), c.expected, 2e-3f);
    }
}

TEST_F(CarrierEnvDisplayTest, NoMousePositionAtAnySizeWritesANaN)
{
    // The insets use up 12 pixels across and 8 down. 12 x 8 therefore leaves no graph, and 13 x 9
    // leaves one pixel each way.
    const juce::Point<int> sizes[] = { { 0, 0 },   { 1, 1 },   { 3, 3 },
                                       { 12, 8 },  { 13, 9 },  { 0, 80 },
                                       { 200, 0 }, { 3, 100 }, { normalWidth, normalHeight } };
    for (const auto size : sizes)
    {
        SCOPED_TRACE(juce::String(size.x) + "x" + juce::String(size.y));
        display.setSize(size.x, size.y);
        const bool degenerate = size.x < 13 || size.y < 9;
        for (int handle = 0; handle < 3; ++handle)
        {
            setEnvelope(0.5f, 0.5f, 0.5f, 0.5f);
            HostNotifications host(processor);
            press(display.handlePosition(handle));
            // The sweep goes 60 pixels beyond each edge. The step is at least 1, because 0 would
            // never end at small sizes; at the normal size it is 7 both ways.
            for (int x = -60; x <= size.x + 60; x += juce::jmax(1, size.x / 30))
                for (int y = -60; y <= size.y + 60; y += juce::jmax(1, size.y / 15))
                {
                    drag({ (float)x, (float)y });
                    display.mouseMove(mouseEventAt(display, { (float)x, (float)y }));
                }
            release({ 0, 0 });

            for (const auto& e : host.events)
                ASSERT_TRUE(std::isfinite(e.value));
            if (degenerate) // no pixel to divide by: the drag writes nothing
            {
                for (const auto& e : host.events)
                    EXPECT_NE(e.kind, HostNotifications::Kind::change);
            }
            for (const char* id : envelopeIds)
                ASSERT_TRUE(std::isfinite(parameterValue(id))) << id;
        }
    }
}

TEST_F(CarrierEnvDisplayTest, RefreshingFromTheStateWritesNoParameter)
{
    setEnvelope(0.5f, 0.5f, 0.5f, 0.5f);
    display.setVisible(true); // hidden components drop repaint requests
    auto& repaints = RepaintCounter::installOn(display);
    HostNotifications host(processor);

    // Called directly, so the test doesn't wait for the real timer.
    display.timerCallback();
    const int afterFirstTick = repaints.count;
    EXPECT_EQ(afterFirstTick, 0); // the last paint drew the current envelope
    display.timerCallback();
    EXPECT_EQ(repaints.count, afterFirstTick); // nothing changed

    setParameter(ids::env3R, 1.0f); // automation
    // Setting the parameter notifies the host itself; those events are dropped so that the final
    // check sees just the display's own.
    host.events.clear();
    display.timerCallback();
    EXPECT_GT(repaints.count, afterFirstTick);
    display.mouseMove(mouseEventAt(display, display.handlePosition(2)));
    display.mouseMove(mouseEventAt(display, { 100, 50 }));
    display.timerCallback();

    EXPECT_TRUE(host.events.empty());
}

TEST_F(CarrierEnvDisplayTest, HoverFollowsMovesOverTheGraphOnly)
{
    setEnvelope(0.5f, 0.5f, 0.5f, 0.5f);
    // Five pixels off the centre still counts as the handle.
    display.mouseMove(mouseEventAt(display, display.handlePosition(1) + juce::Point<float>(0, 5)));
    EXPECT_EQ(display.hoveredHandle(), 1);
    EXPECT_EQ(display.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::DraggingHandCursor));

    // Leaving the graph keeps the highlight until the next move over it.
    display.mouseExit(mouseEventAt(display, { -20, -20 }));
    EXPECT_EQ(display.hoveredHandle(), 1);

    display.mouseMove(mouseEventAt(display, { 100, 50 }));
    EXPECT_EQ(display.hoveredHandle(), -1);
    EXPECT_EQ(display.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST_F(CarrierEnvDisplayTest, ClosingMidDragEndsTheOpenGestures)
{
    setEnvelope(0.5f, 0.5f, 0.5f, 0.5f);
    // A display of its own, since the fixture's one can't be destroyed during the test.
    auto doomed = std::make_unique<CarrierEnvDisplay>(processor.apvts);
    doomed->setSize(normalWidth, normalHeight);
    paintWhole(*doomed);
    HostNotifications host(processor);

    doomed->mouseDown(mouseEventAt(*doomed, doomed->handlePosition(1)));
    doomed->mouseDrag(mouseEventAt(*doomed, { 120, 30 }));
    // Destroyed with the button still down: no mouseUp comes, so the destructor has to close both
    // gestures. An open one would leave the host believing that the control is still held.
    doomed.reset();

    for (const char* id : { ids::env3D, ids::env3S })
    {
        const auto events = host.about(indexOf(id));
        ASSERT_FALSE(events.empty()) << id;
        EXPECT_EQ(events.back().kind, HostNotifications::Kind::gestureEnd) << id;
    }
}

} // namespace
} // namespace tq::test
