/*
 * Drives a MutateControl with synthetic mouse events, with no window or real pointer. The fixture
 * lays the control out at 80 by 26 pixels, takes a point on the knob and one on the button from
 * its geometry, and records the amounts that onMutate reports. The gesture helpers pass both the
 * current point and the point where the press began, so each test must send press, drag and
 * release in the order a real mouse would.
 */
#include "editor/presets/MutateControl.h"
#include "editor/EditorTestSupport.h"

namespace
{
using tq::test::mouseEventAt;

class MutateControlGestures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        control.setBounds(0, 0, 80, 26);
        control.onMutate = [this](float amount) { mutations.push_back(amount); };
        const auto g = control.geometry();
        knob = { g.kx, g.cy };
        button = { g.textBounds.getCentreX() - 6.0f, g.cy };
    }

    void press(juce::Point<float> at) { control.mouseDown(mouseEventAt(control, at, left, at)); }
    void drag(juce::Point<float> at, juce::Point<float> from)
    {
        control.mouseDrag(mouseEventAt(control, at, left, from));
    }
    // No mouse button is held in the event, since it has already gone up by then.
    void release(juce::Point<float> at, juce::Point<float> from)
    {
        control.mouseUp(mouseEventAt(control, at, juce::ModifierKeys(), from));
    }
    void wheel(juce::Point<float> at, float deltaY)
    {
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        control.mouseWheelMove(mouseEventAt(control, at, juce::ModifierKeys()), details);
    }

    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
    MutateControl control;
    std::vector<float> mutations;
    juce::Point<float> knob, button;
};

TEST_F(MutateControlGestures, DraggingTheKnobSetsTheAmountWithinZeroToOneAndNeverMutates)
{
    EXPECT_FLOAT_EQ(control.getAmount(), 0.25f);
    control.setAmount(0.0f);

    // The drag starts at amount 0, and rightward and upward travel add up over 250 pixels: 125
    // right plus 125 up gives 1.0, and 25 right gives 25 / 250 = 0.1. Each drag is measured from
    // the press, so the clamped ones before it leave no trace.
    press(knob);
    drag(knob + juce::Point<float>(125.0f, -125.0f), knob);
    EXPECT_FLOAT_EQ(control.getAmount(), 1.0f);
    drag(knob + juce::Point<float>(300.0f, -300.0f), knob);
    EXPECT_FLOAT_EQ(control.getAmount(), 1.0f);
    drag(knob + juce::Point<float>(-50.0f, 0.0f), knob);
    EXPECT_FLOAT_EQ(control.getAmount(), 0.0f);
    drag(knob + juce::Point<float>(25.0f, 0.0f), knob);
    EXPECT_FLOAT_EQ(control.getAmount(), 0.1f);
    release(knob + juce::Point<float>(25.0f, 0.0f), knob);
    EXPECT_TRUE(mutations.empty());

    control.mouseDoubleClick(mouseEventAt(control, knob));
    EXPECT_FLOAT_EQ(control.getAmount(), 0.25f);

    control.setAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(control.getAmount(), 0.25f);
    control.setAmount(7.0f);
    EXPECT_FLOAT_EQ(control.getAmount(), 1.0f);
}

TEST_F(MutateControlGestures, TheWheelTurnsTheKnobOnlyOverTheKnob)
{
    wheel(button, 1.0f);
    EXPECT_FLOAT_EQ(control.getAmount(), 0.25f);
    // One unit of wheel travel adds 0.15, so 0.25 becomes 0.4; ten units back would pass zero and
    // stop there.
    wheel(knob, 1.0f);
    EXPECT_FLOAT_EQ(control.getAmount(), 0.4f);
    wheel(knob, -10.0f);
    EXPECT_FLOAT_EQ(control.getAmount(), 0.0f);
}

TEST_F(MutateControlGestures, AClickOnTheButtonMutatesOnlyWhenReleasedOverIt)
{
    press(button);
    release(button, button);
    ASSERT_EQ(mutations.size(), 1u);
    EXPECT_FLOAT_EQ(mutations[0], 0.25f);

    // The control is 26 pixels high, so y 60 lies below it.
    const juce::Point<float> outside{ button.x, 60.0f };
    press(button);
    drag(outside, button);
    release(outside, button);
    EXPECT_EQ(mutations.size(), 1u);

    press(button);
    drag(outside, button);
    drag(button, button); // back onto the button before letting go
    release(button, button);
    EXPECT_EQ(mutations.size(), 2u);
}

TEST_F(MutateControlGestures, TheCornersOutsideTheShapeTakeNoMouseEvents)
{
    EXPECT_FALSE(control.hitTest(0, 0));
    EXPECT_FALSE(control.hitTest(0, 25));
    EXPECT_FALSE(control.hitTest(79, 0));
    const auto g = control.geometry();
    EXPECT_FALSE(control.hitTest(juce::roundToInt(g.bx + g.s), 1)); // the waist
    EXPECT_TRUE(control.hitTest(juce::roundToInt(button.x), juce::roundToInt(button.y)));
    EXPECT_TRUE(control.hitTest(juce::roundToInt(knob.x), juce::roundToInt(knob.y)));
    EXPECT_TRUE(control.isOnKnob(knob));
    EXPECT_FALSE(control.isOnKnob(button));
}
} // namespace
