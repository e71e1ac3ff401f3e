// Upload, remote delete and send against the fake service: the retry and
// re-authentication rules, the token and its file, and the texts the share
// dialog shows.

#include "services/CloudTestRig.h"
#include "services/SessionToken.h"

#include <sys/stat.h>

using namespace tq::test;

namespace
{
const juce::String uuidA = "1a2b3c4d5e6f708192a3b4c5d6e7f809";

// Keeps only the nine permission bits of the mode, so a regular file's 0100600 comes back as 0600.
// A failed stat gives -1, which equals no real mode.
int modeOf(const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 ? (int)(info.st_mode & 0777) : -1;
}
} // namespace

class CloudPresetCalls : public CloudTestRig
{
};

// Both uploads go through one manager, and settling between them makes the second start after the
// first has ended. The token from the first exchange serves both, so the service sees one exchange
// but two POSTs. The manager is gone before the token file is read by a new one.
TEST_F(CloudPresetCalls, UploadExchangesTheCredentialOnceAndKeepsTheTokenPrivate)
{
    writePreset("Pad A", uuidA);
    LogTail log;
    {
        auto manager = makeManager();
        manager->uploadPresetAsync(uuidA);
        ASSERT_TRUE(settle(*manager));
        manager->uploadPresetAsync(uuidA);
        ASSERT_TRUE(settle(*manager));
    }

    EXPECT_EQ(service.requestsTo("POST", "/auth/token").size(), 1);
    const auto uploads = service.requestsTo("POST", "/presets");
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_TRUE(uploads[0]["headers"]["authorization"].toString().startsWith("Bearer "));
    const auto body = juce::JSON::parse(uploads[0]["body"].toString());
    EXPECT_EQ(body["uuid"].toString(), uuidA);
    EXPECT_EQ(body["name"].toString(), "Pad A");
    EXPECT_TRUE(body["data"].toString().startsWith("<?xml"));
    // The second upload of the same uuid meets 409 and becomes a PATCH.
    EXPECT_EQ(service.requestsTo("PATCH", "/presets/" + uuidA).size(), 1);
    // Lines are matched by their ending, so whatever stands before the message plays no part. The
    // count must be 2: an upload that ends in a PATCH logs the same success text as one that ends
    // in a POST.
    int uploaded = 0;
    for (const auto& line : log.newLines())
        uploaded += line.endsWith("Uploaded preset " + uuidA) ? 1 : 0;
    EXPECT_EQ(uploaded, 2);

    const auto tokenFile = tq::CloudPresetManager::getTokenFile();
    ASSERT_TRUE(tokenFile.existsAsFile());
    // The file is for its owner alone to read and write, and its folder for its owner alone to
    // enter. The numbers are octal, as modeOf returns them.
    EXPECT_EQ(modeOf(tokenFile), 0600);
    EXPECT_EQ(modeOf(tokenFile.getParentDirectory()), 0700);

    // A new manager takes the stored token and needs no exchange.
    auto again = makeManager();
    EXPECT_TRUE(again->hasValidToken());
    EXPECT_EQ(again->getToken(), tokenFile.loadFileAsString());
}

// The manager starts with a token it has no reason to replace by itself, so the first POST goes
// out with it and is refused. One exchange follows and the POST is repeated: two POSTs, one
// exchange, and a single success line, since the refused attempt is not logged as an upload.
TEST_F(CloudPresetCalls, RefusedBearerLeadsToOneNewExchange)
{
    writePreset("Pad A", uuidA);
    credentials->set(credentials->readyToken, "stale.token");
    LogTail log;
    {
        auto manager = makeManager();
        manager->uploadPresetAsync(uuidA);
        ASSERT_TRUE(settle(*manager));
    }
    EXPECT_EQ(service.requestsTo("POST", "/presets").size(), 2);
    EXPECT_EQ(service.requestsTo("POST", "/auth/token").size(), 1);
    int uploaded = 0;
    for (const auto& line : log.newLines())
        uploaded += line.endsWith("Uploaded preset " + uuidA) ? 1 : 0;
    EXPECT_EQ(uploaded, 1);
}

TEST_F(CloudPresetCalls, ExpiredTokenIsReplacedBeforeTheRequest)
{
    writePreset("Pad A", uuidA);
    // Expiry is in whole seconds since the epoch, so the millisecond clock is divided by 1000. The
    // token still has 30 seconds to run, which is inside the one-minute margin: it counts as
    // invalid although its time is not up.
    credentials->set(credentials->readyToken,
                     service.issueToken(juce::Time::currentTimeMillis() / 1000 + 30));
    auto manager = makeManager();
    EXPECT_FALSE(manager->hasValidToken()); // within a minute of its expiry
    manager->uploadPresetAsync(uuidA);
    ASSERT_TRUE(settle(*manager));
    // One exchange and one stored preset show that the new token was fetched first and then used
    // for the upload.
    EXPECT_EQ(service.requestsTo("POST", "/auth/token").size(), 1);
    EXPECT_EQ(service.storedPresets().size(), 1);
}

