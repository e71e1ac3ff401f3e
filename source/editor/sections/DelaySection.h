#pragma once

#include "editor/sections/EffectPanel.h"
#include "editor/widgets/ControlAttachments.h"

// The delay's panel: on and ping-pong switches, time, feedback, damping,
// spread and mix. The delay runs on a free time or on a tempo division:
// while DLY_SYNC is 0 the time knob shows, otherwise a division knob in the
// same place, and either knob's menu switches between "Time mode" and "Sync
// mode". The free time and the division are kept side by side; neither knob
// writes the other's parameter.
class DelaySection : public EffectPanel
{
public:
    static constexpr int timeModeItemId = ModSlider::firstExtraItemId;
    static constexpr int syncModeItemId = ModSlider::firstExtraItemId + 1;

    explicit DelaySection(juce::AudioProcessorValueTreeState& apvts);
    ~DelaySection() override;

    void timerCallback() override;

    // Shows the time or the division knob as DLY_SYNC says.
    void refreshSyncMode();

    juce::ToggleButton& pingPongSwitch() { return pingButton; }
    ModSlider& timeKnob() { return knob(0); }
    ModSlider& divisionKnob() { return division; }
    juce::Label& timeLabel() { return captionLabel(0); }
    int getRememberedDivision() const { return rememberedDivision; }

protected:
    juce::String labelText(int column) override;
    void placeSwitches(int x, int width, int rowTop) override;

private:
    void resized() override;
    int syncValue() const;
    void buildModeItems(juce::PopupMenu& menu, int firstId);
    void modeChosen(int id);
    void divisionChanged();

    juce::ToggleButton pingButton;
    ModSlider division;
    std::unique_ptr<ButtonAttachment> pingAttachment;
    int rememberedDivision = 1; // what "Sync mode" restores

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DelaySection)
};
