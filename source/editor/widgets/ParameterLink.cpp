/*
 * Passes parameter changes to the show callback and control edits back to the parameter. Changes
 * made off the message thread overwrite one stored value, so several between two ticks are shown
 * once, as the latest.
 */
#include "editor/widgets/ParameterLink.h"

namespace
{
// How soon automation shows: every other frame at 60 frames a second.
constexpr int showRateHz = 30;
} // namespace

ParameterLink::ParameterLink(juce::RangedAudioParameter& p, std::function<void(float)> showValue,
                             juce::UndoManager* undo)
    : parameter(p)
    , undoManager(undo)
    , show(std::move(showValue))
{
    // Nothing is shown yet; showCurrentValue or the first change does that.
    parameter.addListener(this);
    startTimerHz(showRateHz);
}

ParameterLink::~ParameterLink()
{
    // The parameter calls its listeners under its own lock: once this
    // returns, no thread is inside parameterValueChanged any more.
    parameter.removeListener(this);
    stopTimer();
}

void ParameterLink::showCurrentValue()
{
    // Cleared before the read: a change landing in between sets the flag again for the next tick,
    // whereas clearing afterwards could lose it.
    pending.store(false);
    show(parameter.convertFrom0to1(parameter.getValue()));
}

void ParameterLink::beginGesture()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    parameter.beginChangeGesture();
}

void ParameterLink::endGesture()
{
    parameter.endChangeGesture();
}

void ParameterLink::setValueAsPartOfGesture(float value)
{
    const auto normalised = parameter.convertTo0to1(value);
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost(normalised);
}

void ParameterLink::setValueAsCompleteGesture(float value)
{
    // Compared before the gesture opens, so an unchanged value starts neither a gesture nor an
    // undo transaction.
    const auto normalised = parameter.convertTo0to1(value);
    if (parameter.getValue() == normalised)
        return;
    beginGesture();
    parameter.setValueNotifyingHost(normalised);
    endGesture();
}

void ParameterLink::parameterValueChanged(int, float normalised)
{
    if (std::this_thread::get_id() == messageThread)
    {
        // Newer than anything still pending.
        pending.store(false);
        show(parameter.convertFrom0to1(normalised));
        return;
    }
    pendingValue.store(normalised, std::memory_order_relaxed);
    // The release pairs with the acquire in timerCallback: a tick that sees the flag also sees
    // this value or a newer one.
    pending.store(true, std::memory_order_release);
}

void ParameterLink::timerCallback()
{
    if (pending.exchange(false, std::memory_order_acquire))
        show(parameter.convertFrom0to1(pendingValue.load(std::memory_order_relaxed)));
}
