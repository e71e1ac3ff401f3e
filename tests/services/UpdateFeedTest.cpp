// The update check against the fake service's manifest route: what is
// fetched, recorded, logged and offered, the redirects it follows, and a
// checker that goes away while its request hangs.

#include "services/FakePresetService.h"
#include "services/UpdateChecker.h"
#include "support/LogTail.h"

#include <gtest/gtest.h>

using namespace tq::test;
using tq::UpdateChecker;

namespace
{
constexpr juce::int64 startOfTest = 1800000000000;

// Valid in all but perhaps the version, so with this manifest the version alone decides whether an
// update is offered.
juce::var manifest(const juce::String& version)
{
    return jsonObject({ { "version", version },
                        { "url", "https://maker.example/tarquell" },
                        { "windowsUrl", "https://maker.example/tarquell/download" },
                        { "notes", "Lighter on the processor." } });
}

// A route's script is a list of answers, used up in order by the requests that arrive. This makes
// that list even for a single answer.
juce::var actions(std::initializer_list<juce::var> list)
{
    return juce::Array<juce::var>(list);
}
} // namespace

class UpdateFeed : public ::testing::Test
{
protected:
    UpdateFeed() { folder.getFile().createDirectory(); }

    UpdateChecker::Options options()
    {
        UpdateChecker::Options o;
        o.stateFile = folder.getFile().getChildFile("update_state.json");
        o.feedUrl = service.baseUrl() + "/updates/tarquell.json";
        o.clock = [this] { return now.load(); };
        // Keeps the timeout case short: the scripted stall of 4.0 seconds must outlast this one
        // second.
        o.connectionTimeoutMs = 1000;
        return o;
    }

    void serve(const juce::var& body) { service.configure(jsonObject({ { "manifest", body } })); }
    // Counts each request that reaches the route, whatever its answer, so redirects that lead back
    // to the feed are counted too.
    int fetches() { return service.requestsTo("GET", "/updates/tarquell.json").size(); }

    // The checkers are locals of the tests and their clock reads now through this, so they are
    // destroyed before the members here.
    FakePresetService service;
    juce::TemporaryFile folder;
    std::atomic<juce::int64> now{ startOfTest };
};

TEST_F(UpdateFeed, OffersOnlyANewerVersionAndRecordsEveryCheck)
{
    ASSERT_TRUE(service.isRunning());
    const struct
    {
        const char* version;
        bool offered;
    } cases[] = {
        { "1.0.2", true }, { "v2.0", true }, { "1.0.1", false }, { "1.0.1.0", false }, { "0.9", false }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        // The clock stands still between rounds. With the last round's state file in place, the
        // check would not be due and nothing would be fetched.
        folder.getFile().getChildFile("update_state.json").deleteFile();
        serve(manifest(c.version));
        LogTail log;
        UpdateChecker checker(options());
        checker.runCheck();

        // Expected in every round, offered or not: the check itself uses up the day, not the
        // finding of an update.
        EXPECT_EQ(checker.loadState().lastCheckMs, startOfTest);
        const auto offer = checker.takePendingUpdate();
        EXPECT_EQ(offer.has_value(), c.offered);
        EXPECT_EQ(
            log.hasLineEndingWith("Update available: v" + juce::String(c.version) + " (running v1.0.1)"),
            c.offered);
        if (offer)
        {
            EXPECT_EQ(offer->version, c.version);
            EXPECT_EQ(offer->windowsUrl, "https://maker.example/tarquell/download");
            EXPECT_EQ(offer->notes, "Lighter on the processor.");
        }
    }
}

TEST_F(UpdateFeed, FetchesAtMostOnceADayAcrossCheckers)
{
    serve(manifest("2.0"));
    // A new checker for each call, so only the state file can carry the time of the last check
    // from one to the next.
    UpdateChecker(options()).runCheck();
    ASSERT_EQ(fetches(), 1);

    // One millisecond short of the interval nothing is fetched; at exactly the interval the next
    // check is due.
    now = startOfTest + UpdateChecker::checkIntervalMs - 1;
    UpdateChecker(options()).runCheck();
    EXPECT_EQ(fetches(), 1);

    now = startOfTest + UpdateChecker::checkIntervalMs;
    UpdateChecker(options()).runCheck();
    EXPECT_EQ(fetches(), 2);
}

