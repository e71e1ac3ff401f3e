/*
 * Drives the volume shaper's graph without a window: mouse events go straight to its handlers, and
 * the results are read back from the step parameters, the host notifications, the processor's
 * shaper table or a painted image. Edits travel from the graph through its write hook to the
 * parameters, while the playhead comes from a phase the processor publishes. The graph notices
 * changed steps and phases in timerCallback, so tests call that by hand before they look at
 * repaints or pixels.
 */
#include "editor/EditorTestSupport.h"
#include "editor/RepaintCounter.h"
#include "editor/sections/VolumeShaperSection.h"
#include "generator/HostNotifications.h"
#include "support/ProcessorTestAccess.h"

#include <algorithm>
#include <cmath>

namespace tq::test
{
namespace
{

namespace ids = paramIds;

// The panel at the editor's size puts the graph at (2, 24, 283, 73): its bars
// fill (2, 2, 279, 69) of it, 8.72 px a step.
constexpr int panelWidth = 287, panelHeight = 139;
constexpr float graphLeft = 2.0f, graphTop = 2.0f, graphWidth = 279.0f, graphHeight = 69.0f;

class ShaperDisplayTest : public EditorTest
{
protected:
    ShaperDisplayTest() { section.setSize(panelWidth, panelHeight); }

    ShaperDisplay& graph() { return section.graph(); }

    // Gives the middle of a step's column at the height of a level, with level 1 at the top and 0
    // at the bottom. Step 3 at 0.5 is x = 2 + 279 * 3.5 / 32, about 32.5, and y = 2 + 69 * 0.5 =
    // 36.5.
    juce::Point<float> stepPoint(int step, float level, int n = 32)
    {
        return { graphLeft + graphWidth * ((float)step + 0.5f) / (float)n,
                 graphTop + graphHeight * (1.0f - level) };
    }

    void press(juce::Point<float> p) { graph().mouseDown(mouseEventAt(graph(), p)); }
    void drag(juce::Point<float> p) { graph().mouseDrag(mouseEventAt(graph(), p)); }
    void release(juce::Point<float> p) { graph().mouseUp(mouseEventAt(graph(), p)); }

    float step(int i) { return parameterValue(ids::shaperStep(i)); }

    void setAllSteps(float level)
    {
        for (int i = 0; i < 32; ++i)
            setParameter(ids::shaperStep(i), level);
    }

    // Recorded host events are looked up by parameter index, so the string id has to be translated
    // first.
    int indexOf(const juce::String& id)
    {
        return dynamic_cast<juce::AudioProcessorParameter*>(processor.apvts.getParameter(id))
            ->getParameterIndex();
    }

