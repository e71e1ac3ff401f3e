#include <gtest/gtest.h>

#include "editor/KnobRig.h"

namespace
{
using tq::test::KnobRig;

constexpr float pi = juce::MathConstants<float>::pi;

// Counts the begin and end of the change gestures of one parameter.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begun : ended); }
    int begun = 0, ended = 0;
};

// Drags from a point by (dx, dy) in ten equal steps, then releases.
void dragBy(KnobRig& rig, juce::Point<float> from, float dx, float dy, bool shift)
{
    const auto mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier |
                                         (shift ? juce::ModifierKeys::shiftModifier : 0));
    rig.press(from, mods);
    for (int step = 1; step <= 10; ++step)
        rig.dragTo(from + juce::Point<float>(dx, dy) * ((float)step / 10.0f), mods);
    rig.release(from + juce::Point<float>(dx, dy));
}

TEST(ModSliderAmountDrag, RingDragMovesTheAmountBy500PixelsPerFullRange)
{
    struct Case
    {
        float startAmount, dx, dy;
        bool shift;
        float expected;
    };
    const Case cases[] = {
        { 0.0f, 250.0f, 0.0f, false, 0.5f },   // right
        { 0.0f, 0.0f, -250.0f, false, 0.5f },  // up
        { 0.2f, 10.0f, 250.0f, false, -0.3f }, // down wins over a little right
        { 0.0f, 250.0f, 0.0f, true, 0.0625f }, // Shift: 4000 pixels for the range
        { 0.7f, 600.0f, 0.0f, false, 1.0f },   // stops at the ends
        { -0.7f, -600.0f, 0.0f, false, -1.0f },
    };

    for (const auto& c : cases)
    {
        KnobRig rig;
        rig.route(2, 3, tq::Volume, c.startAmount);
        const float span = 1.6f * pi; // JUCE's default rotary angles
        const float arcEnd = juce::jlimit(1.2f * pi, 2.8f * pi, rig.valueAngle() + c.startAmount * span);
        const double valueBefore = rig.knob.getValue();

        dragBy(rig, rig.pointAt(arcEnd, rig.ringRadius()), c.dx, c.dy, c.shift);

        // The stored amount is snapped to the parameter's 0.01 steps.
        EXPECT_NEAR(rig.amountOf(2, 3), c.expected, 0.005f) << c.startAmount << " " << c.dx << " " << c.dy;
        EXPECT_EQ(rig.destinationOf(2, 3), tq::Volume);
        EXPECT_DOUBLE_EQ(rig.knob.getValue(), valueBefore) << "an amount drag leaves the value";
    }
}

TEST(ModSliderAmountDrag, GrabsTheArcWhoseEndIsNearest)
{
    KnobRig rig;
    rig.route(1, 1, tq::Volume, -0.5f); // ends at the start angle
    rig.route(2, 3, tq::Volume, 0.5f);  // ends at the end angle

    dragBy(rig, rig.pointAt(2.7f * pi, rig.ringRadius()), -100.0f, 0.0f, false);

    EXPECT_FLOAT_EQ(rig.amountOf(1, 1), -0.5f);
    EXPECT_NEAR(rig.amountOf(2, 3), 0.3f, 0.005f);
}

TEST(ModSliderAmountDrag, AnglesLeftOfTwelveOClockCountFromTheKnobsStart)
{
    // atan2 gives -0.15 pi for a point just left of twelve o'clock; unwrapped
    // it would sit nearer the arc ending at 1.3 pi than the one at 1.9 pi.
    KnobRig rig;
    rig.route(1, 1, tq::Volume, -0.44f); // ends near 1.3 pi
    rig.route(2, 3, tq::Volume, -0.06f); // ends near 1.9 pi

    dragBy(rig, rig.pointAt(1.85f * pi, rig.ringRadius()), 100.0f, 0.0f, false);

    EXPECT_FLOAT_EQ(rig.amountOf(1, 1), -0.44f);
    EXPECT_NEAR(rig.amountOf(2, 3), 0.14f, 0.005f);
}

TEST(ModSliderAmountDrag, OffTheRingOrWithoutRoutingsTheValueMoves)
{
    struct Case
    {
        const char* what;
        bool routed;
        float distance; // in ring radii
    };
    const Case cases[] = { { "inside the ring", true, 0.3f },
                           { "outside the ring", true, 1.3f },
                           { "no routing", false, 1.0f } };

    for (const auto& c : cases)
    {
        KnobRig rig;
        if (c.routed)
            rig.route(1, 1, tq::Volume, 0.0f);
        rig.set(tq::paramIds::volume, 0.2f);

        dragBy(rig, rig.pointAt(rig.valueAngle(), c.distance * rig.ringRadius()), 250.0f, 0.0f, false);

        EXPECT_NEAR(rig.value(tq::paramIds::volume), 0.7f, 1.0e-4f) << c.what;
        EXPECT_FLOAT_EQ(rig.amountOf(1, 1), 0.0f) << c.what;
    }
}

