#pragma once

#include <juce_graphics/juce_graphics.h>

// Draws drop shadows pixel for pixel as juce::DropShadow does, but keeps the
// blurred masks: a mask depends only on the shape, the blur radius and the
// part of it the clip lets through, while the colour and the offset are
// applied when it is drawn. A repaint therefore blurs nothing, and a theme
// switch needs no invalidation. Message thread only: the entries are shared
// by every editor of the process, unguarded.
class ShadowCache
{
public:
    // What shadow.drawForPath(g, path) draws.
    static void drawForPath(juce::Graphics& g, const juce::DropShadow& shadow, const juce::Path& path);

    // What shadow.drawForRectangle(g, area) draws. Those are gradient fills
    // with no blur, cheaper to repeat than to look up, so nothing is kept.
    static void drawForRectangle(juce::Graphics& g, const juce::DropShadow& shadow,
                                 const juce::Rectangle<int>& area);

    // The masks kept now; the oldest unused one goes once there are more
    // than maxEntries.
    static int size();
    static void clear();
    static constexpr int maxEntries = 256;

    // Off, every shadow is blurred afresh through juce::DropShadow, as a
    // reference to compare the cached drawing with.
    static void setEnabled(bool shouldCache);
};
