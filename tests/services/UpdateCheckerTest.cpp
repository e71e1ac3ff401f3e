// The update checker's rules without any network: versions, the manifest,
// the 24-hour rule, the state file, skip and snooze.

#include "services/UpdateChecker.h"
#include "support/LogTail.h"

#include <gtest/gtest.h>

namespace
{
using tq::UpdateChecker;

constexpr juce::int64 startOfTest = 1800000000000; // a fixed "now", ms since 1970

// Takes the array by reference so that its length is known and a NUL inside survives; size - 1
// drops just the terminator. The "a NUL inside" case below thus keeps all 20 bytes, where a length
// found by searching for the NUL would stop at 18.
template <size_t size>
juce::MemoryBlock bytesOf(const char (&text)[size])
{
    return juce::MemoryBlock(text, size - 1);
}

// For text put together at run time. The byte count leaves out the terminating NUL, so none ends
// up in the file.
juce::MemoryBlock textBytes(const juce::String& text)
{
    return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// A checker on a state file of its own, with a clock the test moves and no feed.
class UpdateCheckerRig : public ::testing::Test
{
protected:
    UpdateCheckerRig()
    {
        // TemporaryFile only picks a free name, so the folder has to be made here. The checker
        // comes after it because its options point into that folder.
        folder.getFile().createDirectory();
        checker = std::make_unique<UpdateChecker>(options());
    }

    UpdateChecker::Options options()
    {
        UpdateChecker::Options o;
        o.stateFile = stateFile();
        o.feedUrl = juce::String();
        // Reads the member at each call, so a test moves time for an existing checker by assigning
        // to now. The capture of this means that no checker may outlive the rig.
        o.clock = [this] { return now.load(); };
        return o;
    }

    juce::File stateFile() const { return folder.getFile().getChildFile("update_state.json"); }

    static UpdateChecker::UpdateInfo update(const juce::String& version)
    {
        return { version, "https://maker.example/page", "https://maker.example/download", "Better sound" };
    }

    // The order matters: members are destroyed from the last to the first, so the checker goes
    // before the clock value it reads and the folder its state file is in.
    juce::TemporaryFile folder;
    std::atomic<juce::int64> now{ startOfTest };
    std::unique_ptr<UpdateChecker> checker;
};

TEST(UpdateVersions, ValidAndInvalidTexts)
{
    // The table marks the limits: eight parts pass and nine fail, nine digits in a part pass and
    // ten fail. 1234567890 would still fit an int, so the limit is on digits and not on overflow.
    // Blanks around the parts and a single v or V in front are accepted; signs, empty parts and
    // trailing letters are not.
    const struct
    {
        const char* text;
        std::vector<int> parts; // empty: invalid
    } cases[] = {
        { "1.0.1", { 1, 0, 1 } },
        { "  V 2.0 ", { 2, 0 } },
        { "v3", { 3 } },
        { "1 . 2", { 1, 2 } },
        { "1.2.3.4.5.6.7.8", { 1, 2, 3, 4, 5, 6, 7, 8 } },
        { "1.0.1.2.3", { 1, 0, 1, 2, 3 } },
        { "123456789.0", { 123456789, 0 } },
        { "1..2", {} },
        { "1.2.3.4.5.6.7.8.9", {} },
        { "1234567890.0", {} },
        { "999999999999.0", {} },
        { "v", {} },
        { "", {} },
        { "1.", {} },
        { ".1", {} },
        { "+1.0", {} },
        { "-1.0", {} },
        { "1.0a", {} },
        { "vv1", {} },
        { "1,0", {} },
    };
    for (const auto& c : cases)
    {
        const auto parsed = UpdateChecker::parseVersion(c.text);
        // For a valid case, value_or turns a failed parse into an empty list. That can't equal the
        // expected parts, so the test fails with the text shown instead of reading an empty
        // optional.
        if (c.parts.empty())
            EXPECT_FALSE(parsed.has_value()) << c.text;
        else
            EXPECT_EQ(parsed.value_or(std::vector<int>{}), c.parts) << c.text;
    }
}

TEST(UpdateVersions, OrderPartByPartWithMissingPartsAsZero)
{
    // Parts compare as numbers: 1.0.10 is above 1.0.9, though as text it would sort below. In
    // 1.0.1 against 1.0.1.0.0.1 the missing fourth, fifth and sixth parts count as 0, and the
    // sixth decides, 0 against 1. One invalid side is enough for no order at all.
    const struct
    {
        const char* a;
        const char* b;
        std::optional<int> order;
    } cases[] = {
        { "1.0.1", "1.0.1", 0 },        { "1.0.1.0", "1.0.1", 0 },      { "1.0.10", "1.0.9", 1 },
        { "1.1", "1.0.1", 1 },          { "1.0", "1.0.1", -1 },         { "v2.0", "1.0.1", 1 },
        { "0.9.99", "1.0.1", -1 },      { "1.0.1", "1.0.1.0.0.1", -1 }, { "1..2", "1.0.1", std::nullopt },
        { "1.0.1", "v", std::nullopt },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(UpdateChecker::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        // An empty order is not equal to 1, so a version that can't be parsed must never count as
        // newer.
        EXPECT_EQ(UpdateChecker::isNewerVersion(c.a, c.b), c.order == 1) << c.a << " vs " << c.b;
    }
}

TEST(UpdateManifest, KeepsTrimmedFieldsAndOnlyWellFormedHttpsLinks)
{
    // The https url keeps this manifest valid; the plain http link is emptied without rejecting
    // the rest. Trimming takes off the blanks but leaves the v of the version in place.
    const auto info = UpdateChecker::parseManifest(
        R"({"version": " v1.2.0 ", "url": " https://maker.example/tarquell ",
            "windowsUrl": "http://maker.example/plain", "notes": "  Faster start. "})");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->version, "v1.2.0");
    EXPECT_EQ(info->url, "https://maker.example/tarquell");
    EXPECT_EQ(info->windowsUrl, ""); // not https: no link
    EXPECT_EQ(info->notes, "Faster start.");
}

TEST(UpdateManifest, HostileOrMalformedManifestsAreRejected)
{
    // The raw strings pass \" and \n on as JSON escapes, so the quote and the line break appear in
    // the link only after parsing. The javascript case needs the j delimiter because its text
    // contains )" itself. Capital HTTPS and a user name before the host are refused as well.
    const char* rejected[] = {
        "",
        "not json",
        R"(["version", "2.0"])",
        R"("2.0")",
        R"({"version": "2.0", "windowsUrl": "https://maker.example/d")",    // truncated
        R"({"windowsUrl": "https://maker.example/d"})",                     // no version
        R"({"version": "2.0", "windowsUrl": ["https://maker.example/d"]})", // a list is no link
        R"({"version": true, "windowsUrl": "https://maker.example/d"})",
        R"({"version": "1.0.1.2.3.4.5.6.7", "windowsUrl": "https://maker.example/d"})",
        R"({"version": "v", "windowsUrl": "https://maker.example/d"})",
        R"({"version": "999999999999.0", "windowsUrl": "https://maker.example/d"})",
        R"({"version": "2.0", "windowsUrl": "http://maker.example/d"})", // only plain http
        R"({"version": "2.0", "windowsUrl": "https://maker.example/\"; touch pwned"})",
        R"({"version": "2.0", "windowsUrl": "https://maker.example/a\nb"})",
        R"j({"version": "2.0", "windowsUrl": "javascript:alert(1)"})j",
        R"({"version": "2.0", "windowsUrl": "HTTPS://maker.example/d"})",
        R"({"version": "2.0", "windowsUrl": "https://user@maker.example/d"})",
    };
    for (const auto* text : rejected)
        EXPECT_FALSE(UpdateChecker::parseManifest(text).has_value()) << text;

    // Bounded: a manifest larger than the limit is not even parsed.
    const auto padding = juce::String::repeatedString(" ", (int)UpdateChecker::maxManifestBytes);
    // Blanks after the object are legal JSON and the object itself is valid, so size is the only
    // ground for refusal. The total exceeds the limit by the length of the object.
    EXPECT_FALSE(
        UpdateChecker::parseManifest(R"({"version": "2.0", "windowsUrl": "https://m.example/d"})" + padding));
}

TEST(UpdateManifest, ValuesThatAreNotStringsAreReadAsTheirText)
{
    const auto info = UpdateChecker::parseManifest(R"({"version": 2, "url": true, "notes": {"a": 1},
        "windowsUrl": "https://maker.example/d"})");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->version, "2");
    // The value true becomes the text "true", which is no https link, so it is emptied. The
    // manifest stays valid through its windowsUrl.
    EXPECT_EQ(info->url, "");
    EXPECT_EQ(info->notes, R"({"a": 1})");
    EXPECT_EQ(UpdateChecker::parseManifest(
                  R"({"version": 2.5, "windowsUrl": "https://m.example/d", "notes": null})")
                  ->version,
              "2.5");
}

TEST(UpdateManifest, AnHttpsUrlAloneIsValid)
{
    const auto info = UpdateChecker::parseManifest(R"({"version": "2.0", "url": "https://maker.example/d"})");
    ASSERT_TRUE(info.has_value());
    // Either link makes a manifest valid for the parser. Whether such an update is offered is
    // decided later: the UpdateFeed tests show that one without a windowsUrl is not.
    EXPECT_TRUE(info->windowsUrl.isEmpty());
}

TEST(UpdateDailyRule, EdgesOfTheTwentyFourHours)
{
    // 86400000 ms are 24 hours, and exactly that age is due while one millisecond less is not.
    // Zero and negative times count as never checked. A time in the future is due too, or a clock
    // once set wrong could hold back checks until that time came.
    const struct
    {
        juce::int64 lastCheckMs;
        bool due;
    } cases[] = {
        { 0, true },
        { -5, true },
        { startOfTest - 86399999, false },
        { startOfTest - 86400000, true },
        { startOfTest - 1, false },
        { startOfTest, false },
        { startOfTest + 60000, true }, // a minute in the future
    };
    for (const auto& c : cases)
    {
        UpdateChecker::State state;
        state.lastCheckMs = c.lastCheckMs;
        EXPECT_EQ(UpdateChecker::isCheckDue(state, startOfTest), c.due) << "lastCheckMs " << c.lastCheckMs;
    }
}

TEST_F(UpdateCheckerRig, StateFileIsMultiLineJsonWithCrLfInKeyOrder)
{
    checker->updateState(
        [](UpdateChecker::State& s)
        {
            s.lastCheckMs = 1700000000123;
            s.skippedVersion = "v2.0";
        });
    // The whole text is compared, so there is no line break after the closing brace, and the
    // untouched snoozeUntilMs is still written as 0. The time is too large for 32 bits and must
    // come through in full.
    EXPECT_EQ(stateFile().loadFileAsString(),
              "{\r\n  \"lastCheckMs\": 1700000000123,\r\n  \"skippedVersion\": \"v2.0\",\r\n"
              "  \"snoozeUntilMs\": 0\r\n}");

    // A change starts from the file, not from a copy in memory.
    stateFile().replaceWithText(R"({"lastCheckMs": 5, "skippedVersion": "3.0", "snoozeUntilMs": 7})");
    // The checker wrote other values itself a moment ago. Had it kept them, this update would
    // bring back 1700000000123 and v2.0 in place of the 5 and 3.0 now in the file.
    checker->updateState([](UpdateChecker::State& s) { s.snoozeUntilMs = 9; });
    const auto state = checker->loadState();
    EXPECT_EQ(state.lastCheckMs, 5);
    EXPECT_EQ(state.skippedVersion, "3.0");
    EXPECT_EQ(state.snoozeUntilMs, 9);
}

TEST_F(UpdateCheckerRig, UnreadableStateFilesReadAsFreshAndAreWrittenBackWhole)
{
    // Several of these hold a readable lastCheckMs of 5, which must still be dropped: a file is
    // taken whole or not at all. The string "5" is not converted to a number. The deeply nested
    // text is 24 characters plus the limit less 32, so it stays 8 bytes under the size limit and
    // fails for its depth.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "garbage", bytesOf("\x01garbage{{") },
        { "truncated", bytesOf("{\"lastCheckMs\": 17000") },
        { "not UTF-8", bytesOf("{\"skippedVersion\": \"\xff\xfe\", \"lastCheckMs\": 5}") },
        { "a NUL inside", bytesOf("{\"lastCheckMs\": 5}\0{") },
        { "not an object", bytesOf("[1, 2]") },
        { "wrong types", bytesOf("{\"lastCheckMs\": \"5\", \"skippedVersion\": 2}") },
        { "nested too deep",
          textBytes("{\"lastCheckMs\": 5, \"x\": " +
                    juce::String::repeatedString("[", (int)UpdateChecker::maxStateFileBytes - 32)) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        stateFile().replaceWithData(c.bytes.getData(), c.bytes.getSize());
        const auto state = checker->loadState();
        EXPECT_EQ(state.lastCheckMs, 0);
        EXPECT_EQ(state.skippedVersion, "");
        EXPECT_EQ(state.snoozeUntilMs, 0);

        checker->updateState([](UpdateChecker::State& s) { s.snoozeUntilMs = 42; });
        UpdateChecker::State expected;
        expected.snoozeUntilMs = 42;
        // Equality with a fresh state plus the one change shows that nothing of the damaged file
        // is carried over.
        EXPECT_EQ(stateFile().loadFileAsString(), UpdateChecker::stateToJson(expected));
    }

    // Oversized files are not even read.
    stateFile().replaceWithText(R"({"lastCheckMs": 5)" +
                                juce::String::repeatedString(" ", (int)UpdateChecker::maxStateFileBytes) +
                                "}");
    // The blanks stand inside the object, so the text is valid JSON and would give 5 if it were
    // read.
    EXPECT_EQ(checker->loadState().lastCheckMs, 0);
}

TEST_F(UpdateCheckerRig, TheStateFolderIsCreatedBeforeWriting)
{
    UpdateChecker::Options o = options();
    // Neither a nor b exists yet, and snoozing has to save the state, so that one call must create
    // both levels.
    o.stateFile = folder.getFile().getChildFile("a/b/update_state.json");
    UpdateChecker nested(o);
    nested.snoozeReminder();
    EXPECT_TRUE(o.stateFile.existsAsFile());
}

TEST_F(UpdateCheckerRig, APendingUpdateIsTakenOnceAndCanBeHandedBack)
{
    EXPECT_FALSE(checker->takePendingUpdate().has_value());
    checker->setPendingUpdate(update("2.0"));
    const auto taken = checker->takePendingUpdate();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->version, "2.0");
    EXPECT_EQ(taken->windowsUrl, "https://maker.example/download");
    EXPECT_FALSE(checker->takePendingUpdate().has_value());

    // Taking empties the slot. A caller that could not show the update passes the same object
    // back, and it is offered once more.
    checker->setPendingUpdate(*taken);
    EXPECT_TRUE(checker->takePendingUpdate().has_value());
}

TEST_F(UpdateCheckerRig, ASkippedVersionIsNotOfferedButAnotherIs)
{
    tq::test::LogTail log;
    checker->skipVersion("2.0");
    EXPECT_TRUE(log.hasLineEndingWith("Update v2.0 skipped by user"));
    EXPECT_EQ(checker->loadState().skippedVersion, "2.0");

    checker->setPendingUpdate(update("2.0"));
    // A refused take empties the slot as well, so a skipped update does not wait there for a later
    // change of the state.
    EXPECT_FALSE(checker->takePendingUpdate().has_value());
    EXPECT_FALSE(checker->takePendingUpdate().has_value()); // consumed

    checker->setPendingUpdate(update("2.1"));
    EXPECT_TRUE(checker->takePendingUpdate().has_value());
}

TEST_F(UpdateCheckerRig, ASnoozeHoldsForSevenDaysEvenInANewProcess)
{
    tq::test::LogTail log;
    checker->snoozeReminder();
    EXPECT_TRUE(log.hasLineEndingWith("Update reminder snoozed"));
    EXPECT_EQ(checker->loadState().snoozeUntilMs, startOfTest + UpdateChecker::snoozeMs);

    // A fresh checker stands for a new process reading the same file.
    checker = std::make_unique<UpdateChecker>(options());
    // The snooze ends exactly at startOfTest + snoozeMs: one millisecond before, it still holds,
    // and at that time the update is offered.
    for (const auto at : { startOfTest, startOfTest + UpdateChecker::snoozeMs - 1 })
    {
        now = at;
        // Set again in each round, so that the refusal comes from the snooze and not from an empty
        // slot.
        checker->setPendingUpdate(update("2.0"));
        EXPECT_FALSE(checker->takePendingUpdate().has_value()) << "at +" << (at - startOfTest);
    }
    now = startOfTest + UpdateChecker::snoozeMs;
    checker->setPendingUpdate(update("2.0"));
    EXPECT_TRUE(checker->takePendingUpdate().has_value());
}

} // namespace
