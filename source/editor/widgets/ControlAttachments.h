#pragma once

#include "editor/widgets/ParameterLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Bind a slider, button or combo box to a parameter as JUCE's parameter
// attachments do (the control shows the parameter, the user's edits reach the
// host inside gestures), through a ParameterLink, so that a host automating
// the parameter from its audio thread never locks, allocates or posts.
//
// Message thread only. An attachment goes before its control: hold it after
// the control, or reset it first.

// What the three share: the control, its link, and the flag that keeps a
// value being shown from going back to the parameter as an edit.
template <typename Control>
class ControlAttachment : protected Control::Listener
{
public:
    ~ControlAttachment() override { control.removeListener(this); }

protected:
    ControlAttachment(juce::RangedAudioParameter& parameter, Control& c, juce::UndoManager* undoManager)
        : control(c)
        , link(
              parameter, [this](float value) { showQuietly(value); }, undoManager)
    {
    }

    // Once the control is set up: shows the parameter and starts listening.
    void start()
    {
        link.showCurrentValue();
        control.addListener(this);
    }

    // Puts a value, in the parameter's own units, on the control.
    virtual void show(float value) = 0;

    bool isShowing() const noexcept { return showing; }

    Control& control;
    ParameterLink link;

private:
    void showQuietly(float value)
    {
        const juce::ScopedValueSetter<bool> quiet(showing, true);
        show(value);
    }

    bool showing = false;

    JUCE_DECLARE_NON_COPYABLE(ControlAttachment)
};

class SliderAttachment final : public ControlAttachment<juce::Slider>
{
public:
    SliderAttachment(juce::RangedAudioParameter& parameter, juce::Slider& slider,
                     juce::UndoManager* undoManager = nullptr);

private:
    void show(float value) override;
    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override { link.beginGesture(); }
    void sliderDragEnded(juce::Slider*) override { link.endGesture(); }
};

// On when the parameter is at or above half its range.
class ButtonAttachment final : public ControlAttachment<juce::Button>
{
public:
    ButtonAttachment(juce::RangedAudioParameter& parameter, juce::Button& button,
                     juce::UndoManager* undoManager = nullptr);

private:
    void show(float value) override;
    void buttonClicked(juce::Button*) override;
};

// The items, in order, spread evenly over the parameter's normalised range.
class ComboAttachment final : public ControlAttachment<juce::ComboBox>
{
public:
    ComboAttachment(juce::RangedAudioParameter& parameter, juce::ComboBox& combo,
                    juce::UndoManager* undoManager = nullptr);

private:
    void show(float value) override;
    void comboBoxChanged(juce::ComboBox*) override;
};

// The parameter tree's parameter by identifier, attached with the tree's undo
// manager; null when there is no such parameter.
std::unique_ptr<SliderAttachment> attachSlider(juce::AudioProcessorValueTreeState& apvts,
                                               const juce::String& parameterId, juce::Slider& slider);
std::unique_ptr<ButtonAttachment> attachButton(juce::AudioProcessorValueTreeState& apvts,
                                               const juce::String& parameterId, juce::Button& button);
std::unique_ptr<ComboAttachment> attachCombo(juce::AudioProcessorValueTreeState& apvts,
                                             const juce::String& parameterId, juce::ComboBox& combo);
