/*
 * Draws a button and a knob as one continuous outline and tells the two apart by distance from the
 * knob's centre. geometry() derives every measure from the current size, and painting, hit testing
 * and the mouse handlers all work from it, so they stay in step. A press starts either a knob
 * drag, which changes the amount through setAmount(), or a button press, which calls onMutate on
 * release if the pointer is still over the button.
 */
#include "editor/presets/MutateControl.h"

#include "editor/EditorFonts.h"
#include "editor/PanelDrawing.h"
#include "editor/ShadowCache.h"
#include "editor/TarquellLookAndFeel.h"
#include "editor/ThemePalette.h"

#include <cmath>

namespace
{
constexpr float defaultAmount = 0.25f;
constexpr float dragSpan = 250.0f; // pixels of combined travel for the full range
constexpr float wheelStep = 0.15f;
constexpr float pi = juce::MathConstants<float>::pi;
// Angles run clockwise from the top. The sweep is 1.6 pi, so an amount of 0.5 lands on 2 pi,
// straight up.
constexpr float arcStart = 1.2f * pi, arcEnd = 2.8f * pi;

} // namespace

MutateControl::MutateControl()
{
    setPaintingIsUnclipped(true); // the shadows reach past the bounds
    setTitle("Mutate");
}

MutateControl::~MutateControl()
{
    onMutate = nullptr;
}

void MutateControl::setAmount(float value)
{
    // A value that is not a number leaves the amount as it is, inside 0..1.
    if (std::isnan(value))
        return;
    const float clamped = juce::jlimit(0.0f, 1.0f, value);
    // An unchanged amount costs no repaint, for instance while a drag continues past either end.
    if (clamped == amount)
        return;
    amount = clamped;
    repaint();
}

// Two circles of radius r, at bx and kx, are joined by two small circles of radius n that touch
// both from above and below. Touching means centres d = r + n apart, which gives s, half the
// distance between the large circles. For 80 by 22: r = 10, n = 2.6, v = 8.1, d = 12.6, s is about
// 9.65, so kx = 69 and bx is about 49.7.
MutateControl::Geometry MutateControl::geometry() const
{
    Geometry geo{};
    const float w = (float)getWidth(), h = (float)getHeight();
    geo.cy = h * 0.5f;
    geo.r = (h - 2.0f) * 0.5f;
    geo.kx = (w - 1.0f) - geo.r;
    geo.n = 0.26f * geo.r;
    geo.v = 0.55f * geo.r + geo.n;
    geo.d = geo.r + geo.n;
    geo.s = std::sqrt(juce::jmax(0.0f, geo.d * geo.d - geo.v * geo.v));
    geo.bx = geo.kx - 2.0f * geo.s;
    geo.theta = std::atan2(geo.s, geo.v);
    geo.textBounds = { 1.0f, 1.0f, geo.bx + geo.r - 1.0f, h - 2.0f };
    geo.knobBounds = { geo.kx - geo.r, geo.cy - geo.r, 2.0f * geo.r, 2.0f * geo.r };
    const float ratio = geo.d > 0.0f ? geo.r / geo.d : 0.0f;
    geo.tx = geo.bx + geo.s * ratio;
    // The knob's zone reaches to the points where the button's end meets the waist, so it is wider
    // than the knob's face: about 13.3 against r = 10 in an 80 by 22 control.
    geo.knobRadius = std::hypot(geo.kx - geo.tx, geo.v * ratio);
    return geo;
}

// Runs clockwise from the top left. Each arc starts where the last one ended, at the angle theta
// where two circles touch; the two waist arcs run backwards, which makes them curve inwards. A
// control too low for a radius gives an empty path, so nothing is hit.
juce::Path MutateControl::buildOutline() const
{
    const auto g = geometry();
    juce::Path p;
    if (g.r <= 0.0f)
        return p;
    p.startNewSubPath(g.r + 1.0f, g.cy - g.r);
    p.lineTo(g.bx, g.cy - g.r);
    p.addCentredArc(g.bx, g.cy, g.r, g.r, 0.0f, 0.0f, g.theta);
    p.addCentredArc(g.bx + g.s, g.cy - g.v, g.n, g.n, 0.0f, g.theta + pi, pi - g.theta);
    p.addCentredArc(g.kx, g.cy, g.r, g.r, 0.0f, -g.theta, g.theta + pi);
    p.addCentredArc(g.bx + g.s, g.cy + g.v, g.n, g.n, 0.0f, g.theta, -g.theta);
    p.addCentredArc(g.bx, g.cy, g.r, g.r, 0.0f, pi - g.theta, pi);
    p.lineTo(g.r + 1.0f, g.cy + g.r);
    p.addCentredArc(g.r + 1.0f, g.cy, g.r, g.r, 0.0f, pi, 2.0f * pi);
    p.closeSubPath();
    return p;
}

