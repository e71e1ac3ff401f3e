#pragma once

#include <juce_core/juce_core.h>

namespace tq::test
{

// Makes sure no test writes into the real per-user folder: unless the
// environment already names a data root, one is made in the temp folder.
void redirectDataRootAwayFromHome();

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
