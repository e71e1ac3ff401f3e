/*
 * Drives the volume shaper section without a window, working its controls directly and calling its
 * timer callback by hand in place of a running timer. Data is followed both ways: a control writes
 * parameters at once, while changes made to the parameters from outside reach the controls on the
 * next callback. The step levels, the chosen shape and the sync division all live in parameters,
 * so the tests read those back and then look at the texts, selections and visibility that follow
 * from them.
 */
#include "editor/sections/VolumeShaperSection.h"
#include "editor/EditorTestSupport.h"
#include "editor/sections/SectionFormatters.h"
#include "editor/sections/ShaperShapes.h"
#include "generator/HostNotifications.h"

namespace tq::test
{
namespace
{

namespace ids = paramIds;

class VolumeShaperSectionTest : public EditorTest
{
protected:
    // Component layout happens on a size change, so the section gets a size before any test looks
    // at its children.
    VolumeShaperSectionTest() { section.setSize(287, 139); }

    // Writes the levels through the 32 step parameters, as a host would, and leaves the shape list
    // untouched until the next timer callback.
    void setSteps(const std::array<float, 32>& levels)
    {
        for (int i = 0; i < 32; ++i)
            setParameter(ids::shaperStep(i), levels[(size_t)i]);
    }

    // The section is built on members of the processor held by the base class, so it is destroyed
    // before them.
    VolumeShaperSection section{ processor.apvts, processor.shaperTable, processor.shaperPhase };
};

// Rates are shown with one decimal, so 12.34 becomes "12.3 Hz". Percentages are cut down and not
// rounded: 0.999 gives "99%", and only a full 1.0 gives "100%". Divisions run from 1 to 9, and a
// number on either side gives an empty text.
TEST(VolumeShaperFormatters, RateDivisionAndDepthTexts)
{
    const struct
    {
        juce::String text, expected;
    } cases[] = {
        { sectionText::rate(4.0f), "4.0 Hz" },      { sectionText::rate(0.1f), "0.1 Hz" },
        { sectionText::rate(12.34f), "12.3 Hz" },   { sectionText::rate(20.0f), "20.0 Hz" },
        { sectionText::tempoDivision(1), "1/1" },   { sectionText::tempoDivision(3), "1/4" },
        { sectionText::tempoDivision(6), "1/32" },  { sectionText::tempoDivision(7), "1/4T" },
        { sectionText::tempoDivision(9), "1/16T" }, { sectionText::tempoDivision(0), "" },
        { sectionText::tempoDivision(10), "" },     { sectionText::percent(0.75f), "75%" },
        { sectionText::percent(0.999f), "99%" },    { sectionText::percent(0.0f), "0%" },
        { sectionText::percent(1.0f), "100%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

// The rate and division knobs share one place, as do their labels, because only one of the two is
// shown at a time. The graph and the depth knob both end at x = 285 (2 + 283 and 203 + 82), two
// pixels inside the width of 287.
TEST_F(VolumeShaperSectionTest, LayoutAfterSetBounds)
{
    const struct
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { &section.onSwitch(), { 6, 4, 44, 18 } },
        { &section.shapeList(), { 62, 5, 183, 16 } },
        { &section.resolutionButton(), { 257, 4, 28, 18 } },
        { &section.graph(), { 2, 24, 283, 73 } },
        { &section.retriggerSwitch(), { 6, 108, 56, 18 } },
        { &section.syncSwitch(), { 66, 108, 56, 18 } },
        { &section.rateKnob(), { 122, 97, 81, 28 } },
        { &section.divisionKnob(), { 122, 97, 81, 28 } },
        { &section.rateLabel(), { 122, 125, 81, 12 } },
        { &section.divisionLabel(), { 122, 125, 81, 12 } },
        { &section.depthKnob(), { 203, 97, 82, 28 } },
        { &section.depthLabel(), { 203, 125, 82, 12 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.child->getBounds(), c.bounds) << c.child->getName();

    // Squeezed to nothing, nothing gets a negative size.
    section.setSize(0, 0);
    for (auto* child : section.getChildren())
        EXPECT_TRUE(child->getWidth() >= 0 && child->getHeight() >= 0);
}

TEST_F(VolumeShaperSectionTest, ControlsAndTextsAtStart)
{
    EXPECT_EQ(section.shapeList().getNumItems(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(section.shapeList().getItemText(i), shaperShapePresets[(size_t)i].name);
    // Item ids are the index plus one, since a JUCE combo box keeps id 0 for "nothing selected".
    EXPECT_EQ(section.shapeList().getItemId(14), 15);
    EXPECT_EQ(section.onSwitch().getButtonText(), "On");
    EXPECT_EQ(section.syncSwitch().getButtonText(), "Sync");
    EXPECT_EQ(section.retriggerSwitch().getButtonText(), "Rtrg");
    EXPECT_EQ(section.resolutionButton().getButtonText(), "x4");
    EXPECT_EQ(section.rateLabel().getText(), "4.0 Hz");
    EXPECT_EQ(section.depthLabel().getText(), "Depth");
    EXPECT_TRUE(section.rateKnob().isVisible());
    EXPECT_FALSE(section.divisionKnob().isVisible());
    // Every step starts at 1: the steps are "Flat".
    EXPECT_EQ(section.shapeList().getText(), "Flat");

    // What a click does: the button toggles, then tells its owner.
    auto click = [](juce::Button& button)
    {
        // Setting the state without a notification does not run onClick, so the handler is called
        // separately and runs exactly once.
        button.setToggleState(!button.getToggleState(), juce::dontSendNotification);
        button.onClick();
    };
    click(section.resolutionButton());
    EXPECT_TRUE(section.graph().coarseMode);
    EXPECT_EQ(section.resolutionButton().getButtonText(), "x1");
    click(section.resolutionButton());
    EXPECT_FALSE(section.graph().coarseMode);
    EXPECT_EQ(section.resolutionButton().getButtonText(), "x4");
}

TEST_F(VolumeShaperSectionTest, ChoosingAShapeWritesItsStepsAndTheListFollowsTheSteps)
{
    // The synchronous notification runs the list's handler before the call returns, so the
    // parameters can be read on the next line.
    section.shapeList().setSelectedItemIndex(1, juce::sendNotificationSync); // "Pump"
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(parameterValue(ids::shaperStep(i)), shaperShapePresets[1].steps[(size_t)i], 1e-6f) << i;
    // The processor's own table must have followed the step parameter too, without waiting for a
    // callback.
    EXPECT_NEAR(processor.shaperTable[2].load(), 0.5f, 1e-6f);
    section.timerCallback();
    EXPECT_EQ(section.shapeList().getText(), "Pump");

    section.shapeList().setSelectedItemIndex(14, juce::sendNotificationSync); // "Flat"
    for (int i = 0; i < 32; ++i)
        EXPECT_FLOAT_EQ(parameterValue(ids::shaperStep(i)), 1.0f) << i;
    section.timerCallback();
    EXPECT_EQ(section.shapeList().getText(), "Flat");

    auto levels = shaperShapePresets[1].steps;
    levels[6] -= 0.03f; // one step off by more than 0.02: no shape
    setSteps(levels);
    // The match is worked out from the steps at the moment of asking, whereas the list shows it
    // only after the callback below.
    EXPECT_EQ(section.findMatchingShape(), -1);
    section.timerCallback();
    EXPECT_EQ(section.shapeList().getSelectedItemIndex(), -1);
    EXPECT_EQ(section.shapeList().getText(), "");

    levels[6] += 0.015f; // within 0.02 again
    setSteps(levels);
    EXPECT_EQ(section.findMatchingShape(), 1);
}

TEST_F(VolumeShaperSectionTest, SyncSwitchesBetweenRateAndTheRememberedDivision)
{
    auto& sync = section.syncSwitch();
    sync.setToggleState(true, juce::dontSendNotification);
    sync.onClick();
    // One parameter holds both the switch and the division: 0 means sync is off, and 1 to 9 name
    // the division.
    EXPECT_EQ((int)parameterValue(ids::shaperSync), 3); // "1/4" before any was remembered
    EXPECT_FALSE(section.rateKnob().isVisible());
    EXPECT_TRUE(section.divisionKnob().isVisible());
    EXPECT_EQ(section.divisionLabel().getText(), "1/4");

    section.divisionKnob().setValue(6.0, juce::sendNotificationSync);
    EXPECT_EQ((int)parameterValue(ids::shaperSync), 6);
    EXPECT_EQ(section.divisionLabel().getText(), "1/32");

    sync.setToggleState(false, juce::dontSendNotification);
    sync.onClick();
    EXPECT_EQ((int)parameterValue(ids::shaperSync), 0);
    EXPECT_TRUE(section.rateKnob().isVisible());
    // Switching off has overwritten the parameter with 0, so the division 6 has to be kept
    // elsewhere for the next time sync is switched on.
    EXPECT_EQ(section.rememberedDivision(), 6);

    sync.setToggleState(true, juce::dontSendNotification);
    sync.onClick();
    EXPECT_EQ((int)parameterValue(ids::shaperSync), 6);
}

TEST_F(VolumeShaperSectionTest, RefreshingFromTheHostFollowsWithinOneTickAndWritesNoParameter)
{
    HostNotifications host(processor);
    setParameter(ids::shaperSync, 5.0f);
    setParameter(ids::shaperRate, 7.26f);
    setParameter(ids::shaperStep(3), 0.4f);
    host.events.clear();

    section.timerCallback();
    EXPECT_TRUE(section.syncSwitch().getToggleState());
    EXPECT_EQ((int)section.divisionKnob().getValue(), 5);
    EXPECT_TRUE(section.divisionKnob().isVisible());
    EXPECT_EQ(section.divisionLabel().getText(), "1/16");
    // Step 3 at 0.4 among steps at 1 fits no shape, so the selection is cleared.
    EXPECT_EQ(section.shapeList().getSelectedItemIndex(), -1);

    setParameter(ids::shaperSync, 0.0f);
    // Drops what the test's own write recorded, so that an event found at the end comes from the
    // two callbacks below.
    host.events.clear();
    section.timerCallback();
    // The graph has a timer callback of its own, which must not write parameters either.
    section.graph().timerCallback();
    EXPECT_EQ(section.rateLabel().getText(), "7.3 Hz");
    EXPECT_FALSE(section.syncSwitch().getToggleState());

    for (const auto& e : host.events)
        ADD_FAILURE() << "parameter " << e.index << " written while refreshing";
}

} // namespace
} // namespace tq::test
