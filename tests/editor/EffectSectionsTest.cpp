/*
 * Tests the effect section and its four panels directly on a processor's parameters, without
 * opening an editor window. Panels 0 to 3 are reached through the section, and panel 0 is the
 * delay. Its dlySync parameter selects free time at 0 and a tempo division at other values. State
 * flows both ways: a panel's timerCallback carries parameter values into its controls, while a
 * knob or menu action writes the parameter at once. So the tests tick after changing a parameter,
 * but not before reading one that a control has written.
 */
#include "editor/EditorTestSupport.h"
#include "editor/sections/SectionFormatters.h"
#include "editor/sections/TabbedEffectSection.h"
#include "generator/HostNotifications.h"

namespace tq::test
{
namespace
{

namespace ids = paramIds;

TEST(EffectFormatters, DelayReverbAndPercentTexts)
{
    // Delay times below one second read in milliseconds, and from exactly 1.0 in seconds with two
    // decimals. Pre-delay and percent cut off the fraction: 57.9 gives 57ms and 0.999 gives 99%.
    // The 0.57f and 0.9f rows guard the rounding, because both floats lie slightly below their
    // decimal value and a double-precision product cut off to an integer would give 56 and 89.
    const struct
    {
        juce::String text, expected;
    } cases[] = {
        { sectionText::delayTime(0.35f), "350ms" },     { sectionText::delayTime(0.01f), "10ms" },
        { sectionText::delayTime(0.3333f), "333.3ms" }, { sectionText::delayTime(1.2f), "1.20s" },
        { sectionText::delayTime(1.0f), "1.00s" },      { sectionText::delayTime(2.0f), "2.00s" },
        { sectionText::preDelay(57.9f), "57ms" },       { sectionText::preDelay(0.0f), "0ms" },
        { sectionText::preDelay(200.0f), "200ms" },     { sectionText::percent(0.999f), "99%" },
        { sectionText::percent(0.57f), "57%" },         { sectionText::percent(0.005f), "0%" },
        { sectionText::percent(0.9f), "90%" },          { sectionText::tempoDivision(3), "1/4" },
        { sectionText::tempoDivision(8), "1/8T" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

class EffectSectionsTest : public EditorTest
{
protected:
    // Must stay above the reference below, which is initialised from it. The processor lives in
    // the base class, so it is built before this section and destroyed after it.
    TabbedEffectSection effects{ processor.apvts };
    DelaySection& delay = effects.delayPanel();
};

TEST_F(EffectSectionsTest, CaptionsAndSwitchTexts)
{
    const struct
    {
        int panel;
        std::vector<const char*> captions;
    } cases[] = {
        { 0, { "Time", "Fdbk", "Damp", "Sprd", "Mix" } },
        { 1, { "Size", "Damp", "Width", "PDly", "Mix" } },
        { 2, { "Rate", "Depth", "Tone", "Feed", "Mix" } },
        { 3, { "Tone", "Strch", "Feed", "Warp", "Mix" } },
    };
    for (const auto& c : cases)
    {
        auto& panel = effects.panel(c.panel);
        panel.timerCallback(); // nothing hovered: the captions
        EXPECT_EQ(panel.onSwitch().getButtonText(), "On");
        for (int i = 0; i < EffectPanel::numKnobs; ++i)
            EXPECT_EQ(panel.captionLabel(i).getText(), c.captions[(size_t)i]) << c.panel << " " << i;
    }
    EXPECT_EQ(delay.pingPongSwitch().getButtonText(), "PP");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(effects.tabButton(i).getButtonText(), TabbedEffectSection::panelName(i));
}

TEST_F(EffectSectionsTest, PanelLayoutAfterSetBounds)
{
    // 287 x 62: columns of 47 px, the 48 px row from y 8.
    for (int p = 0; p < 4; ++p)
    {
        auto& panel = effects.panel(p);
        panel.setBounds(0, 0, 287, 62);
        for (int i = 0; i < EffectPanel::numKnobs; ++i)
        {
            // The first column holds the switches, so knob i sits in column i + 1. Knob 4 starts
            // at 2 + 47 * 5 = 237 and ends at 284, within the 287 px.
            const int x = 2 + 47 * (i + 1);
            EXPECT_EQ(panel.knob(i).getBounds(), juce::Rectangle<int>(x, 8, 47, 36)) << p << " " << i;
            EXPECT_EQ(panel.captionLabel(i).getBounds(), juce::Rectangle<int>(x, 44, 47, 12))
                << p << " " << i;
        }
        if (p == 0)
        {
            // The delay panel fits two 22 px switches with a 2 px gap where the others have a
            // single 32 px one. Both arrangements are centred on y 32, the middle of the knob row.
            EXPECT_EQ(panel.onSwitch().getBounds(), juce::Rectangle<int>(6, 9, 39, 22));
            EXPECT_EQ(delay.pingPongSwitch().getBounds(), juce::Rectangle<int>(6, 33, 39, 22));
            // The two knobs share one place because only one of them is visible at a time,
            // depending on the sync setting.
            EXPECT_EQ(delay.divisionKnob().getBounds(), delay.timeKnob().getBounds());
        }
        else
        {
            EXPECT_EQ(panel.onSwitch().getBounds(), juce::Rectangle<int>(6, 16, 39, 32));
        }

        // A column narrower than 9 px gives the switches no width.
        panel.setBounds(0, 0, 57, 30);
        // A switch is 8 px narrower than its column: 47 leaves 39, and the 8 px columns of this
        // panel leave 0.
        EXPECT_EQ(panel.onSwitch().getWidth(), 0);
        EXPECT_EQ(panel.knob(0).getX(), 2 + 8);
        panel.setBounds(0, 0, 0, 0);
        // In an empty panel the columns have no width, so knob 4 stays at x 2. The row keeps its
        // height and starts above the panel instead of shrinking.
        EXPECT_EQ(panel.knob(4).getBounds(), juce::Rectangle<int>(2, -22, 0, 36));
    }
}

TEST_F(EffectSectionsTest, StackedAndTabbedLayouts)
{
    effects.setSize(287, 400);
    // Tabs until the editor asks for all four.
    EXPECT_EQ(effects.getMode(), 0);
    for (int i = 0; i < 4; ++i)
    {
        // 287 / 4 is cut to 71, so the tabs end at 284 and the last 3 px stay empty.
        EXPECT_EQ(effects.tabButton(i).getBounds(), juce::Rectangle<int>(71 * i, 0, 71, 20));
        EXPECT_EQ(effects.panel(i).getBounds(), juce::Rectangle<int>(0, 20, 287, 380));
        EXPECT_EQ(effects.panel(i).isVisible(), i == 0);
    }
    effects.tabButton(2).onClick();
    EXPECT_EQ(effects.getSelectedTab(), 2);
    EXPECT_TRUE(effects.panel(2).isVisible());
    EXPECT_FALSE(effects.panel(0).isVisible());

    effects.setShowAll(1);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(effects.tabButton(i).isVisible());
        EXPECT_TRUE(effects.panel(i).isVisible());
        // Each effect gets 400 / 4 = 100 px, the last of which is a gap. The caption takes 12 of
        // the remaining 99 and the panel 87, so panel 2 runs from y 212 to 299.
        EXPECT_EQ(effects.captionArea(i), juce::Rectangle<int>(0, 100 * i, 287, 99));
        EXPECT_EQ(effects.panel(i).getBounds(), juce::Rectangle<int>(0, 100 * i + 12, 287, 87));
    }
    // The image is not looked at; the call makes the stacked layout's paint code run.
    paintWhole(effects);

    // Back to tabs: the tab chosen before shows alone.
    effects.setShowAll(0);
    EXPECT_TRUE(effects.tabButton(0).isVisible());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(effects.panel(i).isVisible(), i == 2);
}

TEST_F(EffectSectionsTest, SyncedDelayShowsItsDivisionWhateverTheMouse)
{
    setParameter(ids::dlySync, 3.0f);
    delay.timerCallback();
    EXPECT_FALSE(delay.timeKnob().isVisible());
    EXPECT_TRUE(delay.divisionKnob().isVisible());
    EXPECT_EQ((int)delay.divisionKnob().getValue(), 3);
    EXPECT_EQ(delay.timeLabel().getText(), "1/4");

    // A host move to another division reaches the knob and the memory.
    setParameter(ids::dlySync, 5.0f);
    delay.timerCallback();
    EXPECT_EQ((int)delay.divisionKnob().getValue(), 5);
    EXPECT_EQ(delay.getRememberedDivision(), 5);
    EXPECT_EQ(delay.timeLabel().getText(), "1/16");

    // The synchronous notification reaches the slider's listeners before setValue returns, so the
    // parameter and the remembered division are checked without a tick.
    delay.divisionKnob().setValue(7.0, juce::sendNotificationSync);
    EXPECT_EQ((int)parameterValue(ids::dlySync), 7);
    EXPECT_EQ(delay.getRememberedDivision(), 7);

    setParameter(ids::dlySync, 0.0f);
    delay.timerCallback();
    EXPECT_TRUE(delay.timeKnob().isVisible());
    EXPECT_FALSE(delay.divisionKnob().isVisible());
    EXPECT_EQ(delay.timeLabel().getText(), "Time");
}

TEST_F(EffectSectionsTest, KnobMenuSwitchesBetweenTimeAndSyncMode)
{
    // A fresh panel restores "1/1".
    auto menu = delay.timeKnob().buildModulationMenu();
    // Both flags start false, so a missing menu item fails the test just as a wrong text or tick
    // mark does.
    bool sawTime = false, sawSync = false;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID == DelaySection::timeModeItemId)
            sawTime = item.text == "Time mode" && item.isTicked;
        if (item.itemID == DelaySection::syncModeItemId)
            sawSync = item.text == "Sync mode" && !item.isTicked;
    }
    EXPECT_TRUE(sawTime);
    EXPECT_TRUE(sawSync);

    delay.timeKnob().modulationMenuItemChosen(DelaySection::syncModeItemId);
    EXPECT_EQ((int)parameterValue(ids::dlySync), 1);

    setParameter(ids::dlySync, 5.0f);
    // This tick lets the panel remember division 5. The later tick at sync 0 must not overwrite
    // that memory, because returning to sync mode below has to restore 5.
    delay.timerCallback();
    delay.divisionKnob().modulationMenuItemChosen(DelaySection::timeModeItemId);
    EXPECT_EQ((int)parameterValue(ids::dlySync), 0);
    EXPECT_FALSE(delay.timeKnob().isVisible()); // until the next tick
    delay.timerCallback();
    EXPECT_TRUE(delay.timeKnob().isVisible());

    delay.timeKnob().modulationMenuItemChosen(DelaySection::syncModeItemId);
    EXPECT_EQ((int)parameterValue(ids::dlySync), 5);

    // The free time was never touched by the division.
    EXPECT_NEAR(parameterValue(ids::dlyTime), 0.3f, 1e-4f);
}

TEST_F(EffectSectionsTest, RefreshingFromTheStateWritesNoParameter)
{
    // Records the parameter changes a host would be told of. The setup calls below cause such
    // events themselves, so the list is cleared before the refresh under test.
    HostNotifications host(processor);
    setParameter(ids::dlySync, 4.0f);
    setParameter(ids::dlyFeed, 0.8f);
    setParameter(ids::revPdly, 120.0f);
    setParameter(ids::liqOn, 1.0f);
    host.events.clear();

    // The first round carries the changed values into the controls, and the second ticks with
    // nothing left to change. Neither may write back to a parameter, since a host would take that
    // for a user's edit.
    for (int round = 0; round < 2; ++round)
        for (int p = 0; p < 4; ++p)
            effects.panel(p).timerCallback();
    effects.setShowAll(1);
    setParameter(ids::dlySync, 0.0f);
    // Drops the event of the sync change just made, so what remains comes from the tick alone.
    host.events.clear();
    delay.timerCallback();

    // Shows that the refresh did reach the controls, so an empty event list cannot come from ticks
    // that did nothing.
    EXPECT_TRUE(effects.panel(2).onSwitch().getToggleState());
    EXPECT_TRUE(delay.timeKnob().isVisible());
    for (const auto& e : host.events)
        ADD_FAILURE() << "parameter " << e.index << " written while refreshing";
}

} // namespace
} // namespace tq::test
