// Layout and drawing of the editor's two pages, and the lock padlocks of the
// advanced page's section frames.

#include "editor/EditorParameters.h"
#include "editor/HomeControls.h"
#include "editor/ShadowCache.h"
#include "editor/TarquellEditor.h"

namespace
{
constexpr int barHeight = 26;
constexpr int headerHeight = 16; // caption strip at the top of each frame
constexpr float panelCorner = 8.0f;
constexpr int bannerWidth = 180;

// How far a drop shadow reaches beyond the shape it is drawn for.
int shadowReach(const juce::DropShadow& shadow)
{
    // The larger offset counts on all sides: radius 8 with offset (3, -4) gives 8 + 4 + 1 = 13
    // pixels.
    return shadow.radius + juce::jmax(std::abs(shadow.offset.x), std::abs(shadow.offset.y)) + 1;
}

// Screen y grows downwards, so the sine is subtracted: 90 degrees lies above the centre, 270
// below. The casts drop the fraction.
juce::Point<int> onEllipse(juce::Point<int> centre, float rx, float ry, float angleDegrees)
{
    const float a = juce::degreesToRadians(angleDegrees);
    return { (int)((float)centre.x + std::cos(a) * rx), (int)((float)centre.y - std::sin(a) * ry) };
}
} // namespace

// The frame number is the index into sectionFrames, and the algorithm is the raw parameter value,
// counted from 0. Values without a case of their own take the default caption; an unknown frame
// gives an empty text, for which no caption is drawn.
juce::String TarquellEditor::sectionCaption(int frame, int algorithm)
{
    const auto arrow = juce::String::fromUTF8("\xe2\x86\x92"); // U+2192
    const auto cross = juce::String::fromUTF8("\xc3\x97");     // U+00D7
    const juce::String mod1 = "Mod 1 ", mod2 = "Mod 2 ";
    switch (frame)
    {
        case 0:
            switch (algorithm)
            {
                case 1:
                    return mod1 + arrow + " Car";
                case 2:
                    return mod1 + arrow + " 2 + Car";
                case 3:
                    return mod1 + cross + " 2";
                case 5:
                    return "Osc 1";
                default:
                    // Reached by algorithms 0 and 4, among others.
                    return mod1 + arrow + " 2";
            }
        case 1:
            switch (algorithm)
            {
                case 4:
                    return mod2 + arrow + " Mod 2 + Car";
                case 5:
                    return "Osc 2";
                default:
                    return mod2 + arrow + " Car";
            }
        case 2:
            return algorithm == 5 ? "Osc 3" : "Carrier";
        case 3:
            return "Macros";
        case 4:
            return "LFO";
        case 5:
            return "Filter";
        case 6:
            return "Pitch Env";
        case 7:
            return "Effects";
        case 8:
            return "Vol Shaper";
        case 9:
            return "Global";
        default:
            return {};
    }
}

void TarquellEditor::resized()
{
    // Covers the whole window, top bar included, unlike the preset and save overlays, which get
    // only the content area. The false keeps a resize from taking the keyboard focus.
    if (updateOverlay.isVisible())
    {
        updateOverlay.setBounds(getLocalBounds());
        updateOverlay.toFront(false);
    }

    auto area = getLocalBounds().reduced(4);
    layoutTopBar(area.removeFromTop(barHeight));
    area.removeFromTop(4);
    // Must be set before the page layouts and overlays below, which all take their bounds from it.
    contentArea = area;

    if (advancedPage)
        layoutAdvancedPage();
    else
        layoutHomePage();

    if (presetOverlayOpen)
        presetOverlay.setBounds(contentArea);
    if (saveOverlayOpen)
        saveOverlay.setBounds(contentArea);
}

