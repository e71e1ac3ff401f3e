/*
 * Draws the look-and-feel's rotary knob and toggle switch into off-screen canvases and judges the
 * result by pixels: a pixel unlike the surface means something was drawn, an accent green one
 * means a value or an "on" state is lit. The switch tests also follow an animation value that the
 * look-and-feel holds for each button and that moves on with each paint, so the number of
 * paintSwitch() calls matters there. Dark mode is static state, so each loop sets it before
 * fetching colours or drawing.
 */
#include "editor/ImageProbe.h"
#include "editor/ThemeFixture.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using tq::test::Canvas;
using tq::test::ThemeFixture;

// The accent green, in any of its blends with either theme's surface.
bool isAccentGreen(juce::Colour c)
{
    // Greys and white have equal channels and fail both differences, while (60, 180, 90) passes
    // with 90 over blue and 120 over red.
    return c.getAlpha() > 0 && c.getGreen() - c.getBlue() > 50 && c.getGreen() - c.getRed() > 20;
}

constexpr float pi = juce::MathConstants<float>::pi;

class KnobAndSwitchDrawing : public ThemeFixture
{
protected:
    // GoogleTest builds a new fixture for each test, so no animation value carries over from one
    // test to the next.
    TarquellLookAndFeel lookAndFeel;
    juce::Slider slider;

    // The 20 px margin on each side catches drawing that leaves the knob's bounds. JUCE measures
    // angles clockwise from twelve o'clock, so the default travel of 1.2 pi to 2.8 pi covers 288
    // degrees, centred on the top.
    Canvas drawKnob(int width, int height, float position, float start = 1.2f * pi, float end = 2.8f * pi)
    {
        Canvas canvas(width + 40, height + 40, themeColour(0));
        juce::Graphics g(canvas.image);
        lookAndFeel.drawRotarySlider(g, 20, 20, width, height, position, start, end, slider);
        return canvas;
    }

    // The picture is thrown away; callers want the easing step that the paint causes. The extra 8
    // px also give a button of no size a canvas to draw on.
    void paintSwitch(juce::ToggleButton& button)
    {
        Canvas canvas(button.getWidth() + 8, button.getHeight() + 8, themeColour(0));
        juce::Graphics g(canvas.image);
        lookAndFeel.drawToggleButton(g, button, false, false);
    }
};

TEST_F(KnobAndSwitchDrawing, KnobsOfAnySizeDrawWithoutFaultAndTinyOnesDrawNothing)
{
    struct Size
    {
        int width, height;
        bool visible;
    };
    // The smaller side decides: 6 x 200 stays empty although 7 x 7 is drawn.
    const Size sizes[] = { { 0, 0, false },   { 1, 1, false },   { 6, 6, false },
                           { 6, 200, false }, { 7, 7, true },    { 12, 12, true },
                           { 58, 58, true },  { 120, 40, true }, { 40, 120, true } };
    // NaN has to leave the knob itself visible, since the expectation below depends on the size
    // alone.
    const float positions[] = { 0.0f, 0.5f, 1.0f, std::numeric_limits<float>::quiet_NaN() };

    for (const bool dark : { false, true })
    {
        TarquellLookAndFeel::setDarkMode(dark);
        const auto surface = themeColour(0);
        for (const auto& size : sizes)
            for (const float position : positions)
            {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " at " +
                             std::to_string(position) + (dark ? " dark" : " light"));
                const auto canvas = drawKnob(size.width, size.height, position);
                const int changed = canvas.count([&](juce::Colour c) { return c != surface; });
                EXPECT_EQ(changed > 0, size.visible);
            }
    }
}

TEST_F(KnobAndSwitchDrawing, ValueArcShowsOnlyWhenItSpansMoreThanAFewHundredthsOfARadian)
{
    struct Case
    {
        float position; // of a knob whose travel is exactly one radian
        bool valueArc;
    };
    const Case cases[] = { { 0.0f, false },
                           { 0.04f, false },
                           { std::numeric_limits<float>::quiet_NaN(), false },
                           { 0.2f, true },
                           { 1.0f, true } };
    for (const bool dark : { false, true })
    {
        TarquellLookAndFeel::setDarkMode(dark);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.position) + (dark ? " dark" : " light"));
            // Angles from 0 to 1 make the position equal the arc's length in radians, so 0.04 must
            // stay dark and 0.2 must light up.
            const auto canvas = drawKnob(58, 58, c.position, 0.0f, 1.0f);
            EXPECT_EQ(canvas.count(isAccentGreen) > 0, c.valueArc);
        }
    }

    // The arc runs clockwise from twelve o'clock: a quarter turn lights the
    // upper right quadrant only.
    const auto canvas = drawKnob(58, 58, 1.0f, 0.0f, pi / 2.0f);
    // The knob covers 20 to 77 in both directions with its centre at (49, 49). The checks for the
    // dark halves stop 3 px short of that centre, which leaves room for the stroke's width and
    // soft edges where the arc begins and ends.
    const juce::Rectangle<int> knob(20, 20, 58, 58);
    const auto centre = knob.getCentre();
    EXPECT_GT(canvas.count(knob.withLeft(centre.x).withBottom(centre.y), isAccentGreen), 0);
    EXPECT_EQ(canvas.count(knob.withRight(centre.x - 3), isAccentGreen), 0);
    EXPECT_EQ(canvas.count(knob.withTop(centre.y + 3), isAccentGreen), 0);
}

