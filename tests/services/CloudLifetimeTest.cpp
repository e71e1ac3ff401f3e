// A stalled service never holds up the message thread, and the plug-in can go
// away while requests hang; saving and deleting presets reach the service.

#include "services/CloudTestRig.h"

using namespace tq::test;

namespace
{
const juce::String uuidA = "1a2b3c4d5e6f708192a3b4c5d6e7f809";

// Settings that point every new processor at the service for one test.
struct ScopedProcessSettings
{
    explicit ScopedProcessSettings(const tq::OnlineSettings& settings)
    {
        tq::OnlineSettings::setForProcess(settings);
    }
    ~ScopedProcessSettings() { tq::OnlineSettings::resetForProcess(); }
};

juce::var stall(double seconds)
{
    return juce::Array<juce::var>{ jsonObject({ { "stall", seconds } }) };
}
} // namespace

class CloudLifetime : public CloudTestRig
{
};

TEST_F(CloudLifetime, StalledServiceNeverHoldsTheMessageThread)
{
    writePreset("Pad A", uuidA);
    service.script("POST /auth/token", stall(3.0));
    auto manager = makeManager();

    const auto start = juce::Time::getMillisecondCounterHiRes();
    manager->syncAsync();
    manager->uploadPresetAsync(uuidA);
    manager->deletePresetAsync(uuidA);
    manager->sendPresetAsync(uuidA, "alice", [](bool, const juce::String&) {});
    // A call that waited for the service would take its three-second stall;
    // the margin below that is for a machine busy with other work.
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 1000.0);

    // The message loop keeps turning while the service holds the requests:
    // no step waits for the network (wall time allows for a busy machine).
    const auto steps = runMessageLoop([] { return false; }, 500.0);
    EXPECT_LT(steps.longestBusyMs, 20.0);
    EXPECT_LT(steps.longestWallMs, 500.0);
    EXPECT_GT(manager->getActiveTaskCount(), 0);
}

TEST_F(CloudLifetime, ClosingDuringAStalledRequestEndsAtOnceAndCallsNothingBack)
{
    writePreset("Pad A", uuidA);
    service.script("POST /presets", stall(10.0));
    service.script("POST /sharing/send", stall(10.0));
    bool called = false;
    LogTail log;
    {
        auto manager = makeManager();
        manager->uploadPresetAsync(uuidA);
        manager->sendPresetAsync(uuidA, "alice", [&](bool, const juce::String&) { called = true; });
        ASSERT_TRUE(waitFor(
            [&]
            {
                return service.requestsTo("POST", "/sharing/send").size() == 1 &&
                       service.requestsTo("POST", "/presets").size() == 1;
            }));

        const auto start = juce::Time::getMillisecondCounterHiRes();
        manager.reset();
        EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
    }
    pumpMessages(300);
    EXPECT_FALSE(called);
    // The upload's cancelled request counts as a transient failure: queued.
    EXPECT_EQ(tq::CloudPresetManager::loadPendingUploads(), juce::StringArray{ uuidA });
}

TEST_F(CloudLifetime, ProcessorGoesAwayWhileItsFirstSyncHangs)
{
    service.script("POST /presets/sync", stall(10.0));
    auto settings = service.settings();
    settings.shutdownWaitMs = 100; // give up waiting: the task must stay safe on its own
    ScopedProcessSettings scoped(settings);
    credentials.reset();

    for (int i = 0; i < 3; ++i)
    {
        auto instance = std::make_unique<TarquellProcessor>();
        // The file provider has no account file here: the sync ends without
        // a token. With one, it reaches the stalled route.
        instance.reset();
    }

    const auto account = tq::AccountFileCredentialProvider::getAccountFile();
    account.getParentDirectory().createDirectory();
    account.replaceWithText(R"({"accountName": "tester", "credential": "good-credential"})");
    {
        auto instance = std::make_unique<TarquellProcessor>();
        ASSERT_TRUE(waitFor([&] { return service.requestsTo("POST", "/presets/sync").size() == 1; }));
        instance.reset();
    }
    pumpMessages(300);
}

TEST_F(CloudLifetime, SavingAndDeletingUserPresetsReachTheService)
{
    ScopedProcessSettings scoped(service.settings());
    const auto account = tq::AccountFileCredentialProvider::getAccountFile();
    account.getParentDirectory().createDirectory();
    account.replaceWithText(R"({"accountName": "tester", "credential": "good-credential"})");

    TarquellProcessor instance;
    ASSERT_TRUE(settle(managerOf(instance)));

    instance.saveUserPreset("My Lead", "Lead");
    ASSERT_TRUE(settle(managerOf(instance)));
    const auto file = TarquellProcessor::getUserPresetFolder().getChildFile("My Lead.prst");
    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("author"), "tester");
    const auto uuid = xml->getStringAttribute("uuid");
    const auto stored = service.storedPresets();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]["uuid"].toString(), uuid);
    EXPECT_EQ(stored[0]["name"].toString(), "My Lead");

    EXPECT_TRUE(instance.deleteUserPreset("My Lead"));
    ASSERT_TRUE(settle(managerOf(instance)));
    EXPECT_EQ(service.requestsTo("DELETE", "/presets/" + uuid).size(), 1);
    EXPECT_EQ(tq::CloudPresetManager::loadDeletionTombstones().size(), 1);
}
