// The two-way sync against the fake service: merge both ways with tombstones
// and the pending queue, the faults it must not repeat, and replies that must
// change nothing.

#include "services/CloudTestRig.h"

using namespace tq::test;

namespace
{
// The uuids differ in their first eight characters, which matters where a download's file name
// gets those characters added to avoid a clash.
const juce::String uuidA = "aaaaaaaa5e6f708192a3b4c5d6e7f809";
const juce::String uuidC = "cccccccc5e6f708192a3b4c5d6e7f809";
const juce::String uuidE = "eeeeeeee5e6f708192a3b4c5d6e7f809";
const juce::String uuidF = "ffffffff5e6f708192a3b4c5d6e7f809";
const juce::String uuid1 = "1a2b3c4d5e6f708192a3b4c5d6e7f809";

// Keeps the result of each finished sync in order, so the size tells how many have ended and the
// last entry how the latest one went.
struct SyncListener : tq::CloudPresetManager::Listener
{
    void cloudSyncFinished(bool merged) override { results.add(merged); }
    juce::Array<bool> results;
};

// Gives an empty string for a missing or unreadable file as well as for a preset without a uuid,
// so comparing with a real uuid also checks that the file parses.
juce::String uuidAttribute(const juce::File& file)
{
    const auto xml = juce::parseXML(file);
    return xml != nullptr ? xml->getStringAttribute("uuid") : juce::String();
}
} // namespace

class CloudSync : public CloudTestRig
{
protected:
    // One sync to its end, its listener call included.
    bool syncToEnd(tq::CloudPresetManager& manager, SyncListener& listener)
    {
        // The count is taken before the start, so one listener can serve several syncs in a row
        // and earlier results are not mistaken for this one.
        const int before = listener.results.size();
        manager.syncAsync();
        // Settling follows only if the listener was told in time. It is needed even then, because
        // uploads from the pending queue can still be running after the sync itself has reported.
        return waitFor([&] { return listener.results.size() > before; }, 20000) && settle(manager);
    }
};

TEST_F(CloudSync, MergesBothWaysWithTombstones)
{
    // By the clock this is 09:00 UTC, half an hour before the server's 09:30. Compared as
    // characters, "T10" comes after "T09", so the local preset counts as the newer one and is
    // kept.
    writePreset("Pad A", uuidA, "2025-01-01T10:00:00.000+01:00");
    const auto unnamed = writePreset("No Uuid", {});
    const auto doomed = writePreset("Doomed", uuidE);
    service.setStoredPresets({ serverRecord(uuidA, "Pad A", "2025-01-01T09:30:00.000Z"),
                               serverRecord(uuidC, "Pad C", "2025-02-01T00:00:00.000Z"),
                               serverRecord(uuidE, "Doomed", "2025-02-01T00:00:00.000Z", true),
                               serverRecord(uuidF, "Gone", "2025-02-01T00:00:00.000Z") });
    tq::CloudPresetManager::addDeletionTombstone(uuidF);
    // Added twice on purpose: both entries are sent, which makes the list below three presets plus
    // two tombstones, five in all.
    tq::CloudPresetManager::addDeletionTombstone(uuidF);
    const auto padA = presetFolder().getChildFile("Pad A.prst").loadFileAsString();

    auto manager = makeManager();
    SyncListener listener;
    manager->addListener(&listener);
    manager->syncAsync();
    manager->syncAsync(); // one sync at a time
    // One result and one request for two calls: the second syncAsync does nothing while the first
    // is still running, and it is not saved up for later.
    ASSERT_TRUE(waitFor([&] { return listener.results.size() == 1; }, 20000));
    ASSERT_TRUE(settle(*manager));
    EXPECT_EQ(listener.results[0], true);
    EXPECT_EQ(service.requestsTo("POST", "/presets/sync").size(), 1);

    // Sent: the local presets (the one without uuid got one first), then
    // both tombstones.
    const auto sent =
        juce::JSON::parse(service.requestsTo("POST", "/presets/sync")[0]["body"].toString())["presets"];
    ASSERT_EQ(sent.size(), 5);
    // Entries 0 to 2 are the local presets, so the tombstones sit at 3 and 4.
    EXPECT_TRUE((bool)sent[3]["deleted"]);
    EXPECT_EQ(sent[4]["uuid"].toString(), uuidF);
    const auto given = uuidAttribute(unnamed);
    EXPECT_EQ(given.length(), 32);
    EXPECT_TRUE(given.containsOnly("0123456789abcdef"));

    // Received: the server's older text leaves Pad A alone (texts compare by
    // characters), Pad C arrives, Doomed goes.
    EXPECT_EQ(presetFolder().getChildFile("Pad A.prst").loadFileAsString(), padA);
    EXPECT_EQ(uuidAttribute(presetFolder().getChildFile("Pad C.prst")), uuidC);
    EXPECT_FALSE(doomed.exists());
    // Once a merged sync has delivered every tombstone, the file itself is removed and not left
    // behind empty.
    EXPECT_FALSE(tq::CloudPresetManager::getDeletionsFile().exists());

    // The processor's list shows it.
    bool listed = false;
    for (const auto& entry : processor.presets)
        listed = listed || entry.name == "Pad C";
    EXPECT_TRUE(listed);
    // Locals are destroyed in reverse order, so the listener would go before the manager that
    // holds its address. It has to be taken off first, here and in the tests below.
    manager->removeListener(&listener);
}

