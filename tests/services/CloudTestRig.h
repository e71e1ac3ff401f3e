#pragma once

#include "core/processor/PluginProcessor.h"
#include "services/CloudPresetManager.h"
#include "services/FakePresetService.h"
#include "support/LogTail.h"
#include "support/MessageLoop.h"
#include "support/TempDataRoot.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>

namespace tq::test
{

// The longest step of a run of the message loop.
struct LoopSteps
{
    double longestWallMs = 0.0, longestBusyMs = 0.0;
};

// One test's world: an empty data root, the fake service, a processor for the
// manager to serve, the test's credentials and a manager built on them.
class CloudTestRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << "the fake preset service did not start";
        credentials = std::make_shared<TestCredentials>();
    }

    std::unique_ptr<CloudPresetManager> makeManager() { return makeManager(service.settings()); }
    std::unique_ptr<CloudPresetManager> makeManager(const OnlineSettings& settings)
    {
        return std::make_unique<CloudPresetManager>(processor, credentials, settings);
    }

    // Runs the message loop until the condition holds; false after the time.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        const auto end = juce::Time::currentTimeMillis() + timeoutMs;
        while (!condition())
        {
            if (juce::Time::currentTimeMillis() > end)
                return false;
            pumpMessages(5);
        }
        return true;
    }

    // The service a plug-in instance made for itself.
    static CloudPresetManager& managerOf(TarquellProcessor& processor)
    {
        return dynamic_cast<CloudPresetManager&>(*processor.cloud);
    }

    // Waits until the manager's background tasks have ended and the messages
    // they posted have been delivered.
    static bool settle(CloudPresetManager& manager, int timeoutMs = 15000)
    {
        const bool done = waitFor([&] { return manager.getActiveTaskCount() == 0; }, timeoutMs);
        pumpMessages(30);
        return done;
    }

    // The processor time the calling thread has used, in milliseconds.
    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1.0e6;
    }

    // The longest step of the message loop while it runs until done() holds
    // or the time is up: in wall time (a busy machine's scheduling delays
    // included) and in the message thread's own processor time.
    static LoopSteps runMessageLoop(const std::function<bool()>& done, double timeoutMs)
    {
        LoopSteps steps;
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
        while (!done() && juce::Time::getMillisecondCounterHiRes() < end)
        {
            const auto before = juce::Time::getMillisecondCounterHiRes();
            const auto cpuBefore = threadCpuMs();
            const bool dispatched = juce::dispatchNextMessageOnSystemQueue(true);
            steps.longestWallMs =
                juce::jmax(steps.longestWallMs, juce::Time::getMillisecondCounterHiRes() - before);
            steps.longestBusyMs = juce::jmax(steps.longestBusyMs, threadCpuMs() - cpuBefore);
            if (!dispatched)
                juce::Thread::sleep(1);
        }
        return steps;
    }

    static juce::File presetFolder() { return TarquellProcessor::getUserPresetFolder(); }

    // A small preset file as the library writes them.
    static juce::File writePreset(const juce::String& fileBase, const juce::String& uuid,
                                  const juce::String& updatedAt = "2025-01-01T10:00:00.000+01:00",
                                  const juce::String& name = {})
    {
        juce::XmlElement xml("TarquellState");
        xml.setAttribute("name", name.isEmpty() ? fileBase : name);
        xml.setAttribute("category", "Bass");
        xml.setAttribute("pack", "User");
        if (uuid.isNotEmpty())
        {
            xml.setAttribute("uuid", uuid);
            xml.setAttribute("version", 1);
            xml.setAttribute("updatedAt", updatedAt);
        }
        auto* param = xml.createNewChildElement("PARAM");
        param->setAttribute("id", "VOLUME");
        param->setAttribute("value", 0.5);
        const auto file = presetFolder().getChildFile(fileBase + ".prst");
        xml.writeTo(file);
        return file;
    }

    // Every file of the preset folder with its bytes, to prove nothing changed.
    static juce::StringPairArray folderSnapshot()
    {
        juce::StringPairArray snapshot;
        for (const auto& file : presetFolder().findChildFiles(juce::File::findFiles, false))
            snapshot.set(file.getFileName(), file.loadFileAsString());
        return snapshot;
    }

    static juce::var serverRecord(const juce::String& uuid, const juce::String& name,
                                  const juce::String& updatedAt, bool deleted = false,
                                  const juce::String& data = {})
    {
        return jsonObject(
            { { "uuid", uuid },
              { "name", name },
              { "category", "Pad" },
              { "pack", "User" },
              { "data",
                data.isNotEmpty()
                    ? data
                    : juce::String("<TarquellState><PARAM id=\"VOLUME\" value=\"0.25\"/></TarquellState>") },
              { "version", 3 },
              { "updatedAt", updatedAt },
              { "deleted", deleted } });
    }

    static juce::var statuses(std::initializer_list<int> codes)
    {
        juce::Array<juce::var> actions;
        for (int code : codes)
            actions.add(jsonObject({ { "status", code } }));
        return actions;
    }

    ScopedTempDataRoot dataRoot;
    FakePresetService service;
    std::shared_ptr<TestCredentials> credentials;
    TarquellProcessor processor;
};

} // namespace tq::test
