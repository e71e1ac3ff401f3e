// Drawing of the preset overlay: the filter row's toggles, the group header
// and the preset cards with their marks and delete confirmation.

#include "core/processor/PluginProcessor.h"
#include "editor/EditorFonts.h"
#include "editor/PanelDrawing.h"
#include "editor/ShadowCache.h"
#include "editor/ThemePalette.h"
#include "editor/presets/PresetHeart.h"
#include "editor/presets/PresetOverlay.h"

namespace
{
// Compared with the filter's category to decide whether a card must name its own category.
const juce::String all{ "All" };

// The 16 pixel square in the card's top left corner, 4 pixels in from both edges: a card at (100,
// 50) has it at (104, 54). Drawing and hover test share this rectangle, so they cannot drift
// apart.
juce::Rectangle<float> deleteMarkOf(const PresetCard& card)
{
    return juce::Rectangle<int>(card.bounds.getX() + 4, card.bounds.getY() + 4, 16, 16).toFloat();
}

// The same size in the bottom right corner: 20 less 16 leaves 4 pixels to the right of it, and 18
// less 16 leaves 2 below.
juce::Rectangle<float> favouriteMarkOf(const PresetCard& card)
{
    return juce::Rectangle<int>(card.bounds.getRight() - 20, card.bounds.getBottom() - 18, 16, 16).toFloat();
}

void paintSearchIcon(juce::Graphics& g, juce::Rectangle<float> inner)
{
    // The icon is built from the width left after 5 pixels on both sides. For an inner width of
    // 26, j is 16, the glyph k is 10.88 and starts 7.56 from the left, and the lens is about 6.75
    // across. The clamp at 0 keeps a tiny toggle from giving negative sizes.
    const float j = juce::jmax(inner.getWidth() - 10.0f, 0.0f);
    const float k = 0.68f * j;
    const juce::Point<float> box{ inner.getX() + 5.0f + 0.16f * j, inner.getY() + 5.0f + 0.16f * j };
    const float lens = 0.62f * k;
    const float radius = lens * 0.5f;
    g.drawEllipse(box.x, box.y, lens, lens, 1.3f);
    const juce::Point<float> centre{ box.x + radius, box.y + radius };
    // In a square this comes to j - 0.32j = 0.68j, the same as k, so the handle runs at 45
    // degrees. It starts on the rim of the lens, since 0.7071 of the radius along both axes is one
    // radius along the diagonal.
    const float handleEnd = juce::jmax(juce::jmax(inner.getHeight() - 10.0f, 0.0f) - 0.32f * j, 0.0f);
    g.drawLine(centre.x + 0.7071f * radius, centre.y + 0.7071f * radius, box.x + k, box.y + handleEnd, 1.5f);
}
} // namespace

void PresetOverlay::paint(juce::Graphics& g)
{
    g.fillAll(themeColour(0));

    const auto accent = themeColour(5);
    // Child components are painted after their parent, so colours set here show in this same pass.
    // Both text colours are set alike, which makes the button's toggle state irrelevant to its
    // look.
    for (auto* button : categoryButtons)
    {
        const auto colour = button->getButtonText() == filter->category ? accent : themeColour(4);
        button->setColour(juce::TextButton::textColourOnId, colour);
        button->setColour(juce::TextButton::textColourOffId, colour);
    }

    paintToggle(g, favouritesToggleBounds, filter->favouritesOnly, true);
    paintToggle(g, searchToggleBounds, searchRowVisible, false);

    {
        // Scrolled cards are clipped from 4 pixels above the grid so they do not run over the
        // filter row: with gridTop at 60 the clip starts at 56 and reaches the bottom edge. The
        // saved state lifts the clip again before the share dialog, which covers the whole
        // overlay.
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(0, gridTop - 4, getWidth(), getHeight() - gridTop + 4);
        for (size_t i = 0; i < cards.size(); ++i)
        {
            const auto& card = cards[i];
            // Cards wholly above or below the visible part are skipped. Preset cards are passed on
            // by index because hover and pending delete are kept as card indices.
            if (card.bounds.getBottom() < gridTop || card.bounds.getY() > getHeight())
                continue;
            if (card.isHeader)
                paintHeaderCard(g, card);
            else
                paintPresetCard(g, (int)i);
        }
    }

    if (shareDialogOpen)
        paintShareDialog(g);
}