TEST_F(CloudSync, TombstoneAddedDuringASyncWaitsForTheNext)
{
    tq::CloudPresetManager::addDeletionTombstone(uuidE);
    // The service holds its reply for a while and then handles the sync normally. This leaves time
    // to add a tombstone after the request has been sent.
    service.script("POST /presets/sync",
                   juce::Array<juce::var>{ jsonObject({ { "delay", 0.6 }, { "pass", true } }) });
    auto manager = makeManager();
    SyncListener listener;
    manager->addListener(&listener);

    manager->syncAsync();
    // Once the service has recorded the request, its body is fixed: it carries uuidE, and nothing
    // added from here on can be part of it.
    ASSERT_TRUE(waitFor([&] { return service.requestsTo("POST", "/presets/sync").size() == 1; }));
    manager->deletePresetAsync(uuidF); // while the service holds the sync
    ASSERT_TRUE(waitFor([&] { return listener.results.size() == 1; }, 20000));
    ASSERT_TRUE(settle(*manager));

    // A merged sync may clear only the tombstones it sent. Clearing the whole file would lose
    // uuidF, which the service has not been told of by any sync.
    const auto left = tq::CloudPresetManager::loadDeletionTombstones();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0]["uuid"].toString(), uuidF);
    manager->removeListener(&listener);
}

TEST_F(CloudSync, MergedSyncDrainsThePendingQueueInOrderAndDropsVanishedPresets)
{
    const juce::String queued[] = { "11111111111111111111111111111111", "22222222222222222222222222222222",
                                    "33333333333333333333333333333333" };
    writePreset("Q1", queued[0]);
    writePreset("Q3", queued[2]);
    for (const auto& uuid : queued)
        tq::CloudPresetManager::addPendingUpload(uuid); // the second has no file any more

    LogTail log;
    auto manager = makeManager();
    SyncListener listener;
    manager->addListener(&listener);
    ASSERT_TRUE(syncToEnd(*manager, listener));

    // The log counts the queue as it was found, with the vanished preset still in it; only two of
    // the three lead to an upload.
    EXPECT_TRUE(log.hasLineEndingWith("Draining 3 pending cloud uploads"));
    const auto uploads = service.requestsTo("POST", "/presets");
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(juce::JSON::parse(uploads[0]["body"].toString())["uuid"].toString(), queued[0]);
    EXPECT_EQ(juce::JSON::parse(uploads[1]["body"].toString())["uuid"].toString(), queued[2]);
    // The entry without a file is dropped too. If it stayed, each later sync would try it again in
    // vain.
    EXPECT_TRUE(tq::CloudPresetManager::loadPendingUploads().isEmpty());
    manager->removeListener(&listener);
}

