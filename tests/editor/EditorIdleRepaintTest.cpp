#include "editor/EditorTestSupport.h"
#include "editor/RepaintCounter.h"
#include "support/MessageLoop.h"

namespace
{
using tq::test::RepaintCounter;

class EditorIdleRepaint : public tq::test::EditorTest
{
protected:
    // A sound whose Volume knob is routed from LFO 1 and held at a steady
    // modulation, so that the knob has arcs and a needle to show.
    void loadSteadyModulatedSound()
    {
        processor.loadPreset(0);
        setParameter(tq::paramIds::lfoDest(1, 1), (float)tq::Volume);
        setParameter(tq::paramIds::lfoAmt(1, 1), 0.5f);
        processor.engineParams.lfoPeak[0].store(0.8f);
        processor.engineParams.modulation[tq::Volume - 1].store(0.3f);
    }
};

TEST_F(EditorIdleRepaint, WithNothingChangingTheHomePageRepaintsOnlyTheKeepAlivePixelAndTheAdvancedNothing)
{
    const juce::Rectangle<int> keepAlive(0, 0, 1, 1);
    constexpr int ticks = 10;
    struct Case
    {
        bool advanced, dark;
    };
    for (const auto c :
         { Case{ false, false }, Case{ false, true }, Case{ true, false }, Case{ true, true } })
    {
        SCOPED_TRACE(juce::String(c.advanced ? "advanced" : "home") + (c.dark ? ", dark" : ", light"));
        TarquellLookAndFeel::setDarkMode(c.dark);
        loadSteadyModulatedSound();
        auto& editor = openEditor();
        editor.setAdvancedPage(c.advanced);
        editor.setVisible(true); // a hidden window passes no repaint on
        // Switches that are on ease in over their first paints; idle starts
        // once they have settled.
        for (int paint = 0; paint < 16; ++paint)
        {
            tq::test::paintWhole(editor);
            tq::test::pumpMessages(5);
        }

        const auto timers = tq::test::timerOwningDescendants(editor);
        ASSERT_FALSE(timers.empty()) << "the knobs run timers";
        auto& counter = RepaintCounter::installOn(editor);

        for (int tick = 0; tick < ticks; ++tick)
        {
            editor.timerCallback();
            for (const auto& owner : timers)
                owner.timerCallback();
        }
        // Whatever else the message loop delivers in the meantime.
        tq::test::pumpMessages(300);

        EXPECT_EQ(counter.wholeRepaints, 0);
        // The pixel keeps the home page's visualiser attached; the advanced
        // page hides the visualiser, so nothing there needs a paint.
        if (c.advanced)
            EXPECT_TRUE(counter.areas.empty()) << counter.areas.front().toString();
        else
            EXPECT_GE((int)counter.areas.size(), ticks);
        for (const auto& area : counter.areas)
            EXPECT_EQ(area, keepAlive) << area.toString();
        editor.setCachedComponentImage(nullptr);
        window.reset();
    }
}

TEST_F(EditorIdleRepaint, AKnobRepaintsOnlyWhenItsModulationMovesAndStopsWhenItHolds)
{
    loadSteadyModulatedSound();
    auto& editor = openEditor();
    editor.setVisible(true);
    tq::test::paintWhole(editor);
    auto& volume = probe->homeKnob(0);
    ASSERT_EQ(volume.destination, tq::Volume);
    auto& counter = RepaintCounter::installOn(volume);

    struct Step
    {
        const char* what;
        float modulation;
        int repaints;
    };
    const Step steps[] = {
        { "as first painted", 0.3f, 0 },
        { "the needle moves", 0.35f, 1 },
        { "the needle holds", 0.35f, 0 },
        { "and holds", 0.35f, 0 },
    };
    for (const auto& step : steps)
    {
        processor.engineParams.modulation[tq::Volume - 1].store(step.modulation);
        const int before = counter.count;
        volume.timerCallback();
        EXPECT_EQ(counter.count - before, step.repaints) << step.what;
    }
}
} // namespace
