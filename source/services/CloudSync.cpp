// The two-way sync: the local presets and tombstones go up, the service's
// list comes back and is merged into the preset folder, all on the sync's own
// thread; the message thread only takes the rebuilt preset list.

#include "services/CloudPresetManager.h"

#include "core/base/PluginLog.h"
#include "core/processor/PluginProcessor.h"
#include "services/CanonicalJson.h"

namespace tq
{
namespace
{
// A sync carries every user preset both ways.
constexpr juce::int64 maxSyncReplyBytes = 256 * 1024 * 1024;
constexpr int maxSyncReplyDepth = 8;

void logLine(int level, const juce::String& text)
{
    PluginLog::instance().log(level, text);
}

// Makes a tombstone fit the list of presets sent up. Only uuid and updatedAt come from the
// tombstone, the rest is fixed; a value that is missing or not a string goes up as an empty
// string.
juce::var tombstoneRecord(const juce::var& tombstone)
{
    const auto text = [&](const char* name)
    {
        const auto value = tombstone.getProperty(name, {});
        return value.isString() ? value.toString() : juce::String();
    };
    auto* record = new juce::DynamicObject();
    record->setProperty("uuid", text("uuid"));
    record->setProperty("name", "deleted");
    record->setProperty("category", "User");
    record->setProperty("pack", "User");
    record->setProperty("data", juce::String());
    record->setProperty("version", 1);
    record->setProperty("updatedAt", text("updatedAt"));
    record->setProperty("deleted", true);
    return juce::var(record);
}
} // namespace

void CloudPresetManager::syncAsync()
{
    // exchange tests and sets the flag in one step, so of two simultaneous calls only one starts a
    // sync. isEnabled comes first, or a disabled service would leave the flag set.
    if (!session->isEnabled() || session->syncInProgress.exchange(true))
        return;

    // runSync returns from several places, so the flag is cleared here, after it. manager is only
    // passed along for the message thread to use.
    const auto started = session->launch(
        [s = session, manager = this]
        {
            runSync(s, manager);
            s->syncInProgress.store(false);
        });
    // No task will run to clear the flag, and left set it would block later syncs.
    if (!started)
        session->syncInProgress.store(false);
}

void CloudPresetManager::runSync(const std::shared_ptr<CloudSession>& session, CloudPresetManager* manager)
{
    if (!session->ensureToken())
    {
        postSyncFinished(session, manager, false, false, {});
        return;
    }
    if (session->shuttingDown.load())
        return;

    LocalPresetIndex local;
    juce::Array<juce::var> records = *collectLocalPresets(&local).getArray();
    const auto tombstones = loadDeletionTombstones();
    for (const auto& tombstone : *tombstones.getArray())
        records.add(tombstoneRecord(tombstone));

    auto* body = new juce::DynamicObject();
    body->setProperty("presets", records);

    ApiResponse response;
    if (!session->requestWithAuthRetry("POST", "/presets/sync", requestJson(juce::var(body)), response,
                                       maxSyncReplyBytes))
        return;
    // Checked again before the merge, so that closing doesn't start changes to the preset folder.
    // Nothing is posted, as the callback would find alive cleared.
    if (session->shuttingDown.load())
        return;

    if (response.statusCode != 200)
    {
        logLine(PluginLog::Warn, "Cloud sync failed (HTTP " + juce::String(response.statusCode) + ")");
        postSyncFinished(session, manager, false, false, {});
        return;
    }

    const auto reply = parseJsonFromService(response.body, maxSyncReplyDepth);
    const auto serverPresets = reply.getProperty("presets", {});
    // An empty array passes and is merged. A missing list stops here, before the merge, and the
    // tombstones stay for the next sync.
    if (!serverPresets.isArray())
    {
        logLine(PluginLog::Warn, "Cloud sync: the service's reply holds no preset list; nothing changed");
        postSyncFinished(session, manager, false, false, {});
        return;
    }

    const auto report = mergeServerPresets(serverPresets, &local);
    if (report.skipped > 0)
        logLine(PluginLog::Warn, "Cloud sync: skipped " + juce::String(report.skipped) +
                                     " entries that are not presets with a uuid");

    // Every tombstone sent counts as delivered; ones added meanwhile wait for
    // the next sync.
    removeDeletionTombstones(*tombstones.getArray());

    // The list is rebuilt only when the sync changed the folder.
    const bool changed = local.uuidsGiven || report.written > 0 || report.deleted > 0;
    auto presets = changed ? TarquellProcessor::buildPresetList() : std::vector<PresetEntry>();
    // This only starts a thread, so queued uploads don't delay the finished notice.
    drainPendingUploads(session);
    postSyncFinished(session, manager, true, changed, std::move(presets));
}

// Takes nothing off the stored queue itself; uploadPreset does that as each upload is settled. If
// shutdown ends the loop or no thread starts, the remaining uuids are left for a later sync.
void CloudPresetManager::drainPendingUploads(const std::shared_ptr<CloudSession>& session)
{
    const auto list = loadPendingUploads();
    if (list.isEmpty())
        return;

    logLine(PluginLog::Info, "Draining " + juce::String(list.size()) + " pending cloud uploads");
    session->launch(
        [session, list]
        {
            for (const auto& uuid : list)
            {
                if (!session->alive->load() || session->shuttingDown.load())
                    break;
                session->uploadPreset(uuid);
            }
        });
}

// The callback co-owns the alive flag, so it can test it even when the manager is gone. After a
// failed sync listChanged is false, which keeps the empty presets from replacing the installed
// list.
void CloudPresetManager::postSyncFinished(const std::shared_ptr<CloudSession>& session,
                                          CloudPresetManager* manager, bool merged, bool listChanged,
                                          std::vector<PresetEntry> presets)
{
    juce::MessageManager::callAsync(
        [alive = session->alive, manager, merged, listChanged, presets = std::move(presets)]() mutable
        {
            if (!alive->load())
                return;
            // Installed before the listeners are called, so that they find the new list in the
            // processor.
            if (listChanged)
                manager->processor.installPresetList(std::move(presets));
            manager->listeners.call([merged](Listener& l) { l.cloudSyncFinished(merged); });
        });
}

} // namespace tq
