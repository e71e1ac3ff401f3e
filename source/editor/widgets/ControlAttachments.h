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

class SliderAttachment final : private juce::Slider::Listener
{
public:
    SliderAttachment(juce::RangedAudioParameter& parameter, juce::Slider& slider,
                     juce::UndoManager* undoManager = nullptr);
    ~SliderAttachment() override;

private:
    void show(float value);
    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override { link.beginGesture(); }
    void sliderDragEnded(juce::Slider*) override { link.endGesture(); }

    juce::Slider& slider;
    ParameterLink link;
    bool showing = false;

    JUCE_DECLARE_NON_COPYABLE(SliderAttachment)
};

// On when the parameter is at or above half its range.
class ButtonAttachment final : private juce::Button::Listener
{
public:
    ButtonAttachment(juce::RangedAudioParameter& parameter, juce::Button& button,
                     juce::UndoManager* undoManager = nullptr);
    ~ButtonAttachment() override;

private:
    void show(float value);
    void buttonClicked(juce::Button*) override;

    juce::Button& button;
    ParameterLink link;
    bool showing = false;

    JUCE_DECLARE_NON_COPYABLE(ButtonAttachment)
};

// The items, in order, spread evenly over the parameter's normalised range.
class ComboAttachment final : private juce::ComboBox::Listener
{
public:
    ComboAttachment(juce::RangedAudioParameter& parameter, juce::ComboBox& combo,
                    juce::UndoManager* undoManager = nullptr);
    ~ComboAttachment() override;

private:
    void show(float value);
    void comboBoxChanged(juce::ComboBox*) override;

    juce::ComboBox& combo;
    ParameterLink link;
    bool showing = false;

    JUCE_DECLARE_NON_COPYABLE(ComboAttachment)
};

// The parameter tree's parameter by identifier, attached with the tree's undo
// manager; null when there is no such parameter.
std::unique_ptr<SliderAttachment> attachSlider(juce::AudioProcessorValueTreeState& apvts,
                                               const juce::String& parameterId, juce::Slider& slider);
std::unique_ptr<ButtonAttachment> attachButton(juce::AudioProcessorValueTreeState& apvts,
                                               const juce::String& parameterId, juce::Button& button);
std::unique_ptr<ComboAttachment> attachCombo(juce::AudioProcessorValueTreeState& apvts,
                                             const juce::String& parameterId, juce::ComboBox& combo);
