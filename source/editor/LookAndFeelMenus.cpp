/*
 * Paints popup menus as a rounded, shadowed panel inside a larger transparent window, and tells
 * JUCE how large items and borders are. The settings menu also asks for item sizes and the border
 * to work out its own width. Painting and sizing agree only by hand: the 12 pixel panel margin,
 * the insets and the 18 pixel border have to be changed together. Colours and dark mode are read
 * at each paint, so an open menu takes on a new theme when it repaints.
 */
#include "editor/TarquellLookAndFeel.h"

#include "editor/ShadowCache.h"

namespace
{
// Items and headers keep their text clear of the rounded highlight pill.
constexpr int textInset = 28;
// Text starts 28 - 18 = 10 pixels inside the pill's left edge.
constexpr int pillInset = 18;

// Raised panels are filled with plain colour 0, so dark mode lifts the menu a little to set it
// apart from what it covers.
juce::Colour menuSurface()
{
    const auto surface = themeColour(0);
    return darkModeEnabled.load() ? surface.brighter(0.06f) : surface;
}

void drawRule(juce::Graphics& g, int x, int y, int width, float darkAlpha, float lightAlpha)
{
    g.setColour(themeColour(10).withAlpha(darkModeEnabled.load() ? darkAlpha : lightAlpha));
    // An area narrower than both insets gives a negative width: 40 - 56 = -16 becomes 0 and
    // nothing is drawn.
    g.fillRect(x, y, juce::jmax(0, width), 1);
}
} // namespace

void TarquellLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    // The window is transparent around the panel so its shadow can show.
    const auto panel = juce::Rectangle<float>((float)width, (float)height).reduced(12.0f);
    juce::Path path;
    path.addRoundedRectangle(panel, 14.0f);
    // The shadow goes first, since the fill has to cover the part of it that lies under the panel.
    ShadowCache::drawForPath(g, shadowStyles[3], path);
    g.setColour(menuSurface());
    g.fillPath(path);
}

void TarquellLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool isSeparator, bool isActive, bool isHighlighted,
                                            bool isTicked, bool, const juce::String& text,
                                            const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        drawRule(g, area.getX() + textInset, area.getY() + area.getHeight() / 2,
                 area.getWidth() - 2 * textInset, 0.4f, 0.15f);
        return;
    }

    // For an area of 244 by 28 at the origin the pill spans x 18 to 226 and y 2 to 26, with a
    // corner radius of 12.
    const juce::Rectangle<int> inner(area.getX(), area.getY() + 2,
                                     juce::jmax(0, area.getWidth() - 2 * pillInset),
                                     juce::jmax(0, area.getHeight() - 4));
    const juce::Rectangle<float> pillBox((float)(area.getX() + pillInset), (float)inner.getY(),
                                         (float)inner.getWidth(), (float)inner.getHeight());

    if (isHighlighted && isActive)
    {
        juce::Path pill;
        pill.addRoundedRectangle(pillBox, pillBox.getHeight() * 0.5f);
        g.setColour(menuSurface().darker(0.05f));
        g.fillPath(pill);
        drawInsetShadows(g, pill, 1);
    }

    // Tested first, so a disabled item stays dim even while highlighted.
    if (!isActive)
        g.setColour(themeColour(4).withAlpha(0.4f));
    else
        g.setColour(isHighlighted ? themeColour(5) : themeColour(4));
    const juce::Rectangle<float> textArea((float)(area.getX() + textInset), (float)inner.getY(),
                                          (float)juce::jmax(0, area.getWidth() - 2 * textInset),
                                          (float)inner.getHeight());
    drawTextOrSymbol(g, text, monoFont(12.0f), textArea, juce::Justification::centredLeft);

    if (isTicked)
    {
        // Never wider than the pill, so the trim below cannot go negative; in a pill 208 wide the
        // tick takes the last 20 pixels.
        const float tickWidth = juce::jmin(20.0f, pillBox.getWidth());
        g.setColour(themeColour(5));
        drawTextOrSymbol(g, juce::String::charToString((juce::juce_wchar)0x2713), juce::Font(12.0f),
                         pillBox.withTrimmedLeft(pillBox.getWidth() - tickWidth),
                         juce::Justification::centred);
    }
}

void TarquellLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName)
{
    drawRule(g, area.getX() + textInset, area.getY() + 2, area.getWidth() - 2 * textInset, 0.3f, 0.12f);
    g.setColour(themeColour(5).withAlpha(0.8f));
    // Starting 4 down keeps the text clear of the rule drawn at 2.
    const juce::Rectangle<float> textArea((float)(area.getX() + textInset), (float)(area.getY() + 4),
                                          (float)juce::jmax(0, area.getWidth() - 2 * textInset),
                                          (float)juce::jmax(0, area.getHeight() - 4));
    drawTextOrSymbol(g, sectionName.toUpperCase(), monoFont(10.0f, true), textArea,
                     juce::Justification::centredLeft);
}

void TarquellLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int,
                                                    int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 8;
        return;
    }
    idealWidth = monoFont(12.0f).getStringWidth(text) + 44;
    // The item painter leaves 2 pixels free above and below, which makes the pill 24 high.
    idealHeight = 28;
}

int TarquellLookAndFeel::getMenuWindowFlags()
{
    // The native drop shadow flag is left out because the background paints its own.
    return juce::ComponentPeer::windowIsTemporary;
}

void TarquellLookAndFeel::preparePopupMenuWindow(juce::Component& window)
{
    // An opaque window could not show what lies behind the margin and the rounded corners.
    window.setOpaque(false);
    window.setRepaintsOnMouseActivity(true);
}

int TarquellLookAndFeel::getPopupMenuBorderSize()
{
    // Six more than the panel's margin of 12, so the first and last items stay inside the painted
    // panel.
    return 18;
}
