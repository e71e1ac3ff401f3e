/*
 * Paints raised and pressed-in surfaces from entries of the shared shadow table. Inset shadows are
 * ordinary drop shadows cast by a shape with a hole, so they go through the same mask cache as
 * outer ones. Raised panels use rectangle shadows, for which no mask is kept.
 */
#include "editor/PanelDrawing.h"

#include "editor/ShadowCache.h"
#include "editor/ThemePalette.h"

#include <cmath>

void drawRaisedPanel(juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    const auto box = r.toNearestInt();
    ShadowCache::drawForRectangle(g, shadowStyles[0], box);
    ShadowCache::drawForRectangle(g, shadowStyles[1], box);
    g.setColour(themeColour(0));
    g.fillRoundedRectangle(r, corner);
}

void drawInnerShadow(juce::Graphics& g, const juce::Path& p, const juce::DropShadow& a,
                     const juce::DropShadow& b)
{
    const auto reach = [](const juce::DropShadow& s)
    { return s.radius + juce::jmax(std::abs(s.offset.x), std::abs(s.offset.y)); };
    // With radius 10 and offset (4, -6) a shadow reaches 10 + 6 = 16, giving a margin of 18.
    const auto margin = (float)(2 + juce::jmax(reach(a), reach(b)));

    // Everything around p, far enough out that the blur's edge never shows:
    // its shadow, clipped to p, falls on p's inside edges only.
    juce::Path outside;
    outside.addRectangle(p.getBounds().expanded(margin));
    outside.addPath(p);
    // Even-odd filling turns p into a hole; with non-zero winding it could be filled in and cast
    // nothing inwards.
    outside.setUsingNonZeroWinding(false);

    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(p);
    ShadowCache::drawForPath(g, a, outside);
    ShadowCache::drawForPath(g, b, outside);
}

void drawInsetShadows(juce::Graphics& g, const juce::Path& p, int depth)
{
    drawInnerShadow(g, p, shadowStyles[10], shadowStyles[11]);
    if (depth == 1)
        drawInnerShadow(g, p, shadowStyles[12], shadowStyles[13]);
}

void styleFlatTextEditor(juce::TextEditor& editor)
{
    editor.setBorder(juce::BorderSize<int>(0));
    const bool centred = editor.getJustificationType().testFlags(juce::Justification::horizontallyCentred);
    editor.setIndents(centred ? 2 : 10, 0);
}