TEST_F(CloudSync, DownloadsNeverOverwriteAnotherPreset)
{
    const auto other = writePreset("Pad A", uuidC);
    const auto corrupt = presetFolder().getChildFile("Pad B.prst");
    corrupt.replaceWithText("not xml at all");
    const auto otherText = other.loadFileAsString();

    // Each record needs a different file name. "Pad A" and "Pad B" are taken, so the first eight
    // characters of the uuid are added: "Pad A_1a2b3c4d.prst". An empty name falls back on the
    // uuid, and of the uuid "../../../../x" only "x" is left as the file name, while the uuid
    // inside the file stays whole.
    service.setStoredPresets(
        { serverRecord(uuid1, "Pad A", "2025-03-01"), serverRecord(uuidE, "Pad B", "2025-03-01"),
          serverRecord(uuidF, "", "2025-03-01"), serverRecord(uuidA, "../../escape", "2025-03-01"),
          serverRecord("../../../../x", "", "2025-03-01") });
    auto manager = makeManager();
    SyncListener listener;
    manager->addListener(&listener);
    ASSERT_TRUE(syncToEnd(*manager, listener));

    // Compared from the state element on, so only the sound data must match and text ahead of it
    // may differ.
    EXPECT_EQ(other.loadFileAsString().fromFirstOccurrenceOf("<TarquellState", true, false),
              otherText.fromFirstOccurrenceOf("<TarquellState", true, false));
    EXPECT_EQ(uuidAttribute(other), uuidC);
    // A file that cannot be parsed still occupies its name: the download goes beside it and leaves
    // its text alone.
    EXPECT_EQ(corrupt.loadFileAsString(), "not xml at all");
    EXPECT_EQ(uuidAttribute(presetFolder().getChildFile("Pad A_1a2b3c4d.prst")), uuid1);
    EXPECT_EQ(uuidAttribute(presetFolder().getChildFile("Pad B_eeeeeeee.prst")), uuidE);
    EXPECT_EQ(uuidAttribute(presetFolder().getChildFile(uuidF + ".prst")), uuidF);
    EXPECT_EQ(uuidAttribute(presetFolder().getChildFile("x.prst")), "../../../../x");

    // Whatever the name, the download stays inside the preset folder.
    int inside = 0;
    // Searches the whole data root and its subfolders, so a file written above the preset folder
    // would be found. The preset named "../../escape" is looked for by its uuid, since the name it
    // was saved under does not matter here.
    for (const auto& file : dataRoot.root().findChildFiles(juce::File::findFiles, true, "*.prst"))
    {
        EXPECT_TRUE(file.getParentDirectory() == presetFolder()) << file.getFullPathName();
        inside += uuidAttribute(file) == uuidA ? 1 : 0;
    }
    EXPECT_EQ(inside, 1);
    manager->removeListener(&listener);
}

