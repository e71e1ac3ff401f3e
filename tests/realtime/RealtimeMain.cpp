#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/TempDataRoot.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const auto dataRoot = tq::test::redirectDataRootAwayFromHome();
    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceRuntime;
        result = RUN_ALL_TESTS();
    }
    // A failed run keeps its root, log included, to be looked at.
    if (result == 0)
        dataRoot.deleteRecursively();
    return result;
}
