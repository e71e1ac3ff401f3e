#pragma once

#include "editor/curves/LFOWaveDisplay.h"
#include "editor/widgets/ControlAttachments.h"
#include "engine/CurvePoint.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TarquellProcessor;
struct ModSliderContext;

// The panel of the three global LFOs on the advanced page, one shown at a
// time behind a row of tabs: wave, rate (free or a tempo division), retrigger,
// the drawable curve and the eight modulation slots. Slots are filled by
// learn mode ("+", then a click on a knob) or by dragging a tab onto a knob,
// and listed and removed through the "-" menu. Every curve edit becomes one
// undo step on the processor's undo manager.
//
// A wave change gives its LFO the wave's default curve. The processor marks
// wave changes on whichever thread makes them; this panel takes the marks on
// the message thread and replaces the curves in the undo step of the wave
// change, so that undoing it brings a drawn curve back. Message thread only.
class LFOSection : public juce::Component, public SharedTimer
{
public:
    LFOSection(juce::AudioProcessorValueTreeState& apvts, TarquellProcessor& processor);
    ~LFOSection() override;

    // Shows LFO tab + 1 (clamped to 0..2); ends learn mode.
    void selectTab(int tab);
    int getCurrentTab() const { return currentTab; }

    int getSyncIndex();
    void setSyncIndex(int index);
    void refreshRateMode();
    void refreshAssignments();
    void layoutSlotRow();

    // The assignment menu, dropping from anchor (null means "+").
    void showAssignmentsMenu(juce::Component* anchor);

    // Learn mode: the "+" click starts it on the first free slot of the shown
    // LFO, a click on a knob assigns that knob's destination through
    // assignPickedDestination. It ends on what the user does: "+" again, a
    // press anywhere else in the editor, Escape, a tab switch, a new state, or
    // the editor closing. The host keeps the keyboard otherwise, so the panel
    // holds it only while learning, for the Escape, and hands it back to
    // whatever had it when learning ends; losing it ends nothing.
    void startLearn();
    void cancelLearn();
    void assignPickedDestination(int lfo, int slot, int destination);
    int getLearnSlot() const { return learnSlot; }

    // Records one curve change of LFO lfo (0..2) as an undo step; nothing
    // when the curves agree.
    void performCurveEdit(int lfo, std::vector<tq::CurvePoint> before, std::vector<tq::CurvePoint> after);

    // Resets the shown LFO's curve to the flat line at 0.5, as one undo step.
    void resetCurve();

    // Replaces the curve of every LFO whose wave changed since the last call
    // with the wave's default, each in the undo step that holds the change.
    // The editor calls it before it starts a new undo step.
    void applyWaveChanges();

    // The turned arrow of the reset button.
    class RefreshButton : public juce::Component
    {
    public:
        std::function<void()> onClick;
        void mouseUp(const juce::MouseEvent& e) override;
        void paint(juce::Graphics& g) override;
    };

    juce::TextButton& tabButton(int i) { return tabButtons[(size_t)juce::jlimit(0, 2, i)]; }
    juce::ComboBox& waveSelector() { return waveBox; }
    LFOWaveDisplay& display() { return waveDisplay; }
    juce::TextButton& learnButton() { return addButton; }
    juce::TextButton& assignmentsButton() { return listButton; }
    juce::Label& slotCount() { return countLabel; }
    juce::Label& learnHint() { return hintLabel; }
    juce::ToggleButton& syncSwitch() { return syncToggle; }
    juce::Slider& rateKnob() { return rateSlider; }
    juce::Slider& divisionKnob() { return divisionSlider; }
    juce::Label& rateText() { return rateLabel; }
    juce::Label& divisionText() { return divisionLabel; }
    RefreshButton& curveResetButton() { return resetButton; }
    juce::TextButton& pencilButton() { return drawButton; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void timerCallback() override;

private:
    juce::String prefix() const; // "LFO<n>_" of the shown LFO
    float raw(const juce::String& parameterId) const;
    void syncToggled();
    void divisionChanged();
    void refreshDisplay();
    void refreshColours();
    void releasePickContext();
    void endLearn();
    void takeKeyboardForLearning();
    void returnKeyboard();

    // Hears, while learning, the presses and keys of the window that holds
    // the knobs: the knob's own press assigns first, so any press that still
    // finds learn mode on missed every knob.
    class LearnWatch : public juce::MouseListener, public juce::KeyListener
    {
    public:
        explicit LearnWatch(LFOSection& s)
            : section(s)
        {
        }
        ~LearnWatch() override { stop(); }

        void start(juce::Component* window);
        void stop();
        void mouseDown(const juce::MouseEvent& e) override;
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

    private:
        LFOSection& section;
        juce::Component::SafePointer<juce::Component> watched;
    };

    int learnSlot = -1;
    int lastStateGeneration = 0;
    juce::AudioProcessorValueTreeState& apvts;
    TarquellProcessor& processor;
    ModSliderContext* context = nullptr;
    int currentTab = 0;
    std::array<juce::TextButton, 3> tabButtons;
    juce::ComboBox waveBox;
    juce::Slider rateSlider;
    juce::Label rateLabel;
    juce::ToggleButton syncToggle{ "Sync" };
    juce::Slider divisionSlider;
    juce::Label divisionLabel;
    int rememberedDivision = 3; // "2 bar"
    LFOWaveDisplay waveDisplay;
    RefreshButton resetButton;
    juce::TextButton drawButton;
    juce::TextButton addButton, listButton;
    juce::Label countLabel, hintLabel;
    juce::Rectangle<int> slotRowArea;
    juce::ToggleButton retrigToggle{ "Rtrg" };
    std::unique_ptr<ComboAttachment> waveAttachment;
    std::unique_ptr<SliderAttachment> rateAttachment;
    std::unique_ptr<ButtonAttachment> retrigAttachment;
    juce::StringArray divisionNames{ "8 bar", "4 bar", "2 bar", "1 bar", "1/2",  "1/4",
                                     "1/8",   "1/16",  "1/32",  "1/4T",  "1/8T", "1/16T" };

    // What the timer last gave the display, so that it repaints on a change only.
    float shownTableSum = -1.0f;

    LearnWatch learnWatch{ *this };
    juce::Component::SafePointer<juce::Component> focusBeforeLearning;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LFOSection)
};
