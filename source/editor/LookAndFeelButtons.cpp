/*
 * Draws the editor's push buttons and toggle switches in the theme's raised style. For a text
 * button JUCE asks for the background first and the text second, and both look at the component's
 * name to pick a special form. A toggle is drawn in one go, from a position between 0 and 1 that
 * is kept per button in toggleAnimation and moved on by the painting itself. Shadows go down
 * before the shapes that cover them, so the order of the drawing calls matters.
 */
#include "editor/TarquellLookAndFeel.h"

#include "editor/ShadowCache.h"

#include <cmath>

namespace
{
// Compared with the component's name, not its text: a button has to carry exactly this name to get
// the special form.
const juce::String presetDisplayName{ "presetDisplay" };
const juce::String lfoSlotName{ "lfoSlot" };

juce::Path pillPath(juce::Rectangle<float> box)
{
    juce::Path pill;
    pill.addRoundedRectangle(box, box.getHeight() * 0.5f);
    return pill;
}

void fillDownArrow(juce::Graphics& g, float left, float top)
{
    juce::Path arrow;
    arrow.addTriangle(left, top, left + 8.0f, top, left + 4.0f, top + 5.0f);
    g.setColour(themeColour(4));
    g.fillPath(arrow);
}

// The gradient's radius is the distance from centre to edge, so the direction in which edge lies
// makes no difference.
juce::ColourGradient radial(juce::Colour inner, juce::Point<float> centre, juce::Colour outer,
                            juce::Point<float> edge)
{
    return juce::ColourGradient(inner, centre, outer, edge, true);
}
} // namespace

void TarquellLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& background, bool highlighted, bool down)
{
    // A transparent background colour is how a button asks for text only.
    if (background.isTransparent())
        return;

    const auto box = button.getLocalBounds().toFloat().reduced(1.0f);
    const auto pill = pillPath(box);
    // Drawn before the fill, which hides the part of the shadows that lies inside the pill.
    ShadowCache::drawForPath(g, shadowStyles[14], pill);
    ShadowCache::drawForPath(g, shadowStyles[15], pill);

    const bool presetDisplay = button.getName() == presetDisplayName;
    auto fill = themeColour(0);
    if (presetDisplay)
        fill = fill.darker(darkModeEnabled.load() ? 0.1f : 0.03f);
    if (highlighted)
        fill = fill.brighter(0.03f);
    g.setColour(fill);
    g.fillPath(pill);

    // After the fill, which would otherwise paint over the inset shadows.
    if (down)
        drawInsetShadows(g, pill, 1);
    if (presetDisplay)
        fillDownArrow(g, box.getRight() - 16.0f, box.getHeight() / 2.0f - 2.0f);
}

void TarquellLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour(button.findColour(button.getToggleState() ? juce::TextButton::textColourOnId
                                                          : juce::TextButton::textColourOffId));
    auto bounds = button.getLocalBounds();
    const auto name = button.getName();
    // The 22 pixels cut off at the right keep long names clear of the arrow, which begins 17
    // pixels from the button's right edge.
    if (name == presetDisplayName)
    {
        drawTextOrSymbol(g, button.getButtonText(), monoFont(12.0f),
                         bounds.withTrimmedLeft(8).withTrimmedRight(22).toFloat(),
                         juce::Justification::centredLeft);
        return;
    }
    if (name == lfoSlotName)
    {
        // The slot buttons are 18 pixels wide: "+" fits their inset, but the
        // learning "..." would be cut down to one dot there. It takes the
        // whole button instead, narrowed as far as it needs.
        const auto font = monoFont(11.0f);
        const auto text = button.getButtonText();
        const auto inset = bounds.reduced(6, 0);
        if (font.getStringWidthFloat(text) <= (float)inset.getWidth())
        {
            drawTextOrSymbol(g, text, font, inset.toFloat(), juce::Justification::centredLeft);
            return;
        }
        // One line, squeezed to no less than half its width.
        g.setFont(font);
        g.drawFittedText(text, bounds, juce::Justification::centred, 1, 0.5f);
        return;
    }
    drawTextOrSymbol(g, button.getButtonText(), monoFont(11.0f), bounds.toFloat(),
                     juce::Justification::centred);
}

// Looks the button up without adding it to the map; one that has not been painted yet counts as
// off.
float TarquellLookAndFeel::toggleAnimationValue(const juce::Component& button) const
{
    const auto found = toggleAnimation.find(&button);
    return found == toggleAnimation.end() ? 0.0f : found->second;
}

void TarquellLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // The switch is a 15 pixel circle at the left, centred vertically; everything below is placed
    // from its corner or its centre.
    const auto area = button.getLocalBounds().toFloat().reduced(2.0f);
    const float left = area.getX();
    const float top = area.getCentreY() - 7.5f;
    const float cx = left + 7.5f;
    const float cy = top + 7.5f;
    const juce::Point<float> centre(cx, cy);

    // One easing step per paint; each unfinished step asks for the next paint.
    const float target = button.getToggleState() ? 1.0f : 0.0f;
    // The first paint creates the entry at 0, so a button that is already on fades in. Each step
    // covers 55% of the remaining way: 0, 0.55, 0.80, 0.91 and so on, and the seventh paint
    // reaches 1.
    float& t = toggleAnimation[&button];
    t += (target - t) * 0.55f;
    // Without the snap the value would only creep towards its target and keep asking for repaints.
    // The request goes through the message queue, by which time the button may be gone; the
    // SafePointer is then null.
    if (std::abs(target - t) < 0.005f)
        t = target;
    else
        juce::MessageManager::callAsync(
            [safe = juce::Component::SafePointer<juce::Component>(&button)]
            {
                if (auto* c = safe.getComponent())
                    c->repaint();
            });

    // Past the halfway point the glow wavers by at most 6% around t. It depends on the time of the
    // paint and asks for none itself, so a settled switch changes only when something else
    // repaints it.
    float u = t;
    if (t > 0.5f)
    {
        const double tau = juce::Time::getMillisecondCounterHiRes() / 1000.0;
        u = t * (float)(1.0 - 0.04 * std::sin(3.7 * tau) - 0.02 * std::sin(7.3 * tau));
    }

    const auto surface = themeColour(0);
    const auto accent = themeColour(5);

    const juce::Rectangle<float> body(left, top, 15.0f, 15.0f);
    juce::Path bodyPath;
    bodyPath.addEllipse(body);
    ShadowCache::drawForPath(g, shadowStyles[6], bodyPath);
    ShadowCache::drawForPath(g, shadowStyles[7], bodyPath);
    g.setGradientFill(
        radial(surface.brighter(0.04f), body.getTopLeft(), surface.darker(0.03f), body.getBottomRight()));
    g.fillPath(bodyPath);

    // Shares the body's centre: 3.3 + 4.2 = 7.5.
    const juce::Rectangle<float> well(left + 3.3f, top + 3.3f, 8.4f, 8.4f);
    juce::Path wellPath;
    wellPath.addEllipse(well);
    {
        // The clip keeps the two shadows inside the well, where they make it look sunken. It has
        // to end with this block, as the halo below reaches beyond the body.
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(wellPath);
        g.setColour(surface);
        g.fillPath(wellPath);
        const juce::Rectangle<int> wellBox(juce::roundToInt(well.getX()), juce::roundToInt(well.getY()), 8,
                                           8);
        ShadowCache::drawForRectangle(g, shadowStyles[8], wellBox);
        ShadowCache::drawForRectangle(g, shadowStyles[9], wellBox);
    }

    if (u > 0.005f)
    {
        // The halo fades out 8.25 pixels from the centre, within the ellipse's radius of 9.5, so
        // no edge shows.
        g.setGradientFill(radial(accent.withAlpha(0.3f * u), centre, accent.withAlpha(0.0f),
                                 centre.translated(8.25f, 0.0f)));
        g.fillEllipse(left - 2.0f, top - 2.0f, 19.0f, 19.0f);

        // This gradient reaches past the well's radius of 4.2, which leaves a faint tint up to the
        // rim.
        g.setGradientFill(radial(accent.withAlpha(0.55f * u), centre, accent.withAlpha(0.0f),
                                 centre.translated(5.25f, 0.0f)));
        g.fillPath(wellPath);

        g.setGradientFill(juce::ColourGradient(surface.interpolatedWith(accent.brighter(0.3f), u), cx,
                                               cy - 1.08f, surface.interpolatedWith(accent.darker(0.05f), u),
                                               cx, cy + 1.62f, false));
        g.fillEllipse(cx - 2.7f, cy - 2.7f, 5.4f, 5.4f);

        g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.7f * u), cx - 0.405f,
                                               cy - 0.945f, juce::Colours::white.withAlpha(0.0f), cx - 0.405f,
                                               cy, false));
        g.fillEllipse(cx - 0.945f, cy - 1.485f, 1.89f, 1.215f);
    }

    // Follows the same value as the glow, so the text changes colour together with the switch.
    g.setColour(themeColour(4).interpolatedWith(accent, u));
    // The text starts 4 pixels after the switch. A button narrower than that gets a width of 0,
    // not a negative one.
    const juce::Rectangle<float> labelArea(left + 19.0f, area.getY(),
                                           juce::jmax(0.0f, area.getWidth() - 21.0f), area.getHeight());
    drawTextOrSymbol(g, button.getButtonText(), monoFont(11.0f), labelArea, juce::Justification::centredLeft);
}
