/*
 * Traces a heart as two mirrored Bézier curves joining a tip below the box's centre to a notch
 * above it, scaled to the box, then fills it or strokes its outline.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The favourite heart in a box, filled or outlined, in the current colour.
inline void paintHeart(juce::Graphics& g, juce::Rectangle<float> box, bool filled)
{
    const auto c = box.getCentre();
    const float d = 0.45f * box.getHeight(), b = 0.45f * box.getWidth();
    juce::Path heart;
    heart.startNewSubPath(c.x, c.y + 0.8f * d);
    heart.cubicTo(c.x - 1.5f * b, c.y - 0.2f * d, c.x - 0.8f * b, c.y - 1.2f * d, c.x, c.y - 0.4f * d);
    heart.cubicTo(c.x + 0.8f * b, c.y - 1.2f * d, c.x + 1.5f * b, c.y - 0.2f * d, c.x, c.y + 0.8f * d);
    heart.closeSubPath();
    if (filled)
        g.fillPath(heart);
    else
        g.strokePath(heart, juce::PathStrokeType(1.2f));
}
