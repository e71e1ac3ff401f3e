#pragma once

#include "core/processor/PluginProcessor.h"

// Keeps the state tree holding exactly what a parameter settles on when an
// undo or redo restores it.
//
// The undo history restores a parameter from the real value the tree
// recorded. On a skewed range the parameter may settle one float step beside
// that value, and JUCE's timed flush would then write the settled value back
// as a new undo step of its own, which drops the redo history: a step the
// user never made. The listener writes the settled value into the tree while
// the undo or redo runs, outside the history, so the flush finds nothing to
// write. Message thread only; other threads' tree changes pass untouched.
class TarquellProcessor::RestoredValueListener : public juce::ValueTree::Listener
{
public:
    explicit RestoredValueListener(TarquellProcessor& p);
    ~RestoredValueListener() override;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;

private:
    TarquellProcessor* owner;
    bool settling = false; // the write of a settled value passes by
};
