// A sync of 2000 presets against the local fake service: how long it takes
// and the longest the message thread is held meanwhile. Prints its figures.

#include "services/CloudTestRig.h"

#include <iostream>

using namespace tq::test;

namespace
{
constexpr int numPresets = 2000;

struct Figures
{
    double seconds = 0.0, longestStallMs = 0.0;
    bool merged = false;
};

struct Finished : tq::CloudPresetManager::Listener
{
    void cloudSyncFinished(bool m) override
    {
        merged = m;
        done = true;
    }
    bool done = false, merged = false;
};

// One sync, with every message-loop step timed.
Figures timedSync(tq::CloudPresetManager& manager)
{
    Finished finished;
    manager.addListener(&finished);
    Figures figures;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    manager.syncAsync();
    while (!finished.done && juce::Time::getMillisecondCounterHiRes() - start < 60000.0)
    {
        const auto before = juce::Time::getMillisecondCounterHiRes();
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
        figures.longestStallMs =
            juce::jmax(figures.longestStallMs, juce::Time::getMillisecondCounterHiRes() - before);
    }
    figures.seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    figures.merged = finished.merged;
    manager.removeListener(&finished);
    return figures;
}
} // namespace

class CloudSyncSpeed : public CloudTestRig
{
};

TEST_F(CloudSyncSpeed, TwoThousandPresetsSyncWithinFiveSecondsWithoutStallingTheMessageThread)
{
    // A real preset as the library saves it, copied under new names and uuids.
    processor.saveUserPreset("Template", "Pad");
    const auto templateFile = presetFolder().getChildFile("Template.prst");
    const auto xml = juce::parseXML(templateFile);
    ASSERT_NE(xml, nullptr);
    templateFile.deleteFile();
    for (int i = 0; i < numPresets; ++i)
    {
        xml->setAttribute("name", "Preset " + juce::String(i));
        xml->setAttribute("uuid", juce::Uuid().toString());
        xml->writeTo(presetFolder().getChildFile("Preset " + juce::String(i) + ".prst"));
    }

    auto settings = service.settings();
    settings.connectionTimeoutMs = 10000;
    auto manager = makeManager(settings);

    const auto up = timedSync(*manager);
    ASSERT_TRUE(settle(*manager));
    ASSERT_TRUE(up.merged);
    ASSERT_EQ(service.storedPresets().size(), numPresets);

    // The same presets back into an empty folder: 2000 downloads.
    for (const auto& file : presetFolder().findChildFiles(juce::File::findFiles, false, "*.prst"))
        file.deleteFile();
    const auto down = timedSync(*manager);
    ASSERT_TRUE(settle(*manager));
    ASSERT_TRUE(down.merged);
    EXPECT_EQ(presetFolder().findChildFiles(juce::File::findFiles, false, "*.prst").size(), numPresets);

    std::cout << "[ figures  ] sync of " << numPresets << " presets (" << (xml->toString().length() / 1024)
              << " KiB each): upload " << up.seconds << " s, longest message-thread stall "
              << up.longestStallMs << " ms; download " << down.seconds << " s, longest stall "
              << down.longestStallMs << " ms" << std::endl;
    EXPECT_LE(up.seconds, 5.0);
    EXPECT_LE(down.seconds, 5.0);
    EXPECT_LE(juce::jmax(up.longestStallMs, down.longestStallMs), 20.0);
}
