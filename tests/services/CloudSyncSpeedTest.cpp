// A sync of 2000 presets both ways against the local fake service: every
// preset arrives. How long it takes is the sync benchmark's to measure
// (bench/CloudSyncBench.cpp); a test asserts no time, which would only
// measure the machine (and a sanitizer build).

#include "services/CloudTestRig.h"

using namespace tq::test;

namespace
{
constexpr int numPresets = 2000;
} // namespace

class CloudSyncSpeed : public CloudTestRig
{
};

TEST_F(CloudSyncSpeed, TwoThousandPresetsGoUpAndComeDownInOneSyncEach)
{
    ASSERT_TRUE(writePresetCopies(processor, numPresets).isNotEmpty());

    auto settings = service.settings();
    settings.connectionTimeoutMs = 10000;
    auto manager = makeManager(settings);

    const auto up = timedSync(*manager);
    ASSERT_TRUE(settle(*manager));
    ASSERT_TRUE(up.finished);
    ASSERT_TRUE(up.merged);
    ASSERT_EQ(service.storedPresets().size(), numPresets);

    // The same presets back into the empty preset folder of a new data root,
    // as on a second machine: 2000 downloads.
    ScopedTempDataRoot secondMachine;
    const auto down = timedSync(*manager);
    ASSERT_TRUE(settle(*manager));
    ASSERT_TRUE(down.finished);
    ASSERT_TRUE(down.merged);
    EXPECT_EQ(presetFolder().findChildFiles(juce::File::findFiles, false, "*.prst").size(), numPresets);
}