void TarquellEditor::layoutTopBar(juce::Rectangle<int> bar)
{
    // Each call cuts its piece off the bar, so the order of the lines is the order on screen. The
    // left group uses 204 pixels and the right group 110; the preset browser gets whatever
    // remains.
    algorithmDownButton.setBounds(bar.removeFromLeft(24));
    algorithmLabel.setBounds(bar.removeFromLeft(58));
    algorithmUpButton.setBounds(bar.removeFromLeft(24));
    bar.removeFromLeft(4);
    octaveDownButton.setBounds(bar.removeFromLeft(24));
    octaveLabel.setBounds(bar.removeFromLeft(42));
    octaveUpButton.setBounds(bar.removeFromLeft(24));
    bar.removeFromLeft(4);

    menuButton.setBounds(bar.removeFromRight(40));
    bar.removeFromRight(4);
    pageButton.setBounds(bar.removeFromRight(62));
    bar.removeFromRight(4);

    // The banner sits in a slot the preset bar leaves free at its right end.
    const bool banner = bannerLabel.isVisible();
    // The order matters: the browser needs its reserved width and its bounds before
    // getReservedBounds can give the banner its place. The timer calls resized() when the banner
    // appears or goes, which brings it through here again.
    presetBrowser.setReservedWidth(banner ? bannerWidth : 0);
    presetBrowser.setBounds(bar);
    if (banner)
        bannerLabel.setBounds(presetBrowser.getReservedBounds());
}

void TarquellEditor::layoutAdvancedPage()
{
    // Empty bounds take the view off this page; layoutHomePage gives it a size again.
    visualizer.setBounds({});

    constexpr int gap = 6;
    const int height = juce::jmax(0, contentArea.getHeight() - 3);
    // A content width of 912 gives columns of 300 at offsets 0, 306 and 612. The division may
    // leave up to two pixels unused at the right.
    const int columnWidth = juce::jmax(0, contentArea.getWidth() - 2 * gap) / 3;
    auto column = [&](int index)
    {
        return juce::Rectangle<int>(contentArea.getX() + index * (columnWidth + gap), contentArea.getY(),
                                    columnWidth, height);
    };
    // Cuts a frame and the gap under it from the top of a column. A negative amount counts as 0,
    // and removeFromTop hands out no more than is left, so a window that is too low gives empty
    // frames instead of inverted ones.
    auto take = [](juce::Rectangle<int>& from, int amount)
    {
        auto taken = from.removeFromTop(juce::jmax(0, amount));
        from.removeFromTop(gap);
        return taken;
    };

    auto operators = column(0);
    // 248 is 236 for the third frame plus two gaps of 6. At height 640 the first two frames get
    // (640 - 248) / 2 = 196 each and the third keeps 236; an odd height gives it one pixel more.
    const int operatorHeight = juce::jmax(0, height - 248) / 2;
    sectionFrames[0] = take(operators, operatorHeight);
    sectionFrames[1] = take(operators, operatorHeight);
    sectionFrames[2] = operators;

    auto middle = column(1);
    // Only the second frame stretches. 404 is the fixed 70 + 80 + 70, four gaps of 6 and the 160
    // left for the last frame; at height 640 the second gets 236. A changed fixed height must be
    // carried into 404, or the last frame changes size.
    sectionFrames[3] = take(middle, 70);
    sectionFrames[4] = take(middle, height - 404);
    const auto logoSlot = take(middle, 80);
    sectionFrames[5] = take(middle, 70);
    sectionFrames[6] = middle;

    auto right = column(2);
    // Same scheme: 242 is 155, two gaps of 6 and 75 for the last frame. At height 640 the frames
    // are 398, 155 and 75 high.
    sectionFrames[7] = take(right, height - 242);
    sectionFrames[8] = take(right, 155);
    sectionFrames[9] = right;

    // Panels and frames share one index order. Each panel starts below the caption strip, since
    // the editor itself paints the caption and padlock there and takes the clicks on them.
    const auto panels = sectionPanels();
    for (int i = 0; i < numSections; ++i)
    {
        const auto& frame = sectionFrames[(size_t)i];
        panels[(size_t)i]->setBounds(frame.getX() + 4, frame.getY() + headerHeight,
                                     juce::jmax(0, frame.getWidth() - 8),
                                     juce::jmax(0, frame.getHeight() - headerHeight));
    }
    advancedLogo.setBounds(logoSlot.reduced(8, 4));
}