void PresetOverlay::paintToggle(juce::Graphics& g, juce::Rectangle<int> square, bool on, bool heart) const
{
    // A toggle that has not been given any size has nothing left after the inset and is not drawn.
    const auto inner = square.toFloat().reduced(1.0f);
    if (inner.isEmpty())
        return;
    juce::Path face;
    face.addRoundedRectangle(inner, inner.getHeight() / 2.0f);
    // The shadows go down before the face, so the fill covers whatever part of them lies under it.
    ShadowCache::drawForPath(g, shadowStyles[14], face);
    ShadowCache::drawForPath(g, shadowStyles[15], face);
    auto fill = themeColour(0);
    if (on)
        fill = fill.darker(darkModeEnabled.load() ? 0.1f : 0.03f);
    g.setColour(fill);
    g.fillPath(face);

    g.setColour(on ? themeColour(5) : themeColour(4).withAlpha(0.4f));
    // The heart is inset here, while paintSearchIcon takes its own margin from the full inner
    // area. Both draw in the colour set just above.
    if (heart)
        paintHeart(g, inner.reduced(4.0f), on);
    else
        paintSearchIcon(g, inner);
}

void PresetOverlay::paintHeaderCard(juce::Graphics& g, const PresetCard& card) const
{
    const auto font = monoFont(9.0f, true);
    const juce::String label{ "User" };
    const auto box = card.bounds.toFloat();
    const float labelWidth = font.getStringWidthFloat(label) + 12.0f;
    const auto labelBox = juce::Rectangle<float>(labelWidth, 12.0f).withCentre(box.getCentre());
    const float y = (float)(card.bounds.getY() + card.bounds.getHeight() / 2);

    g.setColour(themeColour(10).withAlpha(darkModeEnabled.load() ? 0.4f : 0.18f));
    g.fillRect(
        juce::Rectangle<float>(box.getX() + 8.0f, y, labelBox.getX() - 4.0f - box.getX() - 8.0f, 1.0f));
    g.fillRect(juce::Rectangle<float>(labelBox.getRight() + 4.0f, y,
                                      box.getRight() - 8.0f - labelBox.getRight() - 4.0f, 1.0f));
    g.setColour(themeColour(4).withAlpha(0.45f));
    g.setFont(font);
    g.drawText(label, labelBox, juce::Justification::centred, false);
}

