#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tq
{

// Tells the user when the maker has published a newer version. Once per
// process a background check runs; at most once a day (across processes,
// through "update_state.json") it downloads the update manifest, and a newer
// version that the user has neither skipped nor snoozed is held as pending
// until an editor takes it. One per process, shared by every plug-in instance.
class UpdateChecker
{
public:
    struct UpdateInfo
    {
        juce::String version; // the manifest's text, trimmed; a leading "v" stays
        juce::String url;
        juce::String windowsUrl; // the download page the banner opens
        juce::String notes;
    };

    struct State
    {
        juce::int64 lastCheckMs = 0; // start of the last check, ms since 1970 UTC
        juce::String skippedVersion;
        juce::int64 snoozeUntilMs = 0;
    };

    // What a checker works with. The process-wide one uses the defaults; tests
    // build their own with a state file, feed and clock of their choosing.
    struct Options
    {
        juce::File stateFile;                // none: "update_state.json" in the per-user data folder
        std::optional<juce::String> feedUrl; // unset: the online settings' feed, read when the check starts
        std::function<juce::int64()> clock;  // empty: juce::Time::currentTimeMillis
        int connectionTimeoutMs = 5000;
    };

    static constexpr const char* runningVersion = "1.0.1";
    static constexpr juce::int64 checkIntervalMs = 86400000; // 24 hours
    static constexpr juce::int64 snoozeMs = 604800000;       // 7 days
    static constexpr juce::int64 maxManifestBytes = 64 * 1024;
    static constexpr int maxManifestRedirects = 5; // each to https (or loopback) only
    static constexpr juce::int64 maxStateFileBytes = 64 * 1024;

    // The process-wide checker, built on first use and destroyed when the
    // plug-in file unloads.
    static UpdateChecker& getInstance();

    UpdateChecker();
    explicit UpdateChecker(Options options);
    ~UpdateChecker();

    // Starts the process's one check on a thread of its own; later calls do
    // nothing. Message thread.
    void checkAsync();

    // The pending update, consumed by this call, unless it has since been
    // skipped or snoozed. Message thread.
    std::optional<UpdateInfo> takePendingUpdate();

    // Hands an update back so the next editor shows it again.
    void setPendingUpdate(const UpdateInfo& info);

    void skipVersion(const juce::String& version);
    void snoozeReminder(); // for seven days

    // The check itself; blocks on the network. Never on the message thread.
    void runCheck();

    // Whether a check started by checkAsync is still running.
    bool isCheckRunning() const;

    juce::File getStateFile() const;

    // The state file's content; a missing, oversized, non-UTF-8 or malformed
    // file reads as the empty state.
    State loadState() const;

    // One read-modify-write of the state file under the state lock, starting
    // from the file's current content and writing all three keys back.
    void updateState(const std::function<void(State&)>& change);

    // A version text: optional blanks, an optional "v" or "V", then 1 to 8
    // dot-separated parts of 1 to 9 decimal digits each. None when invalid.
    static std::optional<std::vector<int>> parseVersion(const juce::String& text);

    // -1, 0 or 1 as a is older than, equal to or newer than b (missing parts
    // count as 0); none when either is invalid.
    static std::optional<int> compareVersions(const juce::String& a, const juce::String& b);
    static bool isNewerVersion(const juce::String& a, const juce::String& b);

    // The manifest's update, or none when it is not a JSON object, the
    // version is invalid or no link is usable. A field that is not a string
    // is read as its JSON text ({"version": 2} is version "2").
    static std::optional<UpdateInfo> parseManifest(const juce::String& text);

    // Whether the 24-hour rule lets a check run now: no check since 24 hours,
    // or a last check time that is unset or in the future.
    static bool isCheckDue(const State& state, juce::int64 nowMs);

    // The state file's text for a state, and a state read back from a file.
    static juce::String stateToJson(const State& state);
    static State readStateFile(const juce::File& file);

    struct Shared; // co-owned by the checker and its running check

private:
    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE(UpdateChecker)
};

} // namespace tq