TEST_F(CloudPresetCalls, TransientFailuresAreRetriedFiveTimesThenQueued)
{
    writePreset("Pad A", uuidA);
    // One 503 for each attempt allowed. A sixth attempt would meet the service's own answer, and
    // the count of five below would fail.
    service.script("POST /presets", statuses({ 503, 503, 503, 503, 503 }));
    LogTail log;
    {
        auto manager = makeManager();
        manager->uploadPresetAsync(uuidA);
        ASSERT_TRUE(settle(*manager));
    }
    const auto attempts = service.requestsTo("POST", "/presets");
    ASSERT_EQ(attempts.size(), 5);
    // Waits of about 1, 2, 4 and 8 times the first (20 ms in tests).
    for (int i = 1; i < 5; ++i)
    {
        const auto gap = (juce::int64)attempts[i]["timeMs"] - (juce::int64)attempts[i - 1]["timeMs"];
        // The shift doubles the wait each time: 20, 40, 80 and 160 ms for i = 1 to 4. A tenth is
        // allowed off, so the gaps must be at least 18, 36, 72 and 144 ms. There is no upper
        // limit, because a busy machine can stretch any gap.
        const int base = 20 << (i - 1);
        EXPECT_GE(gap, base - base / 10) << i;
    }
    EXPECT_TRUE(log.hasLineEndingWith(juce::String::fromUTF8("(HTTP 503) \xe2\x80\x94 queued")));
    EXPECT_EQ(tq::CloudPresetManager::loadPendingUploads(), juce::StringArray{ uuidA });
    EXPECT_TRUE(log.hasLineEndingWith("Queued preset upload for later retry: " + uuidA));
}

