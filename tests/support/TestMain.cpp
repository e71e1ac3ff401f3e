#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "core/base/PluginLog.h"
#include "support/TempDataRoot.h"

namespace
{
// JUCE's message manager and singletons must exist once for the whole process.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const auto dataRoot = tq::test::redirectDataRootAwayFromHome();
    // The process-wide log opens its file once; open it now, in the suite's
    // own root, so a test's short-lived data root never takes it along.
    tq::PluginLog::instance();
    ::testing::AddGlobalTestEnvironment(new JuceEnvironment());
    const int result = RUN_ALL_TESTS();
    // A failed run keeps its root, log included, to be looked at.
    if (result == 0)
        dataRoot.deleteRecursively();
    return result;
}
