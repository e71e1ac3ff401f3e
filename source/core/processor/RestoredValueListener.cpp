#include "core/processor/RestoredValueListener.h"

#include "core/base/StateIdentifiers.h"

TarquellProcessor::RestoredValueListener::RestoredValueListener(TarquellProcessor& p)
    : owner(&p)
{
    owner->apvts.state.addListener(this);
}

TarquellProcessor::RestoredValueListener::~RestoredValueListener()
{
    owner->apvts.state.removeListener(this);
}

void TarquellProcessor::RestoredValueListener::valueTreePropertyChanged(juce::ValueTree& tree,
                                                                        const juce::Identifier& property)
{
    // Undo and redo run on the message thread; other threads flush into the
    // tree too (a host saving its project), and are left alone before
    // anything else is looked at. The undo manager may be asked only there.
    if (juce::Thread::getCurrentThreadId() != owner->messageThread.load() || settling ||
        !owner->undoManager.isPerformingUndoRedo())
        return;
    if (property != tq::stateIds::value || tree.getParent() != owner->apvts.state)
        return;

    const auto parameterID = tree[tq::stateIds::id].toString();
    auto* parameter = owner->apvts.getParameter(parameterID);
    if (parameter == nullptr || !tree.hasProperty(tq::stateIds::value))
        return;

    // The same write the parameter tree makes for a restored value, and only
    // where it makes one: whichever of the two listeners runs first, the
    // other's write changes nothing.
    auto& current = *owner->apvts.getRawParameterValue(parameterID);
    const float restored = tree[tq::stateIds::value];
    if (current.load() != restored)
        parameter->setValueNotifyingHost(parameter->convertTo0to1(restored));

    const float settled = current.load();
    if (settled != restored)
    {
        const juce::ScopedValueSetter<bool> passBy(settling, true);
        tree.setProperty(tq::stateIds::value, settled, nullptr);
    }
}