void TarquellEditor::layoutHomePage()
{
    const int width = contentArea.getWidth(), height = contentArea.getHeight();
    const auto view =
        contentArea.withSizeKeepingCentre((int)((float)width * 0.62f), (int)((float)height * 0.66f))
            .translated(0, -50);
    visualizer.setBounds(view);

    const juce::Point<int> centre{ view.getX() + view.getWidth() / 2, view.getY() + view.getHeight() / 2 };
    // The knobs' ellipse lies outside the view by a fixed distance, not a share of it: a view of
    // 620 by 396 gives radii of 394.1 and 250.2.
    const float rx = (float)(view.getWidth() / 2) + 84.1f;
    const float ry = (float)(view.getHeight() / 2) + 52.2f;

    for (size_t i = 0; i < homeKnobs.size(); ++i)
    {
        // Knob, label and table row belong together by index, so reordering one means reordering
        // all three.
        const auto c = onEllipse(centre, rx, ry, homeKnobTable[i].angleDegrees);
        homeKnobs[i].setBounds(c.x - 29, c.y - 29, 58, 58);
        homeKnobLabels[i].setBounds(c.x - 35, c.y + 29, 70, 14);
    }

    for (size_t i = 0; i < effectToggles.size(); ++i)
    {
        // This point is the centre of the mix knob. The switch ends 8 pixels above the knob's top
        // edge, and the label starts right at its bottom edge.
        const auto c = onEllipse(centre, rx + 28.0f, ry + 22.0f, effectSwitchTable[i].angleDegrees);
        // The effect's name shows under its mix knob, not beside the switch.
        effectToggles[i].setButtonText({});
        effectToggles[i].setBounds(c.x - 8, c.y - 44, 16, 14);
        effectMixKnobs[i].setBounds(c.x - 22, c.y - 22, 44, 44);
        effectLabels[i].setBounds(c.x - 30, c.y + 22, 60, 14);
    }

    // Tied to the lower right corner, with 40 pixels free at the right and 20 below.
    homeLogo.setBounds(contentArea.getRight() - 180, contentArea.getBottom() - 70, 140, 50);
}

void TarquellEditor::paint(juce::Graphics& g)
{
    // The view keeps rendering only while the window paints.
    visualizer.lastEditorPaintMs = juce::Time::getMillisecondCounter();
    g.fillAll(themeColour(0));
    if (!advancedPage || presetOverlayOpen)
        return;

    // Most paints cover a small part of the page (a knob, a playhead, the
    // timer's single pixel): a panel or padlock away from it is not drawn,
    // as its paths and shadows cost the same clipped or not.
    const int algorithm = readIntParameter(processor, tq::paramIds::fmAlgo);
    // The clip tests must allow for the shadows: a repaint just beside a frame still has to redraw
    // the shadow falling there, or it would be left with a hole.
    const int reach = juce::jmax(shadowReach(shadowStyles[0]), shadowReach(shadowStyles[1]));
    for (int i = 0; i < numSections; ++i)
        if (g.clipRegionIntersects(sectionFrames[(size_t)i].expanded(reach)))
            paintSectionPanel(g, i, sectionCaption(i, algorithm));
    // A second loop, after all panels, so that the shadow of a neighbouring frame cannot fall over
    // a padlock already drawn.
    for (int i = 0; i < numSections; ++i)
        if (g.clipRegionIntersects(padlockBox(i).getSmallestIntegerContainer().expanded(2)))
            paintPadlock(g, i);
}

