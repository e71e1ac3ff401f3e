/*
 * Draws a rotary knob: a raised body, a sunken disc on it, an arc for the value and a needle.
 * drawRotarySlider fits the knob into the slider's area and turns the position into an angle;
 * drawKnobFace then draws everything on top of the body from that angle. Nothing is kept between
 * paints, and angles are in radians, clockwise from the top, as JUCE's arcs expect.
 */
#include "editor/TarquellLookAndFeel.h"

#include "editor/ShadowCache.h"

#include <cmath>

namespace
{
void strokeArc(juce::Graphics& g, float cx, float cy, float radius, float from, float to, juce::Colour colour,
               float thickness)
{
    juce::Path arc;
    arc.addCentredArc(cx, cy, radius, radius, 0.0f, from, to, true);
    g.setColour(colour);
    g.strokePath(
        arc, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void TarquellLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                           juce::Slider&)
{
    // The knob is the largest square that fits, centred, less 3 pixels on each side. An area of 58
    // by 58 gives a 52 pixel body with radius 26.
    const int d = juce::jmax(0, juce::jmin(width, height));
    const int v = juce::jmax(0, d - 6);
    // A knob squeezed to nothing shows nothing, and its zero-radius gradients
    // would divide by zero.
    if (v == 0)
        return;
    // A NaN here would spread into the angle and from there into the arcs and the needle; the
    // start position is shown instead.
    if (!std::isfinite(sliderPos))
        sliderPos = 0.0f;

    const juce::Rectangle<float> box((float)(x + (width - d) / 2 + 3), (float)(y + (height - d) / 2 + 3),
                                     (float)v, (float)v);
    const float cx = (float)(x + (width - d) / 2 + d / 2);
    const float cy = (float)(y + (height - d) / 2 + d / 2);
    const float radius = (float)v / 2.0f;
    const auto surface = themeColour(0);

    juce::Path body;
    body.addEllipse(box);
    ShadowCache::drawForPath(g, shadowStyles[2], body);
    ShadowCache::drawForPath(g, shadowStyles[3], body);
    g.setGradientFill(juce::ColourGradient(surface.brighter(0.05f), box.getTopLeft(), surface.darker(0.04f),
                                           box.getBottomRight(), true));
    g.fillPath(body);

    // Position 0 gives the start angle, 1 the end angle, and values between them are spread
    // evenly.
    drawKnobFace(g, box, { cx, cy }, radius,
                 rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle), rotaryStartAngle,
                 rotaryEndAngle);
}

void TarquellLookAndFeel::drawKnobFace(juce::Graphics& g, juce::Rectangle<float> box,
                                       juce::Point<float> centre, float radius, float angle, float startAngle,
                                       float endAngle)
{
    const auto surface = themeColour(0);
    const auto accent = themeColour(5);
    const auto shadow = themeColour(10);
    const float cx = centre.x, cy = centre.y;

    // Leaves 78% of the radius: 20.28 of 26.
    const auto discBox = box.reduced(0.22f * radius);
    juce::Path disc;
    disc.addEllipse(discBox);
    g.setColour(surface);
    g.fillPath(disc);
    {
        // The shadows belong to the disc's outline but may show only within it. The clip ends here
        // because the arcs may lie outside: with radius 26 they run at 22.
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(disc);
        ShadowCache::drawForPath(g, shadowStyles[4], disc);
        ShadowCache::drawForPath(g, shadowStyles[5], disc);
    }
    if (!discBox.isEmpty())
    {
        g.setGradientFill(juce::ColourGradient(themeColour(11).withAlpha(0.06f), discBox.getTopLeft(),
                                               juce::Colours::transparentBlack,
                                               { discBox.getCentreX(), discBox.getBottom() }, true));
        g.fillPath(disc);
    }

    // Knobs with a radius of 4 or less get no arcs.
    const float arcRadius = radius - 4.0f;
    if (arcRadius > 0.0f)
    {
        // Three strokes over each other, from wide and faint to narrow and bright, look like a
        // glowing line. Below 0.05 radians, about 3 degrees, they are skipped, as their round ends
        // would leave a dot at the start position.
        if (angle - startAngle > 0.05f)
        {
            strokeArc(g, cx, cy, arcRadius, startAngle, angle, accent.withAlpha(0.08f), 5.0f);
            strokeArc(g, cx, cy, arcRadius, startAngle, angle, accent.withAlpha(0.85f), 1.8f);
            strokeArc(g, cx, cy, arcRadius, startAngle, angle, accent.brighter(0.6f).withAlpha(0.4f), 0.8f);
        }
        // The rest of the way, left out near the end position in the same manner.
        if (endAngle - angle > 0.05f)
            strokeArc(g, cx, cy, arcRadius, angle, endAngle, shadow.withAlpha(0.18f), 2.0f);
    }

    // Sine and cosine count from the right, the knob's angles from the top, hence the quarter
    // turn: angle 0 gives (0, -1), straight up. With radius 26 the needle runs from 7.8 to about
    // 16.1 pixels from the centre.
    const float dx = std::cos(angle - juce::MathConstants<float>::halfPi);
    const float dy = std::sin(angle - juce::MathConstants<float>::halfPi);
    g.setColour(shadow.withAlpha(0.55f));
    g.drawLine(cx + dx * 0.30f * radius, cy + dy * 0.30f * radius, cx + dx * 0.62f * radius,
               cy + dy * 0.62f * radius, 2.0f);
}
