/*
 * Sets up a cloud preset test and gives it data for both sides of a sync. SetUp ends the test
 * early when the fake service has no port, then creates the credentials that a manager from
 * makeManager shares with the test. writePreset and folderSnapshot act on the local preset folder,
 * while serverRecord and statuses build JSON for the fake service to store or answer with.
 */
#pragma once

#include "core/processor/PluginProcessor.h"
#include "services/CloudLoop.h"
#include "services/CloudPresetManager.h"
#include "services/FakePresetService.h"
#include "support/LogTail.h"
#include "support/MessageLoop.h"
#include "support/TempDataRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tq::test
{

// One test's world: an empty data root, the fake service, a processor for the
// manager to serve, the test's credentials and a manager built on them.
class CloudTestRig : public ::testing::Test
{
protected:
    // A fatal assertion here makes the framework skip the test body, so no test runs against a
    // service without a port.
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << "the fake preset service did not start";
        credentials = std::make_shared<TestCredentials>();
    }

    std::unique_ptr<CloudPresetManager> makeManager() { return makeManager(service.settings()); }
    // Call it after SetUp, since credentials is null until then. The pointer is shared, so a test
    // can still change the answers through it once the manager exists.
    std::unique_ptr<CloudPresetManager> makeManager(const OnlineSettings& settings)
    {
        return std::make_unique<CloudPresetManager>(processor, credentials, settings);
    }

    // The service a plug-in instance made for itself.
    static CloudPresetManager& managerOf(TarquellProcessor& processor)
    {
        // A cast to a reference throws std::bad_cast when the processor holds another kind of
        // service, so a wrong setup fails here.
        return dynamic_cast<CloudPresetManager&>(*processor.cloud);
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
        // Without a uuid the version and date are left out too, which gives a purely local preset.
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

    // The category Pad, value 0.25 and version 3 differ from the Bass, 0.5 and 1 of writePreset,
    // so a test can tell which side a preset came from.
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

    // For example, { 503, 200 } becomes [{"status": 503}, {"status": 200}], the list form that
    // FakePresetService::script takes.
    static juce::var statuses(std::initializer_list<int> codes)
    {
        juce::Array<juce::var> actions;
        for (int code : codes)
            actions.add(jsonObject({ { "status", code } }));
        return actions;
    }

    // Members are built in this order and destroyed in reverse, so the temporary data root is in
    // place before the processor is constructed and outlasts it.
    ScopedTempDataRoot dataRoot;
    FakePresetService service;
    std::shared_ptr<TestCredentials> credentials;
    TarquellProcessor processor;
};

} // namespace tq::test