TEST_F(UpdateFeed, FailedFetchesAndHostileBodiesOfferNothingAndLogOneLine)
{
    const juce::String oversized =
        juce::String::repeatedString("x", (int)UpdateChecker::maxManifestBytes + 1);
    // Status 0 is logged when no complete answer arrived. The "cut short" text is a whole, valid
    // manifest, so an offer there would mean that a broken transfer had been taken as complete. An
    // empty 200 counts as no manifest, not as a malformed one.
    const struct
    {
        const char* what;
        juce::var action; // the scripted answer of the manifest route
        juce::String line;
    } cases[] = {
        { "404", jsonObject({ { "status", 404 }, { "body", "gone" } }),
          "Update check: no manifest (HTTP 404)" },
        { "empty 200", jsonObject({ { "status", 200 }, { "body", "" } }),
          "Update check: no manifest (HTTP 200)" },
        { "timeout", jsonObject({ { "stall", 4.0 } }), "Update check: no manifest (HTTP 0)" },
        { "cut short",
          jsonObject({ { "cutShort", R"({"version": "9.0", "windowsUrl": "https://m.example/d"})" } }),
          "Update check: no manifest (HTTP 0)" },
        { "not JSON", jsonObject({ { "body", "<html>hello</html>" } }),
          "Update check: manifest rejected (malformed)" },
        { "no link", jsonObject({ { "json", jsonObject({ { "version", 3 } }) } }),
          "Update check: manifest rejected (malformed)" },
        { "malformed version",
          jsonObject(
              { { "json", jsonObject({ { "version", "v" }, { "windowsUrl", "https://m.example/d" } }) } }),
          "Update check: manifest rejected (malformed)" },
        { "shell in the link",
          jsonObject({ { "json", jsonObject({ { "version", "9.0" },
                                              { "windowsUrl", "https://m.example/\"; touch pwned" } }) } }),
          "Update check: manifest rejected (malformed)" },
        { "oversized", jsonObject({ { "body", oversized } }), "Update check: manifest rejected (malformed)" },
        // Nesting deep enough to overflow the stack of a recursive parser,
        // also behind a string in single quotes that holds a double quote.
        { "deep nesting", jsonObject({ { "repeat", "[" }, { "times", 65000 } }),
          "Update check: manifest rejected (malformed)" },
        { "deep nesting after a quote",
          jsonObject({ { "body", "['\"'," + juce::String::repeatedString("[", 65000) } }),
          "Update check: manifest rejected (malformed)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Removes the check recorded by the round before, which would otherwise keep this round's
        // scripted answer from being fetched.
        folder.getFile().getChildFile("update_state.json").deleteFile();
        service.script("GET /updates/tarquell.json", actions({ c.action }));
        LogTail log;
        UpdateChecker checker(options());
        checker.runCheck();

        EXPECT_FALSE(checker.takePendingUpdate().has_value());
        EXPECT_EQ(checker.loadState().lastCheckMs, startOfTest); // the day's check counts as done
        juce::StringArray checkLines;
        // Gathers all lines about updates and not just the expected one, so a second message or an
        // "Update available" beside the refusal fails the test.
        for (const auto& line : log.newLines())
            if (line.contains("Update"))
                checkLines.add(line);
        // Fatal, because checkLines[0] is read next.
        ASSERT_EQ(checkLines.size(), 1) << checkLines.joinIntoString("\n");
        EXPECT_TRUE(checkLines[0].endsWith(c.line)) << checkLines[0];
    }
}

TEST_F(UpdateFeed, SkippedAndSnoozedVersionsAreNotOfferedByTheCheck)
{
    serve(manifest("2.0"));
    {
        // The block ends this checker's life, so the skip reaches the later ones only through the
        // state file. runCheck also writes that file and must leave the skipped version in it.
        UpdateChecker checker(options());
        checker.skipVersion("2.0");
        checker.runCheck();
        EXPECT_FALSE(checker.takePendingUpdate().has_value());
    }

    serve(manifest("2.1"));
    // A full interval on, or the new manifest would not be fetched at all.
    now = startOfTest + UpdateChecker::checkIntervalMs;
    {
        UpdateChecker checker(options());
        checker.runCheck();
        EXPECT_TRUE(checker.takePendingUpdate().has_value()); // a different newer version

        checker.snoozeReminder();
    }

    // One day into a snooze of seven. The third fetch shows that a snooze does not stop the
    // checks; it only holds back the offer.
    now = now + UpdateChecker::checkIntervalMs;
    UpdateChecker checker(options());
    checker.runCheck();
    EXPECT_EQ(fetches(), 3);
    EXPECT_FALSE(checker.takePendingUpdate().has_value());
}

TEST_F(UpdateFeed, AManifestWithOnlyAPageUrlIsNeverOffered)
{
    serve(jsonObject({ { "version", "3.0" }, { "url", "https://maker.example/tarquell" } }));
    LogTail log;
    UpdateChecker checker(options());
    checker.runCheck();
    EXPECT_FALSE(checker.takePendingUpdate().has_value());
    // The manifest is accepted by the parser, so the missing offer comes from the missing
    // windowsUrl and not from a rejection.
    EXPECT_FALSE(log.hasLineEndingWith("(malformed)"));
}

TEST_F(UpdateFeed, FollowsUpToFiveRedirectsAndNeverToPlainHttp)
{
    serve(manifest("2.0"));
    const auto feed = service.baseUrl() + "/updates/tarquell.json";
    // Plain http to a host by name, though it is this very service.
    const auto byName = "http://localhost:" + service.baseUrl().fromLastOccurrenceOf(":", false, false) +
                        "/updates/tarquell.json";
    // Makes one answer per status, all with the same target. When the target is the feed itself,
    // each hop uses up the next answer, and once the list is empty the route serves the manifest
    // again.
    const auto redirects = [](std::initializer_list<int> statuses, const juce::String& target)
    {
        juce::Array<juce::var> list;
        for (int status : statuses)
            list.add(jsonObject({ { "status", status }, { "location", target } }));
        return list;
    };

    // Five redirects and the manifest make 6 fetches. With six redirects there are also 6, the
    // first request and five hops, because the last redirect is not followed. The plain http
    // target is this same service, so following it would show as a second fetch.
    const struct
    {
        const char* what;
        juce::Array<juce::var> answers; // of the feed's route, in order
        bool offered;
        int fetches;
    } cases[] = {
        { "five, each kind", redirects({ 301, 302, 303, 307, 308 }, feed), true, 6 },
        { "six", redirects({ 302, 302, 302, 302, 302, 302 }, feed), false, 6 },
        { "to plain http", redirects({ 302 }, byName), false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts the count of fetches again. The manifest is served after it, so that each round
        // has one to reach at the end of its redirects.
        service.control("/_control/reset");
        serve(manifest("2.0"));
        folder.getFile().getChildFile("update_state.json").deleteFile();
        service.script("GET /updates/tarquell.json", c.answers);
        LogTail log;
        UpdateChecker checker(options());
        checker.runCheck();

        EXPECT_EQ(checker.takePendingUpdate().has_value(), c.offered);
        EXPECT_EQ(fetches(), c.fetches);
        if (!c.offered)
        {
            // The status of the redirect that was not followed is what gets reported.
            EXPECT_TRUE(log.hasLineEndingWith("Update check: no manifest (HTTP 302)"));
        }
    }
}

TEST_F(UpdateFeed, NoFeedMeansNothingFetchedOrRecorded)
{
    serve(manifest("2.0"));
    // Besides no feed at all, another scheme and plain http to a remote host count as no feed.
    for (const auto& feed : juce::StringArray{ "", "ftp://127.0.0.1/updates/tarquell.json",
                                               "http://maker.example/updates/tarquell.json" })
    {
        auto o = options();
        o.feedUrl = feed;
        UpdateChecker checker(o);
        checker.checkAsync();
        checker.runCheck();
        EXPECT_FALSE(checker.isCheckRunning());
        // Not even the time of a check may be recorded, or a usable feed set later would have to
        // wait out the day.
        EXPECT_FALSE(o.stateFile.exists());
    }
    EXPECT_EQ(fetches(), 0);
}

TEST_F(UpdateFeed, RepeatedStartsMakeOneCheckPerChecker)
{
    serve(manifest("2.0"));
    UpdateChecker checker(options());
    checker.checkAsync();
    checker.checkAsync(); // a second editor window of the same process
    // Waits at most 5 seconds, well over the connection timeout. The assertion after it makes sure
    // the fetch count is final.
    for (int i = 0; i < 500 && checker.isCheckRunning(); ++i)
        juce::Thread::sleep(10);
    ASSERT_FALSE(checker.isCheckRunning());
    EXPECT_EQ(fetches(), 1);
    EXPECT_TRUE(checker.takePendingUpdate().has_value());
}

// The checker goes while its request hangs: the check co-owns what it uses
// and records nothing once the checker is gone (the sanitizer builds catch
// any touch of freed memory).
TEST_F(UpdateFeed, ACheckerDestroyedDuringAStalledFetchRecordsNothing)
{
    // The service holds its answer back for 2 seconds and then passes the request on to the
    // ordinary route, so a valid newer version would be there to record.
    service.script("GET /updates/tarquell.json",
                   actions({ jsonObject({ { "delay", 2.0 }, { "pass", true } }) }));
    serve(manifest("2.0"));
    const auto stateFile = options().stateFile;
    LogTail log;
    {
        UpdateChecker checker(options());
        checker.checkAsync();
        // The checker must not be destroyed before its request has reached the service, or the
        // test would pass without a fetch in progress. The wait lasts 3 seconds at most.
        for (int i = 0; i < 300 && fetches() == 0; ++i)
            juce::Thread::sleep(10);
        ASSERT_EQ(fetches(), 1);
    }
    // Half a second longer than the scripted delay, so a late write or log line would have
    // happened before the checks below.
    juce::Thread::sleep(2500); // past the moment the service would have answered
    EXPECT_FALSE(stateFile.exists());
    for (const auto& line : log.newLines())
        EXPECT_FALSE(line.contains("Update")) << line;
}
