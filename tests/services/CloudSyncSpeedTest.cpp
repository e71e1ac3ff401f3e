// A sync of 2000 presets both ways against the local fake service. It prints
// how long each took and the longest the message thread was held, for
// reading on a quiet machine; it asserts no time, which would only measure
// the machine (and a sanitizer build).

#include "services/CloudTestRig.h"

#include <iostream>

using namespace tq::test;

namespace
{
constexpr int numPresets = 2000;

struct Figures
{
    double seconds = 0.0;
    LoopSteps steps;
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

} // namespace

class CloudSyncSpeed : public CloudTestRig
{
protected:
    // One sync, with every message-loop step timed.
    static Figures timedSync(tq::CloudPresetManager& manager)
    {
        Finished finished;
        manager.addListener(&finished);
        Figures figures;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        manager.syncAsync();
        figures.steps = runMessageLoop([&] { return finished.done; }, 60000.0);
        figures.seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        figures.merged = finished.merged;
        manager.removeListener(&finished);
        return figures;
    }
};

TEST_F(CloudSyncSpeed, TwoThousandPresetsGoUpAndComeDownInOneSyncEach)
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
        // Written without waiting for the disk: this is only the setting.
        juce::FileOutputStream out(presetFolder().getChildFile("Preset " + juce::String(i) + ".prst"));
        xml->writeTo(out);
    }

    auto settings = service.settings();
    settings.connectionTimeoutMs = 10000;
    auto manager = makeManager(settings);

    const auto up = timedSync(*manager);
    ASSERT_TRUE(settle(*manager));
    ASSERT_TRUE(up.merged);
    ASSERT_EQ(service.storedPresets().size(), numPresets);

    // The same presets back into the empty preset folder of a new data root,
    // as on a second machine: 2000 downloads.
    ScopedTempDataRoot secondMachine;
    const auto down = timedSync(*manager);
    ASSERT_TRUE(settle(*manager));
    ASSERT_TRUE(down.merged);
    EXPECT_EQ(presetFolder().findChildFiles(juce::File::findFiles, false, "*.prst").size(), numPresets);

    for (const auto& [what, f] : { std::pair{ "up", up }, std::pair{ "down", down } })
        std::cout << "[ figures  ] sync " << what << " of " << numPresets << " presets ("
                  << (xml->toString().length() / 1024) << " KiB each): " << f.seconds
                  << " s; longest message-loop step " << f.steps.longestWallMs << " ms wall, "
                  << f.steps.longestBusyMs << " ms of the message thread's processor time" << std::endl;
}