// Paints from back to front: shadows, fill, caption strip, text. The corner radius is 8, so the
// test rectangle is 4 in from each side; its corner is about 5.7 from the centre of the rounding
// and thus well inside the fill.
void TarquellEditor::paintSectionPanel(juce::Graphics& g, int index, const juce::String& caption)
{
    const auto frame = sectionFrames[(size_t)index].toFloat();
    juce::Path outline;
    outline.addRoundedRectangle(frame, panelCorner);
    // The shadows fall outside the outline, and the fill covers what falls
    // inside: a paint within the panel (a knob's needle, a playhead) skips
    // them. Half the corner in from the edges is clear of the rounding.
    if (!frame.reduced(panelCorner / 2.0f).contains(g.getClipBounds().toFloat()))
    {
        ShadowCache::drawForPath(g, shadowStyles[0], outline);
        ShadowCache::drawForPath(g, shadowStyles[1], outline);
    }
    g.setColour(themeColour(0));
    g.fillPath(outline);

    // A frame lower than the strip gets a strip of its own height, so nothing sticks out below.
    // Paints that miss the strip stop here, without building its path or laying out text.
    const auto header = frame.withHeight(juce::jmin(frame.getHeight(), (float)headerHeight));
    if (!g.clipRegionIntersects(header.getSmallestIntegerContainer()))
        return;
    juce::Path strip;
    // Only the two top corners are rounded; the lower edge runs straight across the panel.
    strip.addRoundedRectangle(header.getX(), header.getY(), header.getWidth(), header.getHeight(),
                              panelCorner, panelCorner, true, true, false, false);
    g.setColour(themeColour(8));
    g.fillPath(strip);

    if (caption.isNotEmpty())
    {
        g.setColour(themeColour(4));
        g.setFont(monoFont(10.0f));
        g.drawText(caption, header, juce::Justification::centred, true);
    }
}

// Shared by the clip test in paint and by paintPadlock, so what is tested is what is drawn.
// padlockAt works out its own, larger area from the frame and must be changed along with this.
juce::Rectangle<float> TarquellEditor::padlockBox(int index) const
{
    const auto& frame = sectionFrames[(size_t)index];
    return { (float)(frame.getRight() - 16), (float)(frame.getY() + 3), 10.0f, 10.0f };
}

void TarquellEditor::paintPadlock(juce::Graphics& g, int index)
{
    // Bit i of the mask belongs to section i: index 3 tests the value 8.
    const bool locked = (lockMask & (1 << index)) != 0;
    g.setColour(locked ? themeColour(5) : themeColour(4).withAlpha(0.3f));

    const auto box = padlockBox(index);
    g.fillRoundedRectangle(box.getX(), box.getY() + 4.5f, 10.0f, 5.5f, 1.5f);

    // The shackle: a closed bow when locked, open on the right when not.
    const float end = locked ? juce::MathConstants<float>::halfPi : 0.157f;
    juce::Path shackle;
    shackle.addCentredArc(box.getX() + 5.0f, box.getY() + 4.0f, 3.2f, 3.2f, 0.0f,
                          -juce::MathConstants<float>::halfPi, end, true);
    g.strokePath(shackle,
                 juce::PathStrokeType(1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The clickable square is 18 by 18, four pixels more than the drawn 10 by 10 box on every side.
// Right and bottom limits are exclusive. Returns the section's index, or -1 when the position is
// on no padlock.
int TarquellEditor::padlockAt(juce::Point<float> position) const
{
    for (int i = 0; i < numSections; ++i)
    {
        const auto& frame = sectionFrames[(size_t)i];
        const auto right = (float)frame.getRight(), top = (float)frame.getY();
        if (position.x >= right - 20.0f && position.x < right - 2.0f && position.y >= top - 1.0f &&
            position.y < top + 17.0f)
            return i;
    }
    return -1;
}

void TarquellEditor::mouseDown(const juce::MouseEvent& e)
{
    // The padlocks are not painted on the home page or under the preset overlay, so they must not
    // react there either; an open save overlay blocks them too.
    if (advancedPage && !presetOverlayOpen && !saveOverlayOpen && e.mods.isLeftButtonDown())
    {
        const int hit = padlockAt(e.position);
        if (hit >= 0)
        {
            // Takes effect at the next Randomize or Mutate; never saved.
            lockMask ^= 1 << hit;
            // The mask is a plain value that repaints nothing by itself. The strip holds the whole
            // padlock, so the panel below is left alone.
            const auto& frame = sectionFrames[(size_t)hit];
            repaint(frame.getX(), frame.getY(), frame.getWidth(), headerHeight);
            return;
        }
    }
    juce::Component::mouseDown(e);
}
