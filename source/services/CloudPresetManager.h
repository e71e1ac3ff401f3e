#pragma once

#include "core/presets/PresetCloud.h"
#include "core/presets/PresetEntry.h"
#include "services/AccountCredentialProvider.h"
#include "services/CloudSession.h"
#include "services/OnlineSettings.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TarquellProcessor;

namespace tq
{

// Connects one processor's user presets with the user's account on the
// maker's preset service: upload after save, remote delete, sending a preset
// to another user, and the two-way sync. Every network operation runs on a
// short-lived thread of its own; results reach the message thread as
// asynchronous messages that first test the alive flag. Without a configured
// preset service every operation does nothing.
class CloudPresetManager : public PresetCloud
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void cloudSyncFinished(bool merged) = 0;
    };

    // Message thread; no network.
    CloudPresetManager(TarquellProcessor& processor, std::shared_ptr<AccountCredentialProvider> provider);
    CloudPresetManager(TarquellProcessor& processor, std::shared_ptr<AccountCredentialProvider> provider,
                       const OnlineSettings& settings);
    ~CloudPresetManager() override;

    // Message thread. Each starts a background task and returns at once.
    void uploadPresetAsync(const juce::String& uuid) override;
    void deletePresetAsync(const juce::String& uuid) override;
    void sendPresetAsync(const juce::String& uuid, const juce::String& recipient,
                         SendResultCallback callback) override;
    void syncAsync() override;

    juce::String getAccountName() override;

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    bool isSyncInProgress() const { return session->syncInProgress.load(); }
    int getActiveTaskCount() const { return session->activeTasks.load(); }
    juce::String getToken() const { return session->getToken(); }
    bool hasValidToken() const { return session->hasValidToken(); }
    const OnlineSettings& getSettings() const { return session->settings; }

    // The local files, in the per-user data folder. Each change of a queue
    // file or the token file holds fileLock, shared by every instance in the
    // process.
    static juce::File getTokenFile();
    static juce::File getPendingUploadsFile();
    static juce::File getDeletionsFile();
    static juce::CriticalSection fileLock;

    static void addPendingUpload(const juce::String& uuid);
    static void removePendingUpload(const juce::String& uuid);
    static juce::StringArray loadPendingUploads();
    static void addDeletionTombstone(const juce::String& uuid);
    static juce::var loadDeletionTombstones();
    // Removes one stored tombstone for each of the given ones (same uuid and
    // time), so tombstones added while a sync was under way stay for the next.
    static void removeDeletionTombstones(const juce::Array<juce::var>& delivered);
    static void clearDeletionTombstones();

    // The sync's pieces; background thread (they lock each preset file they
    // change against the preset library's own saves).
    // What collecting learnt of the local presets, so the merge need not read
    // every file again: each uuid's file and updatedAt, and whether some file
    // was given a uuid.
    struct LocalPresetIndex
    {
        std::map<juce::String, std::pair<juce::File, juce::String>> byUuid;
        bool uuidsGiven = false;
    };
    static juce::var collectLocalPresets(LocalPresetIndex* index = nullptr);
    struct MergeReport
    {
        int written = 0, deleted = 0, skipped = 0;
    };
    // Without an index, the merge reads the folder itself.
    static MergeReport mergeServerPresets(const juce::var& serverPresets,
                                          const LocalPresetIndex* index = nullptr);
    static bool writeDownloadedPreset(const juce::String& uuid, const juce::String& name,
                                      const juce::String& category, const juce::String& pack,
                                      const juce::String& data, int version, const juce::String& updatedAt);

private:
    // A download that replaces the local copy only while that copy is still
    // the one the merge compared with (knownUpdatedAt), so a save made since
    // is never overwritten.
    static bool writeDownload(const juce::var& entry, const juce::String& uuid, const juce::File& knownFile,
                              const juce::String& knownUpdatedAt);

    // The sync task: runs on its own thread with its co-owned session; the
    // manager pointer only travels inside messages that test the alive flag.
    static void runSync(const std::shared_ptr<CloudSession>& session, CloudPresetManager* manager);
    static void drainPendingUploads(const std::shared_ptr<CloudSession>& session);
    static void postSyncFinished(const std::shared_ptr<CloudSession>& session, CloudPresetManager* manager,
                                 bool merged, bool listChanged, std::vector<PresetEntry> presets);

    TarquellProcessor& processor;
    juce::ListenerList<Listener> listeners;
    const std::shared_ptr<CloudSession> session;

    JUCE_DECLARE_NON_COPYABLE(CloudPresetManager)
};

} // namespace tq