TEST_F(KnobAndSwitchDrawing, SwitchEasesOneStepPerPaintAndSettlesOnTheSeventh)
{
    juce::ToggleButton button("Delay");
    button.setSize(80, 20);
    EXPECT_EQ(lookAndFeel.toggleAnimationValue(button), 0.0f);

    // Switched on before its first paint: it still fades in from off.
    button.setToggleState(true, juce::dontSendNotification);
    for (int paint = 1; paint <= 7; ++paint)
    {
        paintSwitch(button);
        const float value = lookAndFeel.toggleAnimationValue(button);
        if (paint < 7)
        {
            // Each paint closes 55 % of the remaining gap: 0.55, then 0.7975, and about 0.9917
            // after the sixth. The seventh would give about 0.9963 but has to land on exactly 1.
            EXPECT_NEAR(value, 1.0 - std::pow(0.45, paint), 1.0e-5) << "paint " << paint;
            EXPECT_LT(value, 1.0f);
        }
        else
            EXPECT_EQ(value, 1.0f);
    }
    // A settled switch stays put when painted again.
    paintSwitch(button);
    EXPECT_EQ(lookAndFeel.toggleAnimationValue(button), 1.0f);

    button.setToggleState(false, juce::dontSendNotification);
    int paints = 0;
    // The limit of 50 ends the loop if the value never reaches exactly zero, and the count check
    // then fails instead of the test hanging.
    while (lookAndFeel.toggleAnimationValue(button) != 0.0f && paints < 50)
    {
        paintSwitch(button);
        ++paints;
    }
    EXPECT_EQ(paints, 7);

    // Each switch eases on its own.
    juce::ToggleButton other("Reverb");
    EXPECT_EQ(lookAndFeel.toggleAnimationValue(other), 0.0f);
}

TEST_F(KnobAndSwitchDrawing, SwitchLightsInTheAccentOnlyWhenOn)
{
    for (const bool dark : { false, true })
    {
        TarquellLookAndFeel::setDarkMode(dark);
        for (const bool on : { false, true })
        {
            SCOPED_TRACE(std::string(on ? "on" : "off") + (dark ? " dark" : " light"));
            juce::ToggleButton button;
            button.setSize(24, 20);
            button.setToggleState(on, juce::dontSendNotification);
            // Seven paints finish the easing, so the picture taken below shows the settled state
            // and not a blend.
            for (int paint = 0; paint < 7; ++paint)
                paintSwitch(button);

            Canvas canvas(24, 20, themeColour(0));
            juce::Graphics g(canvas.image);
            lookAndFeel.drawToggleButton(g, button, false, false);
            // The switch sits at the left, vertically centred: (2, 2.5) to (17, 17.5).
            EXPECT_EQ(canvas.count({ 2, 2, 16, 16 }, isAccentGreen) > 0, on);
            // Columns 20 to 23 lie to the right of the switch, so green there would mean it had
            // spilled over.
            EXPECT_EQ(canvas.count({ 20, 0, 4, 20 }, isAccentGreen), 0);
        }
    }
}

TEST_F(KnobAndSwitchDrawing, SwitchesOfNoSizeStillEaseAndALateRepaintFindsNoDeletedButton)
{
    for (const auto size : { juce::Point<int>(0, 0), juce::Point<int>(1, 1), juce::Point<int>(3, 30) })
    {
        auto button = std::make_unique<juce::ToggleButton>("Liquid");
        button->setSize(size.x, size.y);
        button->setToggleState(true, juce::dontSendNotification);
        paintSwitch(*button);
        // One step from off gives 0.55, even where the button has no area to draw in.
        EXPECT_GT(lookAndFeel.toggleAnimationValue(*button), 0.5f);
        // The paint asked for another one; the button goes before it comes.
        button.reset();
    }
    // Delivers whatever the paints left queued, now that the buttons are gone. No expectation
    // follows, as getting through the pump is the test.
    tq::test::pumpMessages(50);
}

} // namespace