    VolumeShaperSection section{ processor.apvts, processor.shaperTable, processor.shaperPhase };
};

TEST_F(ShaperDisplayTest, GraphAreaIsInsetByTwoAndNeverNegative)
{
    EXPECT_EQ(graph().getBounds(), juce::Rectangle<int>(2, 24, 283, 73));
    EXPECT_EQ(graph().graphArea(), juce::Rectangle<int>(2, 2, 279, 69));
    // Taking two pixels off each side of 3 x 1 would give -1 x -3, and both are held at zero.
    graph().setSize(3, 1);
    EXPECT_EQ(graph().graphArea(), juce::Rectangle<int>(2, 2, 0, 0));
}

TEST_F(ShaperDisplayTest, GesturesOpenAtTheFirstWriteOfEachStepAndCloseOnRelease)
{
    // Done before the recorder exists, so that these writes do not show up as events of the
    // untouched steps.
    setAllSteps(1.0f);
    HostNotifications host(processor);

    press(stepPoint(3, 0.5f));
    drag(stepPoint(4, 0.25f));
    drag(stepPoint(5, 0.25f));
    drag(stepPoint(4, 0.75f)); // back over a step already in its gesture
    // Before the release the last event of each touched step is still a change, so moving on to
    // another bar has not closed its gesture.
    for (const int i : { 3, 4, 5 })
        EXPECT_EQ(host.about(indexOf(ids::shaperStep(i))).back().kind, HostNotifications::Kind::change) << i;
    release(stepPoint(4, 0.75f));

    for (int i = 0; i < 32; ++i)
    {
        const auto events = host.about(indexOf(ids::shaperStep(i)));
        if (i < 3 || i > 5)
        {
            EXPECT_TRUE(events.empty()) << i;
            continue;
        }
        // The least a touched step can report is a begin, a change and an end.
        ASSERT_GE(events.size(), 3u) << i;
        EXPECT_EQ(events.front().kind, HostNotifications::Kind::gestureBegin) << i;
        EXPECT_EQ(events.back().kind, HostNotifications::Kind::gestureEnd) << i;
        // Everything between the first and last event must be a change. Step 4 is written twice,
        // and a second begin on the way back to it would fail here.
        for (size_t k = 1; k + 1 < events.size(); ++k)
            EXPECT_EQ(events[k].kind, HostNotifications::Kind::change) << i;
    }
    EXPECT_NEAR(step(3), 0.5f, 0.02f);
    EXPECT_NEAR(step(4), 0.75f, 0.02f);
    EXPECT_NEAR(step(5), 0.25f, 0.02f);
    // The processor's listener mirrors the parameters into the engine's steps.
    EXPECT_NEAR(processor.shaperTable[4].load(), 0.75f, 0.02f);
}

TEST_F(ShaperDisplayTest, ClosingThePanelMidDragEndsItsGestures)
{
    // A panel on the heap, apart from the fixture's own, so that it can be destroyed while the
    // mouse button is still down.
    auto panel =
        std::make_unique<VolumeShaperSection>(processor.apvts, processor.shaperTable, processor.shaperPhase);
    panel->setSize(panelWidth, panelHeight);
    HostNotifications host(processor);
    panel->graph().mouseDown(mouseEventAt(panel->graph(), stepPoint(7, 0.5f)));
    // No mouseUp ever arrives, so the end of the gesture has to come from the destruction of the
    // panel. Without it the host would be left with an open gesture.
    panel.reset();

    const auto events = host.about(indexOf(ids::shaperStep(7)));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, HostNotifications::Kind::gestureEnd);
}

TEST_F(ShaperDisplayTest, ClicksOnTheEdgesAndOutsideEditTheNearestBar)
{
    // Positions outside the graph are clamped to it in both directions. Inside, x = 100 falls in
    // step 11, as 98 * 32 / 279 is about 11.2, and y = 36.5 is level 0.5. In coarse mode one click
    // sets all four steps of a group.
    const struct
    {
        bool coarse;
        juce::Point<float> at;
        std::vector<int> steps;
        float level;
    } cases[] = {
        { false, { -40.0f, 36.5f }, { 0 }, 0.5f },                       // left of the graph
        { false, { graphLeft, graphTop }, { 0 }, 1.0f },                 // top-left corner
        { false, { 400.0f, 36.5f }, { 31 }, 0.5f },                      // right of it
        { false, { graphLeft + graphWidth - 1, 500.0f }, { 31 }, 0.0f }, // far below
        { false, { 100.0f, -300.0f }, { 11 }, 1.0f },                    // far above
        { true, { 400.0f, 36.5f }, { 28, 29, 30, 31 }, 0.5f },           // right, coarse: group 7
        { true, { graphLeft + graphWidth * 2.5f / 8.0f, 36.5f }, { 8, 9, 10, 11 }, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.at.toString());
        // 0.2 differs from every level in the table, so a bar that was wrongly edited or wrongly
        // left alone stands out.
        setAllSteps(0.2f);
        graph().coarseMode = c.coarse;
        press(c.at);
        release(c.at);
        for (int i = 0; i < 32; ++i)
        {
            const bool edited = std::find(c.steps.begin(), c.steps.end(), i) != c.steps.end();
            EXPECT_NEAR(step(i), edited ? c.level : 0.2f, 0.01f) << i;
        }
    }
}

TEST_F(ShaperDisplayTest, CoarseModeShowsTheMeanOfEachGroup)
{
    // Two of the four steps in group 2 are set to 1, so its mean is (1 + 1 + 0 + 0) / 4 = 0.5.
    setAllSteps(0.0f);
    setParameter(ids::shaperStep(8), 1.0f);
    setParameter(ids::shaperStep(9), 1.0f);
    graph().coarseMode = true;
    graph().timerCallback();

    // Group 2 (steps 8..11) at half height: 34 px of bar over a 69 px graph.
    const auto image = paintWhole(graph());
    const int x = (int)(graphLeft + graphWidth * 2.5f / 8.0f);
    // The half-height bar covers the lower half of the graph, so a point three quarters of the way
    // down is inside it and one a quarter of the way down is above it.
    const auto bar = image.getPixelAt(x, (int)(graphTop + graphHeight * 0.75f));
    const auto above = image.getPixelAt(x, (int)(graphTop + graphHeight * 0.25f));
    EXPECT_NE(bar, above);
    // Group 5 is all zero, so its column shows the bare background to compare with.
    EXPECT_EQ(above, image.getPixelAt((int)(graphLeft + graphWidth * 5.5f / 8.0f), (int)(graphTop + 10)));
}

TEST_F(ShaperDisplayTest, NoMousePositionAtAnySizeWritesANaN)
{
    const juce::Point<int> sizes[] = { { 0, 0 },  { 1, 1 }, { 3, 3 }, { 0, 80 },
                                       { 80, 0 }, { 4, 5 }, { 5, 4 }, { 283, 73 } };
    // The section's own hook is kept and called from the replacement, so the writes still reach
    // the parameters while they are counted and checked.
    const auto sectionHook = graph().onWriteStep;
    int writes = 0;
    graph().onWriteStep = [&](int i, float level)
    {
        ++writes;
        EXPECT_TRUE(i >= 0 && i < 32);
        EXPECT_TRUE(std::isfinite(level));
        sectionHook(i, level);
    };
    for (const bool coarse : { false, true })
    {
        graph().coarseMode = coarse;
        for (const auto size : sizes)
        {
            graph().setSize(size.x, size.y);
            writes = 0;
            // Starts and ends 60 pixels outside the graph. The stride grows with the size, 7
            // across and 3 down at 283 x 73, but is at least one pixel, since zero would loop
            // forever.
            for (int x = -60; x <= size.x + 60; x += juce::jmax(1, size.x / 40))
                for (int y = -60; y <= size.y + 60; y += juce::jmax(1, size.y / 20))
                {
                    press({ (float)x, (float)y });
                    drag({ (float)x + 0.5f, (float)y - 0.5f });
                    release({ (float)x, (float)y });
                }
            // A graph without a pixel in either direction edits nothing.
            if (size.x <= 4 || size.y <= 4)
                EXPECT_EQ(writes, 0) << size.x << "x" << size.y;
            else
                EXPECT_GT(writes, 0) << size.x << "x" << size.y;
            graph().timerCallback();
            paintWhole(graph());
        }
    }
    graph().onWriteStep = nullptr; // straight into the steps
    for (const auto size : sizes)
    {
        graph().setSize(size.x, size.y);
        // The remainder keeps the sign of x, so presses land above the graph as well: x = -60
        // gives y = -60, and x = 94 gives y = 4.
        for (int x = -60; x <= size.x + 60; x += 7)
            press({ (float)x, (float)(x % 90) });
    }
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_TRUE(std::isfinite(step(i))) << i;
        EXPECT_TRUE(std::isfinite(processor.shaperTable[(size_t)i].load())) << i;
    }
}

