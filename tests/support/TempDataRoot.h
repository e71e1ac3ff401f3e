#pragma once

#include <juce_core/juce_core.h>

namespace tq::test
{

// Makes sure no test writes into the real per-user folder, and that test
// processes running side by side never share a log or a preset folder: the
// process gets a data root of its own, below the one the environment names or
// else in the temp folder. Returns that root.
juce::File redirectDataRootAwayFromHome();

// A fresh, empty data root for one test, removed again when it goes.
class ScopedTempDataRoot
{
public:
    ScopedTempDataRoot();
    ~ScopedTempDataRoot();

    const juce::File& root() const { return folder; }

private:
    juce::File previous;
    juce::File folder;
};

} // namespace tq::test
