/*
 * Checks the effect and volume shaper panels inside a real window. The fixture opens the advanced
 * page, fetches both panels by index and moves a simulated pointer over their knobs. Captions are
 * refreshed in the panels' timerCallback, so a check sets a parameter, moves the pointer, runs the
 * callback by hand and then reads the label.
 */
#include "editor/HostWindow.h"
#include "editor/sections/TabbedEffectSection.h"
#include "editor/sections/VolumeShaperSection.h"
#include "support/MessageLoop.h"

namespace tq::test
{
namespace
{

namespace ids = paramIds;

// The effect and shaper panels of the advanced page in a real window, where
// hovering is what the windowing system reports.
class ShaperAndEffectsInWindow : public WindowedEditorTest
{
protected:
    void SetUp() override
    {
        WindowedEditorTest::SetUp();
        // A skip raised in the base SetUp leaves only that function, so it is checked again here
        // before the window is used.
        if (IsSkipped())
            return;
        window->setAdvancedPage(true);
        pumpMessages(50);
        // The cast gives null if another kind of panel sits at this index, and the asserts below
        // then keep the test body from running.
        effects = dynamic_cast<TabbedEffectSection*>(&probe->panel(7));
        shaper = dynamic_cast<VolumeShaperSection*>(&probe->panel(8));
        ASSERT_NE(effects, nullptr);
        ASSERT_NE(shaper, nullptr);
    }

    void hover(juce::Component& c) { host.moveTo(host.centreOf(c)); }
    void hoverNothing() { host.moveTo(host.centreOf(probe->panel(9))); }

    TabbedEffectSection* effects = nullptr;
    VolumeShaperSection* shaper = nullptr;
};

TEST_F(ShaperAndEffectsInWindow, TheEditorShowsAllFourEffectsStacked)
{
    EXPECT_EQ(effects->getMode(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(effects->panel(i).isShowing()) << i;
}

TEST_F(ShaperAndEffectsInWindow, CaptionsShowTheValueWhileTheirKnobIsHovered)
{
    auto& delay = effects->delayPanel();
    auto& reverb = effects->panel(1);
    const struct
    {
        const char* parameter;
        float value;
        EffectPanel* panel;
        int column;
        const char* caption;
        const char* text;
    } cases[] = {
        { ids::dlyTime, 0.35f, &delay, 0, "Time", "350ms" },
        { ids::dlyTime, 1.2f, &delay, 0, "Time", "1.20s" },
        { ids::dlyFeed, 0.5f, &delay, 1, "Fdbk", "50%" },
        { ids::revPdly, 120.0f, &reverb, 3, "PDly", "120ms" }, // whole milliseconds only
        { ids::revMix, 0.999f, &reverb, 4, "Mix", "99%" },
    };
    // Values are cut off, not rounded: a mix of 0.999 is 99.9 percent and reads "99%". Times
    // change unit, with 0.35 shown as "350ms" and 1.2 as "1.20s".
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.parameter);
        setParameter(c.parameter, c.value);
        hover(c.panel->knob(c.column));
        c.panel->timerCallback();
        EXPECT_EQ(c.panel->captionLabel(c.column).getText(), c.text);
        hoverNothing();
        c.panel->timerCallback();
        EXPECT_EQ(c.panel->captionLabel(c.column).getText(), c.caption);
    }

    setParameter(ids::shaperDepth, 0.42f);
    hover(shaper->depthKnob());
    shaper->timerCallback();
    EXPECT_EQ(shaper->depthLabel().getText(), "42%");
    hoverNothing();
    shaper->timerCallback();
    EXPECT_EQ(shaper->depthLabel().getText(), "Depth");
}

TEST_F(ShaperAndEffectsInWindow, ASyncedDelayShowsItsDivisionWhetherHoveredOrNot)
{
    auto& delay = effects->delayPanel();
    // With sync on, the division knob takes the place of the time knob, and the shared label keeps
    // the division instead of returning to a caption.
    setParameter(ids::dlySync, 3.0f);
    delay.timerCallback();
    ASSERT_TRUE(delay.divisionKnob().isShowing());
    EXPECT_FALSE(delay.timeKnob().isVisible());
    hover(delay.divisionKnob());
    delay.timerCallback();
    EXPECT_EQ(delay.timeLabel().getText(), "1/4");
    hoverNothing();
    delay.timerCallback();
    EXPECT_EQ(delay.timeLabel().getText(), "1/4");
}

} // namespace
} // namespace tq::test