bool MutateControl::isOnKnob(juce::Point<float> position) const
{
    const auto g = geometry();
    return position.getDistanceFrom({ g.kx, g.cy }) <= g.knobRadius;
}

bool MutateControl::hitTest(int x, int y)
{
    return buildOutline().contains((float)x, (float)y, 1.0f);
}

bool MutateControl::isOverButton(juce::Point<float> position)
{
    // A held press keeps sending drags from outside the shape, so the outline is tested here as
    // well as the knob.
    return hitTest(juce::roundToInt(position.x), juce::roundToInt(position.y)) && !isOnKnob(position);
}

void MutateControl::setHovered(bool shouldHover)
{
    if (shouldHover == hovered)
        return;
    hovered = shouldHover;
    repaint();
}

void MutateControl::mouseMove(const juce::MouseEvent& e)
{
    // Moves arrive only where hitTest() accepts them, so not being on the knob means being on the
    // button.
    setHovered(!isOnKnob(e.position));
}

void MutateControl::mouseEnter(const juce::MouseEvent& e)
{
    setHovered(!isOnKnob(e.position));
}

void MutateControl::mouseExit(const juce::MouseEvent&)
{
    setHovered(false);
}

void MutateControl::mouseDown(const juce::MouseEvent& e)
{
    if (isOnKnob(e.position))
    {
        dragging = true;
        dragStartAmount = amount;
        dragStart = e.position;
        return;
    }
    pressed = true;
    hovered = false;
    repaint();
}

void MutateControl::mouseDrag(const juce::MouseEvent& e)
{
    if (dragging)
    {
        // Right and up both raise the amount. From 0.25, a move of 50 right and 25 up adds 75 /
        // 250 = 0.3 and gives 0.55. Measuring from the press, not the last event, keeps clamping
        // from shifting the pointer's relation to the value.
        const float travel = (e.position.x - dragStart.x) - (e.position.y - dragStart.y);
        setAmount(dragStartAmount + travel / dragSpan);
        return;
    }
    // Leaving the button releases its pressed look and returning restores it, so a click can be
    // called off by letting go elsewhere.
    const bool over = isOverButton(e.position);
    if (over != pressed)
    {
        pressed = over;
        repaint();
    }
}

void MutateControl::mouseUp(const juce::MouseEvent& e)
{
    // Taken before the flags are cleared. The callback comes last, when the control is already
    // back at rest.
    const bool trigger = !dragging && pressed;
    dragging = false;
    if (!trigger)
        return;
    pressed = false;
    hovered = isOverButton(e.position);
    repaint();
    if (onMutate)
        onMutate(amount);
}

void MutateControl::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (isOnKnob(e.position))
        setAmount(defaultAmount);
}

void MutateControl::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!isOnKnob(e.position))
        return;
    const float delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    setAmount(amount + wheelStep * delta);
}

void MutateControl::paint(juce::Graphics& g)
{
    const auto geo = geometry();
    if (geo.r <= 0.0f)
        return;
    const auto outline = buildOutline();

    ShadowCache::drawForPath(g, shadowStyles[14], outline);
    ShadowCache::drawForPath(g, shadowStyles[15], outline);
    const auto face = themeColour(0);
    g.setColour(hovered && !pressed ? face.brighter(0.03f) : face);
    g.fillPath(outline);

    if (pressed)
    {
        juce::Path pill;
        pill.addRoundedRectangle(geo.textBounds, geo.r);
        juce::Path outsideKnob;
        outsideKnob.addRectangle(geo.textBounds.expanded(10.0f));
        outsideKnob.addEllipse(geo.kx - geo.knobRadius, geo.cy - geo.knobRadius, 2.0f * geo.knobRadius,
                               2.0f * geo.knobRadius);
        // With even-odd filling the disc becomes a hole in the rectangle. The part of the disc
        // beyond the rectangle would count as filled, but the pill's clip removes it.
        outsideKnob.setUsingNonZeroWinding(false);

        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(pill);
        g.reduceClipRegion(outsideKnob);
        drawInsetShadows(g, pill, 1);
    }

    g.setColour(themeColour(4));
    g.setFont(monoFont(11.0f));
    g.drawText("Mutate", juce::Rectangle<float>(1.0f, 1.0f, geo.tx - 1.0f, (float)getHeight() - 2.0f),
               juce::Justification::centred, true);

    paintKnob(g, geo);
}

void MutateControl::paintKnob(juce::Graphics& g, const Geometry& geo) const
{
    TarquellLookAndFeel::drawKnobFace(g, geo.knobBounds, { geo.kx, geo.cy }, geo.r,
                                      amount * 1.6f * pi + arcStart, arcStart, arcEnd);
}