TEST_F(ShaperDisplayTest, ThePlayheadRepaintsOnlyItsColumnsAndHidesAtPhaseZero)
{
    // -1 means that no playhead is drawn, which holds a little past zero too. Halfway is 279 * 0.5
    // = 139.5, cut to 139, plus the inset of 2.
    EXPECT_EQ(graph().playheadColumn(0.0), -1);
    EXPECT_EQ(graph().playheadColumn(0.001), -1);
    EXPECT_EQ(graph().playheadColumn(0.5), 2 + 139);

    // Lets the graph take in its starting state before the counter is installed, so only the
    // repaints caused below are counted.
    graph().timerCallback();
    paintWhole(graph());
    auto& counter = RepaintCounter::installOn(graph());

    processor.shaperPhase.store(0.25);
    graph().timerCallback();
    // No playhead was showing before, so there is only the new column to repaint and none to
    // clear.
    EXPECT_EQ(counter.wholeRepaints, 0);
    ASSERT_EQ(counter.areas.size(), 1u);
    EXPECT_EQ(counter.areas[0], juce::Rectangle<int>(graph().playheadColumn(0.25), 2, 1, 69));

    counter.areas.clear();
    processor.shaperPhase.store(0.251); // within 0.002: nothing
    graph().timerCallback();
    EXPECT_TRUE(counter.areas.empty());

    processor.shaperPhase.store(0.5);
    graph().timerCallback();
    // One area clears the column the playhead leaves and the other draws the one it enters.
    ASSERT_EQ(counter.areas.size(), 2u);
    for (const auto& area : counter.areas)
        EXPECT_EQ(area.getWidth(), 1);

    counter.areas.clear();
    processor.shaperPhase.store(0.0);
    graph().timerCallback(); // only the column it leaves
    ASSERT_EQ(counter.areas.size(), 1u);
    EXPECT_EQ(counter.areas[0].getX(), graph().playheadColumn(0.5));
    EXPECT_EQ(counter.wholeRepaints, 0);

    setParameter(ids::shaperStep(5), 0.3f);
    graph().timerCallback();
    // A changed step redraws the whole graph, but only once: the next tick finds nothing new.
    EXPECT_EQ(counter.wholeRepaints, 1);
    graph().timerCallback();
    EXPECT_EQ(counter.wholeRepaints, 1);
}

TEST_F(ShaperDisplayTest, TheAudioThreadPublishesThePhaseOncePerBlock)
{
    setParameter(ids::shaperOn, 1.0f);
    setParameter(ids::shaperRate, 10.0f);
    processor.prepareToPlay(48000.0, 480);
    juce::AudioBuffer<float> buffer(2, 480);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    const double published = processor.shaperPhase.load();
    EXPECT_GT(published, 0.0);
    // The published value is the shaper's own phase after the block, so the display can read the
    // atomic instead of the shaper itself.
    EXPECT_DOUBLE_EQ(published, TarquellProcessorTestAccess::volumeShaper(processor).getPhase());
}

} // namespace
} // namespace tq::test