TEST_F(CloudSync, HostileRepliesChangeNoFileAndLogOneLine)
{
    writePreset("Pad A", uuidA);
    writePreset("Pad C", uuidC);
    tq::CloudPresetManager::addDeletionTombstone(uuidE);

    // The bodies go from broken JSON to valid JSON of the wrong shape. The two large ones repeat
    // one character 10485760 times; with "[" a parser that recursed for each bracket would go that
    // many levels deep.
    const struct
    {
        const char* what;
        juce::var action;
    } cases[] = {
        { "garbage", jsonObject({ { "status", 200 }, { "body", "{\"presets\": [oops" } }) },
        { "no list",
          jsonObject({ { "status", 200 }, { "json", jsonObject({ { "presets", "all of them" } }) } }) },
        { "deep nesting",
          jsonObject({ { "status", 200 }, { "repeat", "[" }, { "times", 10 * 1024 * 1024 } }) },
        { "10 MB of text",
          jsonObject({ { "status", 200 }, { "repeat", "x" }, { "times", 10 * 1024 * 1024 } }) },
        { "wrong types",
          jsonObject({ { "status", 200 },
                       { "json", jsonObject({ { "presets",
                                                juce::Array<juce::var>{
                                                    1, "two", jsonObject({ { "uuid", 5 } }) } } }) } }) },
    };

    auto manager = makeManager();
    SyncListener listener;
    manager->addListener(&listener);
    ASSERT_TRUE(syncToEnd(*manager, listener)); // gives every file its uuid, sends the tombstone
    // The sync just before has delivered the first tombstone and cleared it, so another is needed
    // for the first case to have something to lose.
    tq::CloudPresetManager::addDeletionTombstone(uuidE);

    for (const auto& c : cases)
    {
        // Snapshot and tombstone count are taken anew for each case, because a tombstone is added
        // at the end of every round and the number can grow.
        const auto before = folderSnapshot();
        const auto tombstones = tq::CloudPresetManager::loadDeletionTombstones().size();
        service.script("POST /presets/sync", juce::Array<juce::var>{ c.action });
        LogTail log;
        ASSERT_TRUE(syncToEnd(*manager, listener)) << c.what;
        EXPECT_EQ(folderSnapshot(), before) << c.what;
        EXPECT_EQ(log.newLines().size(), 1) << c.what << ": " << log.newLines().joinIntoString(" | ");
        // A reply may be taken as a merge that brought nothing, and then the tombstones may go.
        // Only a sync reported as failed has to keep them all.
        if (!listener.results.getLast())
        {
            EXPECT_EQ(tq::CloudPresetManager::loadDeletionTombstones().size(), tombstones) << c.what;
        }
        tq::CloudPresetManager::addDeletionTombstone(uuidE);
    }
    manager->removeListener(&listener);
}

// A uuid of the user's own making is a preset's uuid like any other: it goes
// up, comes down, and a deletion reaches the service by tombstone and by a
// DELETE whose path escapes it.
TEST_F(CloudSync, PresetsWithUuidsOfTheirOwnTakePartInSyncAndDeletion)
{
    const juce::String own = "my-own-id-7", theirs = "their/id 8";
    const auto ownFile = writePreset("Own", own);
    // The second record is a deletion with the local preset's name and a much later date; only its
    // uuid differs. If deletions were matched by name, "Own.prst" would be lost here.
    service.setStoredPresets(
        { serverRecord(theirs, "Theirs", "2025-03-01"), serverRecord("../Own", "Own", "2099-01-01", true) });
    auto manager = makeManager();
    SyncListener listener;
    manager->addListener(&listener);
    ASSERT_TRUE(syncToEnd(*manager, listener));
    EXPECT_TRUE(listener.results.getLast());

    const auto theirsFile = presetFolder().getChildFile("Theirs.prst");
    EXPECT_EQ(uuidAttribute(theirsFile), theirs);
    EXPECT_EQ(uuidAttribute(ownFile), own); // a deletion names its preset's uuid exactly
    const auto stored = [&](const juce::String& uuid)
    {
        for (const auto& preset : service.storedPresets())
            if (preset["uuid"].toString() == uuid)
                return preset;
        return juce::var();
    };
    // The lambda returns a void var for an unknown uuid, and its "deleted" would also read as
    // false. This check makes sure the record exists before its flag is read.
    ASSERT_TRUE(stored(own).isObject());
    EXPECT_FALSE((bool)stored(own)["deleted"]);

    // The service refuses the DELETEs for good: only the tombstones can carry
    // the deletions.
    service.script("DELETE /presets/*", statuses({ 400, 400 }));
    // The files go before the deletions are asked for, so the next sync finds no live presets with
    // these uuids to send.
    ASSERT_TRUE(ownFile.deleteFile() && theirsFile.deleteFile());
    manager->deletePresetAsync(own);
    manager->deletePresetAsync(theirs);
    // Read before settling: the tombstones are in place as soon as the calls return, without
    // waiting for the service to answer the DELETEs.
    EXPECT_EQ(tq::CloudPresetManager::loadDeletionTombstones().size(), 2);
    ASSERT_TRUE(settle(*manager));
    EXPECT_EQ(service.requestsTo("DELETE", "/presets/" + own).size(), 1);
    EXPECT_EQ(service.requestsTo("DELETE", "/presets/their%2Fid%208").size(), 1);

    ASSERT_TRUE(syncToEnd(*manager, listener));
    // Both DELETEs were refused, so the flags can only have come from the tombstones in the second
    // sync. The same sync must not bring the files back.
    EXPECT_TRUE((bool)stored(own)["deleted"]);
    EXPECT_TRUE((bool)stored(theirs)["deleted"]);
    EXPECT_FALSE(ownFile.exists());
    EXPECT_FALSE(theirsFile.exists());
    EXPECT_EQ(tq::CloudPresetManager::loadDeletionTombstones().size(), 0);
    manager->removeListener(&listener);
}