TEST_F(CloudPresetCalls, AStatusWhoseTransferFailsIsATransientFailure)
{
    // A 201 whose transfer breaks off afterwards is no answer: the upload
    // is retried and queued, never counted as done.
    const struct
    {
        const char* what;
        // The action stands for one reply. The second case sends 20 headers of 20000 characters,
        // 400000 in all, so the transfer fails in the headers rather than in the body.
        juce::var action;
    } cases[] = {
        { "body cut short", jsonObject({ { "status", 201 }, { "cutShort", "{\"ok\"" } }) },
        { "headers beyond the client's limit",
          jsonObject({ { "status", 201 },
                       { "headers", 20 },
                       { "headerValue", juce::String::repeatedString("a", 20000) } }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The reset clears the requests recorded for the previous case, so each case counts its
        // own five. The pending queue is kept on the client's side and has to be emptied
        // separately, or the entry left by the first case would satisfy the queue check of the
        // second.
        service.control("/_control/reset");
        tq::CloudPresetManager::removePendingUpload(uuidA);
        writePreset("Pad A", uuidA);
        service.script("POST /presets",
                       juce::Array<juce::var>{ c.action, c.action, c.action, c.action, c.action });
        LogTail log;
        auto manager = makeManager();
        manager->uploadPresetAsync(uuidA);
        ASSERT_TRUE(settle(*manager));

        EXPECT_EQ(service.requestsTo("POST", "/presets").size(), 5);
        // The log gives status 0, not the 201 that was received: a broken transfer discards the
        // status along with the reply.
        EXPECT_TRUE(log.hasLineEndingWith(juce::String::fromUTF8("(HTTP 0) \xe2\x80\x94 queued")));
        EXPECT_FALSE(log.hasLineEndingWith("Uploaded preset " + uuidA));
        EXPECT_EQ(tq::CloudPresetManager::loadPendingUploads(), juce::StringArray{ uuidA });
    }
}

TEST_F(CloudPresetCalls, FinalStatusesDecideTheQueue)
{
    writePreset("Pad A", uuidA);
    // Queued beforehand, so that an empty queue at the end shows a removal and not merely that
    // nothing was added.
    tq::CloudPresetManager::addPendingUpload(uuidA);

    // 429 then 201: retried, then taken off the queue.
    service.script("POST /presets", statuses({ 429 }));
    auto manager = makeManager();
    manager->uploadPresetAsync(uuidA);
    ASSERT_TRUE(settle(*manager));
    // Request counts run on through this test: 2 here for the 429 and its retry, then 3 below,
    // since the 404 adds a single POST.
    EXPECT_EQ(service.requestsTo("POST", "/presets").size(), 2);
    EXPECT_TRUE(tq::CloudPresetManager::loadPendingUploads().isEmpty());

    // A refusal for good is logged and not queued; 404 is sent once.
    tq::CloudPresetManager::addPendingUpload(uuidA);
    service.script("POST /presets", statuses({ 404 }));
    LogTail log;
    manager->uploadPresetAsync(uuidA);
    ASSERT_TRUE(settle(*manager));
    EXPECT_EQ(service.requestsTo("POST", "/presets").size(), 3);
    EXPECT_TRUE(log.hasLineEndingWith("Cloud upload failed for " + uuidA + " (HTTP 404)"));
    // A final refusal takes the entry off the queue just as a success does, so a later sync does
    // not try it again.
    EXPECT_TRUE(tq::CloudPresetManager::loadPendingUploads().isEmpty());
}

TEST_F(CloudPresetCalls, DeleteLeavesATombstoneAndLogsOnlyRealFailures)
{
    service.setStoredPresets({ serverRecord(uuidA, "Pad A", "2025") });
    auto manager = makeManager();
    LogTail log;

    manager->deletePresetAsync(uuidA); // 204
    ASSERT_TRUE(settle(*manager));
    manager->deletePresetAsync(uuidA); // 404
    ASSERT_TRUE(settle(*manager));
    // The star covers whatever uuid follows in the path. Only the next DELETE is scripted to get
    // 400; the two before it got the service's own answers.
    service.script("DELETE /presets/*", statuses({ 400 }));
    manager->deletePresetAsync(uuidA);
    ASSERT_TRUE(settle(*manager));

    EXPECT_EQ(service.requestsTo("DELETE", "/presets/" + uuidA).size(), 3);
    // Three deletes, one line: 204 and 404 both mean the preset is no longer there, so only the
    // 400 is logged.
    EXPECT_EQ(log.newLines().size(), 1);
    EXPECT_TRUE(log.hasLineEndingWith("Cloud delete failed for " + uuidA + " (HTTP 400)"));
    // A tombstone is added for each call, whatever the service answers, and repeats of one uuid
    // are not merged. Three deletes of the same preset therefore leave three entries, and the next
    // delete makes four.
    EXPECT_EQ(tq::CloudPresetManager::loadDeletionTombstones().size(), 3);

    // A uuid of any form is deleted too, escaped into one path segment.
    manager->deletePresetAsync("../../x");
    ASSERT_TRUE(settle(*manager));
    EXPECT_EQ(tq::CloudPresetManager::loadDeletionTombstones().size(), 4);
    // The slashes become %2F while the dots stay as they are: with no bare slash left, "../../x"
    // is one segment and cannot climb out of "/presets/".
    EXPECT_EQ(service.requestsTo("DELETE", "/presets/..%2F..%2Fx").size(), 1);
}

TEST_F(CloudPresetCalls, DotUuidsStayInTheirOwnPathSegment)
{
    // "." and ".." would be dot segments: folded, they would send the PATCH
    // and the DELETE (with the bearer token) to "/presets/" or "/".
    const struct
    {
        const char* uuid;
        const char* path;
    } cases[] = { { ".", "/presets/%2E" }, { "..", "/presets/%2E%2E" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uuid);
        service.control("/_control/reset");
        // Both cases write a preset called "Dots", so the folder is emptied to keep the first
        // case's file, with its other uuid, out of the second.
        presetFolder().deleteRecursively();
        presetFolder().createDirectory();
        writePreset("Dots", c.uuid);
        // The service already holds this uuid, so the POST conflicts and the upload goes on to the
        // PATCH. The old name differs from the local one, which lets the stored name show that the
        // PATCH reached the right record.
        service.setStoredPresets({ serverRecord(c.uuid, "Old name", "2025") });
        LogTail log;
        auto manager = makeManager();

        manager->uploadPresetAsync(c.uuid); // 409, then the PATCH
        ASSERT_TRUE(settle(*manager));
        manager->deletePresetAsync(c.uuid);
        ASSERT_TRUE(settle(*manager));

        EXPECT_EQ(service.requestsTo("PATCH", c.path).size(), 1);
        EXPECT_EQ(service.requestsTo("DELETE", c.path).size(), 1);
        // Looks at every request, not only the expected ones, so that a folded path such as "/"
        // would be caught here even if the counts above were right.
        for (const auto& request : service.requests())
            EXPECT_TRUE(request["path"].toString() == "/auth/token" ||
                        request["path"].toString().startsWith("/presets"))
                << request["path"].toString();
        const auto stored = service.storedPresets();
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0]["name"].toString(), "Dots");
        // The service keeps a deleted preset as a record with its flag set, so the list still has
        // one entry after the DELETE.
        EXPECT_TRUE((bool)stored[0]["deleted"]);
        EXPECT_TRUE(log.hasLineEndingWith("Uploaded preset " + juce::String(c.uuid)));
        EXPECT_FALSE(log.newLines().joinIntoString("\n").contains("Cloud delete failed"));
    }
}