// Draws in layers: panel, hover tint, current mark, then either the delete question or the texts
// and corner marks.
void PresetOverlay::paintPresetCard(juce::Graphics& g, int cardIndex) const
{
    const auto& card = cards[(size_t)cardIndex];
    const auto& presets = processor.presets;
    // A card holds an index into the processor's list rather than the preset itself; one that no
    // longer fits the list draws nothing instead of reading past its end.
    if (!juce::isPositiveAndBelow(card.presetIndex, (int)presets.size()))
        return;
    const auto& entry = presets[(size_t)card.presetIndex];
    const auto box = card.bounds.toFloat();
    const auto accent = themeColour(5);
    const bool current = card.presetIndex == processor.presetIndex;
    const bool hovered = cardIndex == hoveredCard;

    drawRaisedPanel(g, box, 8.0f);
    if (hovered && !current)
    {
        g.setColour(themeColour(11).withAlpha(0.25f));
        g.fillRoundedRectangle(box, 8.0f);
    }
    if (current)
    {
        // Three discs on one centre, shrinking from 12 to 7 to 4 pixels while their opacity rises,
        // read as a glowing dot. It stays visible under no text, as the name keeps 22 pixels from
        // the side.
        const juce::Point<float> dot{ box.getRight() - 8.0f, box.getY() + 8.0f };
        g.setColour(accent.withAlpha(0.12f));
        g.fillEllipse(juce::Rectangle<float>(12.0f, 12.0f).withCentre(dot));
        g.setColour(accent.withAlpha(0.3f));
        g.fillEllipse(juce::Rectangle<float>(7.0f, 7.0f).withCentre(dot));
        g.setColour(accent);
        g.fillEllipse(juce::Rectangle<float>(4.0f, 4.0f).withCentre(dot));
    }

    // The question takes the place of the name and both marks, so the rest must not be drawn over
    // it.
    if (cardIndex == pendingDeleteCard)
    {
        paintDeleteConfirmation(g, card);
        return;
    }

    // The detail line is left out only for a factory preset without an author seen under a
    // specific category, where it would just repeat that category. The name then has the card's
    // full height to centre in.
    const bool secondLine = filter->category == all || !entry.isFactory || entry.author.isNotEmpty();
    auto nameBox = box;
    g.setFont(monoFont(11.0f));
    g.setColour(current ? accent.darker(0.15f) : themeColour(4));
    if (secondLine)
    {
        // Taking the strip off the bottom also shortens nameBox, so the name centres in what
        // remains above. The side margin of 22 clears the marks, which reach 20 pixels in from the
        // edge.
        const auto detailBox = nameBox.removeFromBottom(14.0f);
        // The marks sit in the corners: the name keeps clear of them.
        g.drawText(entry.name, nameBox.reduced(22.0f, 0.0f), juce::Justification::centred, true);
        auto detail = entry.category;
        if (entry.author.isNotEmpty())
            detail << " " << juce::String::fromUTF8("\xc2\xb7") << " " << entry.author;
        g.setFont(monoFont(9.0f));
        g.setColour(themeColour(4).withAlpha(0.5f));
        g.drawText(detail, detailBox.reduced(22.0f, 0.0f), juce::Justification::centred, true);
    }
    else
    {
        g.drawText(entry.name, nameBox.reduced(22.0f, 0.0f), juce::Justification::centred, true);
    }

    const auto mouse = mousePosition.toFloat();
    if (!entry.isFactory)
    {
        const auto mark = deleteMarkOf(card);
        // Hover needs both the card and the mark under the pointer; the mark then brightens to
        // show that it can be pressed.
        g.setColour(themeColour(4).withAlpha(hovered && mark.contains(mouse) ? 0.8f : 0.3f));
        drawTextOrSymbol(g, juce::String::fromUTF8("\xe2\x9c\x95"), monoFont(10.0f), mark,
                         juce::Justification::centred);
    }

    const auto heart = favouriteMarkOf(card);
    const bool over = hovered && heart.contains(mouse);
    // Favourites are looked up by name, so presets that share a name show the same heart.
    const bool favourite = processor.isFavorite(entry.name);
    if (favourite)
        g.setColour(accent.withAlpha(over ? 1.0f : 0.8f));
    else
        g.setColour(themeColour(4).withAlpha(over ? 0.5f : 0.15f));
    paintHeart(g, heart, favourite);
}

void PresetOverlay::paintDeleteConfirmation(juce::Graphics& g, const PresetCard& card) const
{
    const auto box = card.bounds.toFloat();
    g.setColour(themeColour(0));
    g.fillRoundedRectangle(box, 8.0f);

    const int h = card.bounds.getHeight();
    // The upper part is given the odd pixel: a height of 44 splits into 22 and 22, while 45 gives
    // an upper part of 23. The lower part is then halved into the two answers, with any odd column
    // going to No.
    const auto upper = card.bounds.withHeight(h - h / 2);
    auto lower = card.bounds.withTrimmedTop(h / 2);
    const auto yes = lower.removeFromLeft(card.bounds.getWidth() / 2);
    const auto no = lower;

    g.setColour(themeColour(4));
    g.setFont(monoFont(9.0f));
    g.drawText("Delete this preset?", upper, juce::Justification::centred, true);

    g.setFont(monoFont(10.0f, true));
    for (const auto& [area, text] : { std::pair{ yes, "Yes" }, std::pair{ no, "No" } })
    {
        // The answer under the pointer takes the accent colour, judged on the same rectangle its
        // text is centred in.
        g.setColour(area.contains(mousePosition) ? themeColour(5) : themeColour(4).withAlpha(0.7f));
        g.drawText(text, area, juce::Justification::centred, false);
    }
}
