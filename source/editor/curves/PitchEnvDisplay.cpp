/*
 * Polls the raw parameter values on a timer and redraws only when a weighted sum of them moves.
 * frame() turns the component's size into a drawing area and a vertical scale, envelopePoints()
 * places the five corners in it, and paint() joins them into an outline and a fill. lastDrawnSum
 * links the two sides: both paint() and the timer store the sum there, so a change is requested
 * once.
 */
#include "editor/curves/PitchEnvDisplay.h"

#include "core/processor/ParameterIds.h"
#include "editor/EditorFonts.h"
#include "editor/ThemePalette.h"
#include "editor/curves/EnvelopeGeometry.h"

#include <cmath>

namespace ids = tq::paramIds;

namespace
{
constexpr float semitoneRange = 96.0f; // the amount's full range reaches 45 % of the height
} // namespace

PitchEnvDisplay::PitchEnvDisplay(juce::AudioProcessorValueTreeState& s)
    : state(&s)
{
    startTimerHz(15);
}

// An id without a parameter reads as 0, so a missing switch shows the graph as off.
float PitchEnvDisplay::raw(const char* id) const
{
    auto* value = state->getRawParameterValue(id);
    return value != nullptr ? value->load() : 0.0f;
}

// Insets are even: 7 pixels left and right, 5 above and below. A component smaller than its insets
// gets a width or height of 0, not a negative one.
PitchEnvDisplay::Frame PitchEnvDisplay::frame() const
{
    const auto bounds = getLocalBounds().toFloat();
    Frame f;
    f.left = bounds.getX() + 7.0f;
    f.width = juce::jmax(0.0f, bounds.getWidth() - 2.0f - 12.0f);
    const float top = bounds.getY() + 5.0f;
    const float height = juce::jmax(0.0f, bounds.getHeight() - 2.0f - 8.0f);
    f.zero = top + height * 0.5f;
    // At a component height of 110 the usable height is 100, so an amount of 96 moves the curve 45
    // pixels from the zero line at y = 55, up to y = 10.
    f.pixelsPerSemitone = height * 0.45f / semitoneRange;
    return f;
}

std::array<juce::Point<float>, 5> PitchEnvDisplay::envelopePoints() const
{
    const auto f = frame();
    const float zero = f.zero, scale = f.pixelsPerSemitone;
    const float amount = raw(ids::penvAmt), sustain = raw(ids::penvS);
    const auto geo =
        EnvelopeGeometry::compute(f.left, f.width, raw(ids::penvA), raw(ids::penvD), raw(ids::penvR));
    // Y grows downwards, hence the subtraction. Sustain is a fraction of the amount: with 100
    // usable pixels, amount 48 and sustain 0.5, the attack peaks 22.5 pixels above zero and the
    // sustain holds at 11.25.
    return { juce::Point<float>(f.left, zero),
             { geo.attackEndX, zero - amount * scale },
             { geo.decayEndX, zero - amount * sustain * scale },
             { geo.sustainEndX, zero - amount * sustain * scale },
             { geo.releaseEndX, zero } };
}

void PitchEnvDisplay::paint(juce::Graphics& g)
{
    // What is drawn now is current: the timer's first tick need not draw it again.
    lastDrawnSum = checksum();

    const auto bounds = getLocalBounds().toFloat();
    const juce::Rectangle<float> background(bounds.getX() + 1.0f, bounds.getY() + 1.0f,
                                            juce::jmax(0.0f, bounds.getWidth() - 2.0f),
                                            juce::jmax(0.0f, bounds.getHeight() - 2.0f));
    g.setColour(themeColour(9));
    g.fillRoundedRectangle(background, 3.0f);

    const auto f = frame();
    g.setColour(themeColour(7));
    g.drawHorizontalLine((int)f.zero, f.left + 2.0f, f.left + f.width - 2.0f);

    if (raw(ids::penvOn) <= 0.5f)
    {
        // In the text colour, dimmed: the zero line's colour is all but the
        // graph's own in the dark theme, where it would leave "OFF" unread.
        g.setColour(themeColour(4).withAlpha(0.45f));
        g.setFont(monoFont(9.0f));
        g.drawText("OFF", background.toNearestInt(), juce::Justification::centred, true);
        return;
    }

    const auto p = envelopePoints();
    juce::Path outline;
    outline.startNewSubPath(p[0]);
    for (size_t i = 1; i < p.size(); ++i)
        outline.lineTo(p[i]);

    // The fill closes along the zero line, so a negative amount fills the area below it in the
    // same way.
    juce::Path fill(outline);
    fill.lineTo(p[4].x, f.zero);
    fill.lineTo(p[0]);
    fill.closeSubPath();

    const auto accent = themeColour(5);
    g.setColour(accent.withAlpha(0.06f));
    g.fillPath(fill);
    g.setColour(accent);
    g.strokePath(outline, juce::PathStrokeType(1.5f));
}

float PitchEnvDisplay::checksum() const
{
    // Weighted, so a change of any one value shows; switching on or off
    // outweighs them all.
    return 0.01f * raw(ids::penvAmt) + raw(ids::penvA) + 3.17f * raw(ids::penvD) + 5.41f * raw(ids::penvS) +
           7.83f * raw(ids::penvR) + (raw(ids::penvOn) > 0.5f ? 1000.0f : 0.0f);
}

void PitchEnvDisplay::timerCallback()
{
    const float sum = checksum();
    // The amount is weighted by 0.01, so it must move by more than 0.01 on its own to cause a
    // redraw.
    if (std::abs(sum - lastDrawnSum) > 0.0001f)
    {
        lastDrawnSum = sum;
        repaint();
    }
}