TEST_F(CloudPresetCalls, SendReportsTheServiceTextsOnTheMessageThread)
{
    auto manager = makeManager();
    // Each row pairs a reply with the text the caller gets. An error text in the reply is passed
    // on as it is, and a bare 400 gets a fixed text. A 200 is not enough for success: with "{}" as
    // its body it is reported as a failure, with the status in the text.
    const struct
    {
        const char* recipient;
        juce::var script; // void: the service's own answer
        bool ok;
        juce::String message;
    } cases[] = {
        { "alice", {}, true, "Sent to @alice." },
        { "nobody", {}, false, "User not found." },
        { "carol",
          juce::Array<juce::var>{ jsonObject(
              { { "status", 404 }, { "json", jsonObject({ { "error", "No such user: carol" } }) } }) },
          false, "No such user: carol" },
        { "bob", juce::Array<juce::var>{ jsonObject({ { "status", 400 } }) }, false, "Send rejected." },
        { "bob", juce::Array<juce::var>{ jsonObject({ { "status", 200 }, { "body", "{}" } }) }, false,
          "Send failed (HTTP 200)" },
        { "bob", juce::Array<juce::var>{ jsonObject({ { "status", 418 }, { "body", "[[" } }) }, false,
          "Send failed (HTTP 418)" },
    };

    for (const auto& c : cases)
    {
        if (!c.script.isVoid())
            service.script("POST /sharing/send", c.script);
        int calls = 0;
        // Starts as the opposite of the expected result, so a callback that never ran could not
        // pass the check by chance.
        bool ok = !c.ok;
        juce::String message;
        manager->sendPresetAsync(uuidA, c.recipient,
                                 [&](bool resultOk, const juce::String& text)
                                 {
                                     EXPECT_TRUE(
                                         juce::MessageManager::getInstance()->isThisTheMessageThread());
                                     ++calls;
                                     ok = resultOk;
                                     message = text;
                                 });
        ASSERT_TRUE(settle(*manager));
        // Exactly one call per send, for failures as well as successes; settle also delivers
        // messages posted late, so a second call would be counted.
        EXPECT_EQ(calls, 1) << c.recipient;
        EXPECT_EQ(ok, c.ok) << c.recipient;
        EXPECT_EQ(message, c.message) << c.recipient;
    }

    // The recipient reaches the service only inside JSON.
    const auto sent = service.requestsTo("POST", "/sharing/send");
    // Entry 0 belongs to the first row of the table, since requests are listed in the order they
    // were made.
    EXPECT_EQ(juce::JSON::parse(sent[0]["body"].toString())["recipientUsername"].toString(), "alice");

    // An empty recipient is answered on the client's side: the callback still gets a text, and the
    // number of requests does not move.
    const auto before = service.requests().size();
    juce::String missing;
    manager->sendPresetAsync(uuidA, "", [&](bool, const juce::String& text) { missing = text; });
    pumpMessages(50);
    EXPECT_EQ(missing, "Missing preset or recipient username.");
    EXPECT_EQ(service.requests().size(), before);
}

TEST_F(CloudPresetCalls, SendWithoutCredentialCannotAuthenticate)
{
    // With no credential there is nothing to exchange for a token. The send ends before the
    // network is used, so not even a request to "/auth/token" is recorded.
    credentials->set(credentials->credential, {});
    auto manager = makeManager();
    juce::String message;
    manager->sendPresetAsync(uuidA, "alice", [&](bool, const juce::String& text) { message = text; });
    ASSERT_TRUE(settle(*manager));
    EXPECT_EQ(message, "Could not authenticate with the server.");
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(CloudPresetCalls, WithoutSettingsNothingIsSentAndNothingFails)
{
    writePreset("Pad A", uuidA);
    // Default settings name no service. The task count is read straight after the calls, without
    // settling, since no task may have been started; the delete must not leave a tombstone file
    // either.
    auto manager = makeManager(tq::OnlineSettings());
    manager->uploadPresetAsync(uuidA);
    manager->syncAsync();
    manager->deletePresetAsync(uuidA);
    EXPECT_EQ(manager->getActiveTaskCount(), 0);
    EXPECT_FALSE(tq::CloudPresetManager::getDeletionsFile().exists());
    EXPECT_TRUE(service.requests().isEmpty());
}