// Every character below U+0020 and U+007F in a preset name goes as JSON that
// the service parses strictly, in the sync and in an upload, and arrives as
// it was.
TEST_F(CloudSync, ControlCharactersInNamesReachTheServiceAsTheyWere)
{
    juce::Array<juce::juce_wchar> controls;
    // Starts at 1 because a zero character would end the string. With U+007F added there are 32
    // characters to test.
    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        controls.add(c);
    controls.add(0x7f);

    // Adding 1 keeps the first uuid from being all zeros. Index 0 gives 31 zeros and "1", index 31
    // gives 30 zeros and "20", so each preset has its own 32-digit uuid.
    const auto uuidFor = [](int i) { return juce::String::toHexString(i + 1).paddedLeft('0', 32); };
    juce::String allOfThem = "All";
    for (int i = 0; i < controls.size(); ++i)
    {
        const auto c = juce::String::charToString(controls[i]);
        // The file name uses the index and only the preset's name holds the control character. The
        // letters on both sides keep it away from the ends, where trimming would remove a tab or a
        // line break.
        writePreset("Control " + juce::String(i), uuidFor(i), "2025-01-01T10:00:00.000+01:00", "C" + c + "!");
        allOfThem += c;
    }
    const juce::String uploaded = "0123456789abcdef0123456789abcdef";

    auto manager = makeManager();
    SyncListener listener;
    manager->addListener(&listener);
    ASSERT_TRUE(syncToEnd(*manager, listener));
    EXPECT_TRUE(listener.results.getLast()); // the service took the sync's body

    juce::StringPairArray names;
    for (const auto& preset : service.storedPresets())
        names.set(preset["uuid"].toString(), preset["name"].toString());
    for (int i = 0; i < controls.size(); ++i)
        EXPECT_EQ(names[uuidFor(i)], "C" + juce::String::charToString(controls[i]) + "!")
            << "U+" << juce::String::toHexString((int)controls[i]);

    // Sent after the sync and by a single upload, so the other way of building a request body is
    // tested as well, with all 32 characters in one name.
    writePreset("All Controls", uploaded, "2025-01-01T10:00:00.000+01:00", allOfThem);
    LogTail log;
    manager->uploadPresetAsync(uploaded);
    ASSERT_TRUE(settle(*manager));
    EXPECT_TRUE(log.hasLineEndingWith("Uploaded preset " + uploaded));
    // Emptied and read again, so the check sees what the service holds after the upload and not
    // the map filled after the sync.
    names.clear();
    for (const auto& preset : service.storedPresets())
        names.set(preset["uuid"].toString(), preset["name"].toString());
    EXPECT_EQ(names[uploaded], allOfThem);
    manager->removeListener(&listener);
}

TEST_F(CloudSync, FailedSyncKeepsTheQueuesAndTellsListeners)
{
    tq::CloudPresetManager::addDeletionTombstone(uuidE);
    // Five failures in a row, so that retries do not reach the service's normal answer and turn
    // this into a merged sync.
    service.script("POST /presets/sync", statuses({ 500, 500, 500, 500, 500 }));
    LogTail log;
    auto manager = makeManager();
    SyncListener listener;
    manager->addListener(&listener);
    ASSERT_TRUE(syncToEnd(*manager, listener));
    // The listener is told of a failed sync too; without that call, syncToEnd would wait until its
    // timeout.
    EXPECT_EQ(listener.results.getLast(), false);
    EXPECT_TRUE(log.hasLineEndingWith("Cloud sync failed (HTTP 500)"));
    EXPECT_EQ(tq::CloudPresetManager::loadDeletionTombstones().size(), 1);
    manager->removeListener(&listener);
}
