/*
 * Hosts four effect panels and arranges them by two pieces of state, mode and selectedTab.
 * selectTab recolours the buttons and shows the chosen panel; setShowAll switches the mode,
 * corrects what is visible and then lays out and repaints. In stacked mode resized also stores the
 * caption areas that paint draws into, so layout has to come before painting. Buttons, names,
 * panels and caption areas share one index, so panelName and panel must keep the same order.
 */
#include "editor/sections/TabbedEffectSection.h"

#include "editor/EditorFonts.h"
#include "editor/ThemePalette.h"

TabbedEffectSection::TabbedEffectSection(juce::AudioProcessorValueTreeState& apvts)
    : delay(apvts)
    , reverb(apvts)
    , liquid(apvts)
    , rubber(apvts)
{
    for (int i = 0; i < numPanels; ++i)
    {
        auto& button = tabButtons[(size_t)i];
        button.setButtonText(panelName(i));
        // The highlight comes from the colours set in selectTab, so a click must not toggle the
        // button as well.
        button.setClickingTogglesState(false);
        button.setPaintingIsUnclipped(true);
        button.onClick = [this, i] { selectTab(i); };
        addAndMakeVisible(button);
        addAndMakeVisible(panel(i));
    }
    selectTab(0);
}

TabbedEffectSection::~TabbedEffectSection()
{
    // The handlers capture this, so they are dropped before the members go.
    for (auto& button : tabButtons)
        button.onClick = nullptr;
}

const char* TabbedEffectSection::panelName(int i)
{
    static const char* const names[numPanels] = { "Delay", "Reverb", "Liquid", "Rubber" };
    return names[juce::jlimit(0, numPanels - 1, i)];
}

EffectPanel& TabbedEffectSection::panel(int i)
{
    switch (juce::jlimit(0, numPanels - 1, i))
    {
        case 0:
            return delay;
        case 1:
            return reverb;
        case 2:
            return liquid;
        default:
            return rubber;
    }
}

void TabbedEffectSection::selectTab(int tab)
{
    // An index out of range goes to the nearest tab: -1 selects 0 and 7 selects 3.
    selectedTab = juce::jlimit(0, numPanels - 1, tab);
    for (int i = 0; i < numPanels; ++i)
    {
        const bool selected = i == selectedTab;
        tabButtons[(size_t)i].setColour(juce::TextButton::buttonColourId,
                                        selected ? themeColour(5).withAlpha(0.6f) : themeColour(1));
        panel(i).setVisible(selected);
    }
}

void TabbedEffectSection::setShowAll(int newMode)
{
    // The mode starts at 0 and the constructor has already selected a tab, so a first call with 0
    // has nothing to do.
    if (newMode == mode)
        return;
    mode = newMode;

    for (auto& button : tabButtons)
        button.setVisible(mode == 0);
    if (mode == 1)
    {
        for (int i = 0; i < numPanels; ++i)
            panel(i).setVisible(true);
    }
    else
    {
        // Leaving the stacked view brings back the tab that was selected before.
        selectTab(selectedTab);
    }
    // The component's own bounds have not changed, so no layout would follow by itself.
    resized();
    repaint();
}

void TabbedEffectSection::resized()
{
    auto area = getLocalBounds();
    if (mode == 1)
    {
        // The 3 pixels are the gaps between four rows: a height of 403 gives rows of 100 starting
        // at 0, 101, 202 and 303. A remainder stays unused at the bottom.
        const int each = (getHeight() - 3) / numPanels;
        for (int i = 0; i < numPanels; ++i)
        {
            if (i > 0)
                area.removeFromTop(1);
            captionAreas[(size_t)i] = area.removeFromTop(each);
            panel(i).setBounds(captionAreas[(size_t)i].withTrimmedTop(captionHeight));
        }
        return;
    }

    auto tabs = area.removeFromTop(tabHeight);
    const int tabWidth = getWidth() / numPanels;
    for (auto& button : tabButtons)
        button.setBounds(tabs.removeFromLeft(tabWidth));
    // Hidden panels are placed too, so changing tabs needs no new layout.
    for (int i = 0; i < numPanels; ++i)
        panel(i).setBounds(area);
}

void TabbedEffectSection::paint(juce::Graphics& g)
{
    if (mode != 1)
        return;

    const auto font = monoFont(9.0f);
    for (int i = 0; i < numPanels; ++i)
    {
        const auto& caption = captionAreas[(size_t)i];
        g.setColour(themeColour(4));
        g.setFont(font);
        g.drawText(panelName(i), caption.withHeight(juce::jmin(captionHeight, caption.getHeight())),
                   juce::Justification::centred, true);
        if (i > 0)
        {
            // The line falls in the one-pixel gap that resized leaves above each row but the
            // first.
            g.setColour(themeColour(10).withAlpha(0.25f));
            g.drawHorizontalLine(caption.getY() - 1, (float)(caption.getX() + 6),
                                 (float)(caption.getRight() - 6));
        }
    }
}
