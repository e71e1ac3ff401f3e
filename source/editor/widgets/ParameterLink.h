#pragma once

#include "editor/widgets/SharedTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <thread>

// What every control attachment shares: the parameter's listener and the
// user's edits as the host expects them (gestures, normalised values).
//
// A host automates from its audio thread, where JUCE's own attachments ask
// the message manager under a mutex which thread they are on and post a
// message. Here the listener compares thread ids only: on the message thread
// it shows the value at once; anywhere else it stores the value and marks it
// pending, and the editor's shared clock shows it on its next tick. Showing a
// value never writes it back to the parameter.
//
// Created and destroyed on the message thread (the thread that creates it
// counts as the message thread), before and after its control.
class ParameterLink final : private juce::AudioProcessorParameter::Listener, private SharedTimer
{
public:
    // show puts a value, in the parameter's own units, on the control.
    // Edits made through an undo manager start a transaction with each gesture.
    ParameterLink(juce::RangedAudioParameter& parameter, std::function<void(float)> show,
                  juce::UndoManager* undoManager = nullptr);
    ~ParameterLink() override;

    // Shows the parameter's current value now.
    void showCurrentValue();

    void beginGesture();
    void endGesture();
    // Values in the parameter's own units; an unchanged value tells no one.
    void setValueAsPartOfGesture(float value);
    void setValueAsCompleteGesture(float value);

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

private:
    // Any thread: no lock, allocation or message here.
    void parameterValueChanged(int, float normalised) override;
    void parameterGestureChanged(int, bool) override {}

    void timerCallback() override;

    juce::RangedAudioParameter& parameter;
    juce::UndoManager* const undoManager;
    const std::function<void(float)> show;
    const std::thread::id messageThread = std::this_thread::get_id();
    std::atomic<float> pendingValue{ 0.0f }; // normalised
    std::atomic<bool> pending{ false };

    JUCE_DECLARE_NON_COPYABLE(ParameterLink)
};
