// The local queue files of the cloud preset manager: uploads that wait for a
// retry and deletions that wait for the next sync.

#include "services/CloudPresetManager.h"

#include "core/base/DataFolders.h"
#include "core/base/PluginLog.h"
#include "services/CanonicalJson.h"
#include "services/OwnerOnlyFiles.h"

namespace tq
{
namespace
{
constexpr juce::int64 maxQueueFileBytes = 16 * 1024 * 1024;

// The result is an array in every case: a file that is missing, above the size limit, unparsable
// or holding some other JSON value gives an empty one. Callers rely on this and dereference
// getArray() without a null check.
juce::var readJsonArray(const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() > maxQueueFileBytes)
        return juce::Array<juce::var>();
    const auto parsed = parseJsonFromService(file.loadFileAsString());
    return parsed.isArray() ? parsed : juce::var(juce::Array<juce::var>());
}

// Replaces the whole file, so callers hold fileLock from their read up to this write; otherwise an
// entry added in between would be lost.
void writeJsonArray(const juce::File& file, const juce::var& array)
{
    ownerOnlyDataFolder();
    replaceOwnerOnlyFile(file, juce::JSON::toString(array, true));
}

void writePendingList(const juce::StringArray& list)
{
    juce::Array<juce::var> array;
    for (const auto& item : list)
        array.add(item);
    writeJsonArray(CloudPresetManager::getPendingUploadsFile(), array);
}
} // namespace

// Re-entrant, which the methods below depend on: they call the load methods, which lock again,
// while already holding it.
juce::CriticalSection CloudPresetManager::fileLock;

juce::File CloudPresetManager::getTokenFile()
{
    return DataFolders::userDataFolder().getChildFile("cloud_token.dat");
}

juce::File CloudPresetManager::getPendingUploadsFile()
{
    return ownerOnlyDataFolder().getChildFile("cloud_pending.json");
}

juce::File CloudPresetManager::getDeletionsFile()
{
    return DataFolders::userDataFolder().getChildFile("cloud_deletions.json");
}

void CloudPresetManager::addPendingUpload(const juce::String& uuid)
{
    if (uuid.isEmpty())
        return;
    {
        // One lock spans the read, the duplicate check and the write. The inner block releases it
        // before the log call.
        const juce::ScopedLock guard(fileLock);
        auto list = loadPendingUploads();
        if (list.contains(uuid))
            return;
        list.add(uuid);
        writePendingList(list);
    }
    PluginLog::instance().log(PluginLog::Info, "Queued preset upload for later retry: " + uuid);
}

void CloudPresetManager::removePendingUpload(const juce::String& uuid)
{
    const juce::ScopedLock guard(fileLock);
    auto list = loadPendingUploads();
    if (!list.contains(uuid))
        return;
    // Takes out every occurrence of the uuid. A list that becomes empty is still written, as an
    // empty array.
    list.removeString(uuid);
    writePendingList(list);
}

juce::StringArray CloudPresetManager::loadPendingUploads()
{
    const juce::ScopedLock guard(fileLock);
    juce::StringArray list;
    const auto array = readJsonArray(getPendingUploadsFile());
    // Items that are not strings are left out here, so the next rewrite of the list drops them
    // from the file too.
    for (const auto& item : *array.getArray())
        if (item.isString())
            list.add(item.toString());
    return list;
}

void CloudPresetManager::addDeletionTombstone(const juce::String& uuid)
{
    if (uuid.isEmpty())
        return;
    const juce::ScopedLock guard(fileLock);
    // No duplicate check, unlike the uploads: deleting the same uuid again adds a second tombstone
    // with its own time.
    auto array = loadDeletionTombstones();
    auto* tombstone = new juce::DynamicObject();
    tombstone->setProperty("uuid", uuid);
    tombstone->setProperty("updatedAt", juce::Time::getCurrentTime().toISO8601(true));
    array.append(juce::var(tombstone));
    writeJsonArray(getDeletionsFile(), array);
}

juce::var CloudPresetManager::loadDeletionTombstones()
{
    const juce::ScopedLock guard(fileLock);
    return readJsonArray(getDeletionsFile());
}

void CloudPresetManager::removeDeletionTombstones(const juce::Array<juce::var>& delivered)
{
    if (delivered.isEmpty())
        return;
    const juce::ScopedLock guard(fileLock);
    // Copies the array out before the temporary var that owns it is destroyed.
    auto stored = *loadDeletionTombstones().getArray();
    // With A@t1, B@t2 and A@t3 stored and A@t1 delivered, the first entry goes and B@t2 and A@t3
    // stay. The break limits each delivered tombstone to one removal and ends the scan before the
    // shifted indices matter.
    for (const auto& sent : delivered)
        for (int i = 0; i < stored.size(); ++i)
            if (stored.getReference(i).getProperty("uuid", {}) == sent.getProperty("uuid", {}) &&
                stored.getReference(i).getProperty("updatedAt", {}) == sent.getProperty("updatedAt", {}))
            {
                stored.remove(i);
                break;
            }

    // An empty queue is stored as no file at all, which loads as an empty array again.
    if (stored.isEmpty())
        clearDeletionTombstones();
    else
        writeJsonArray(getDeletionsFile(), stored);
}

void CloudPresetManager::clearDeletionTombstones()
{
    const juce::ScopedLock guard(fileLock);
    getDeletionsFile().deleteFile();
}

} // namespace tq
