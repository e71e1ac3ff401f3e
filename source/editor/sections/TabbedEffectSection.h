#pragma once

#include "editor/sections/DelaySection.h"
#include "editor/sections/LiquidSection.h"
#include "editor/sections/ReverbSection.h"
#include "editor/sections/RubberSection.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The panel of the four master effects on the advanced page: either one
// effect at a time behind four tab buttons (mode 0, the state between
// construction and the editor's first page switch), or all four stacked,
// each under a small caption (mode 1). Message thread only.
class TabbedEffectSection : public juce::Component
{
public:
    static constexpr int numPanels = 4;
    static constexpr int tabHeight = 20;
    static constexpr int captionHeight = 12;

    explicit TabbedEffectSection(juce::AudioProcessorValueTreeState& apvts);
    ~TabbedEffectSection() override;

    // 0 shows one effect behind tabs, 1 all four stacked.
    void setShowAll(int mode);

    // The effect shown in tab mode, 0..3 (Delay, Reverb, Liquid, Rubber).
    void selectTab(int tab);

    void resized() override;
    void paint(juce::Graphics& g) override;

    int getMode() const { return mode; }
    int getSelectedTab() const { return selectedTab; }
    juce::TextButton& tabButton(int i) { return tabButtons[(size_t)i]; }
    EffectPanel& panel(int i);
    DelaySection& delayPanel() { return delay; }
    juce::Rectangle<int> captionArea(int i) const { return captionAreas[(size_t)i]; }

    static const char* panelName(int i);

private:
    int mode = 0;
    int selectedTab = 0;
    std::array<juce::TextButton, numPanels> tabButtons;
    DelaySection delay;
    ReverbSection reverb;
    LiquidSection liquid;
    RubberSection rubber;
    std::array<juce::Rectangle<int>, numPanels> captionAreas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TabbedEffectSection)
};