TEST(ModSliderValueDrag, CoversTheRangeIn500PixelsWhateverTheStyle)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        float start, dx, dy;
        bool shift;
        float expected;
    };
    const Case cases[] = {
        { juce::Slider::RotaryHorizontalVerticalDrag, 0.2f, 250.0f, 0.0f, false, 0.7f },
        { juce::Slider::RotaryVerticalDrag, 0.2f, 250.0f, 0.0f, false, 0.7f },
        { juce::Slider::RotaryVerticalDrag, 0.2f, 0.0f, -250.0f, false, 0.7f },
        { juce::Slider::RotaryHorizontalVerticalDrag, 0.8f, 0.0f, 250.0f, false, 0.3f },
        { juce::Slider::RotaryHorizontalVerticalDrag, 0.2f, 250.0f, 0.0f, true, 0.2625f },
        { juce::Slider::RotaryHorizontalVerticalDrag, 0.8f, 600.0f, 0.0f, false, 1.0f },
        { juce::Slider::RotaryHorizontalVerticalDrag, 0.3f, 0.0f, 600.0f, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        KnobRig rig;
        rig.knob.setSliderStyle(c.style);
        rig.set(tq::paramIds::volume, c.start);
        GestureCounter gestures;
        rig.parameter(tq::paramIds::volume).addListener(&gestures);

        dragBy(rig, rig.pointAt(0.0f, 0.0f), c.dx, c.dy, c.shift);

        EXPECT_NEAR(rig.value(tq::paramIds::volume), c.expected, 1.0e-4f)
            << c.start << " " << c.dx << " " << c.dy;
        EXPECT_EQ(gestures.begun, 1);
        EXPECT_EQ(gestures.ended, 1);
        rig.parameter(tq::paramIds::volume).removeListener(&gestures);
    }
}

TEST(ModSliderValueDrag, FollowsTheParameterRangeNotThePixels)
{
    // DRIVE runs from 1 to 10 with a skew: half the travel is half the
    // slider's proportion, not half the value range.
    KnobRig rig(tq::paramIds::drive, tq::Drive);
    rig.set(tq::paramIds::drive, 1.0f);

    dragBy(rig, rig.pointAt(0.0f, 0.0f), 250.0f, 0.0f, false);

    EXPECT_NEAR(rig.knob.valueToProportionOfLength(rig.value(tq::paramIds::drive)), 0.5, 0.002);
}

TEST(ModSliderMouse, LearnModeClickPicksTheDestinationAndNothingElse)
{
    KnobRig rig;
    rig.route(1, 1, tq::Volume, 0.0f);
    rig.set(tq::paramIds::volume, 0.4f);
    int picked = -1, calls = 0;
    auto& context = rig.provider.context;
    context.onPickDestination = [&](tq::LFODest d)
    {
        picked = d;
        ++calls;
        context.onPickDestination = nullptr; // the LFO section ends learn mode
    };

    const auto onRing = rig.pointAt(rig.valueAngle(), rig.ringRadius());
    rig.press(onRing);
    rig.dragTo(onRing + juce::Point<float>(200.0f, 0.0f));
    rig.release(onRing + juce::Point<float>(200.0f, 0.0f));

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(picked, tq::Volume);
    EXPECT_FLOAT_EQ(rig.value(tq::paramIds::volume), 0.4f);
    EXPECT_FLOAT_EQ(rig.amountOf(1, 1), 0.0f);
}

TEST(ModSliderMouse, DoubleClickReturnsToItsValueOnlyWhenEnabled)
{
    KnobRig rig;
    rig.knob.setDoubleClickReturnValue(false, 0.0); // the attachment turns it on
    rig.set(tq::paramIds::volume, 0.9f);
    rig.knob.mouseDoubleClick(rig.event({ 30.0f, 30.0f }));
    EXPECT_FLOAT_EQ(rig.value(tq::paramIds::volume), 0.9f);

    rig.knob.setDoubleClickReturnValue(true, 0.5);
    rig.knob.mouseDoubleClick(rig.event({ 30.0f, 30.0f }));
    EXPECT_FLOAT_EQ(rig.value(tq::paramIds::volume), 0.5f);
}
} // namespace
