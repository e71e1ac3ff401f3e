#include "services/UpdateChecker.h"

#include "core/base/DataFolders.h"
#include "core/base/PluginLog.h"
#include "services/HttpRequest.h"
#include "services/OnlineSettings.h"
#include "services/OwnerOnlyFiles.h"

#include <atomic>
#include <mutex>

namespace tq
{

// Everything a check touches. The check's thread holds a reference of its
// own, so a check still on the wire when the checker's unload wait runs out
// finds all of it still there; after shuttingDown it records nothing.
struct UpdateChecker::Shared
{
    explicit Shared(Options o)
        : options(std::move(o))
    {
    }

    juce::int64 now() const { return options.clock ? options.clock() : juce::Time::currentTimeMillis(); }

    juce::File stateFile() const
    {
        if (options.stateFile != juce::File())
            return options.stateFile;
        return DataFolders::userDataFolder().getChildFile("update_state.json");
    }

    juce::String feedUrl() const
    {
        return options.feedUrl.has_value() ? *options.feedUrl : OnlineSettings::forProcess().updateFeedUrl;
    }

    State loadState() const { return readStateFile(stateFile()); }

    void updateState(const std::function<void(State&)>& change)
    {
        const juce::ScopedLock guard(stateLock);
        auto state = loadState();
        change(state);
        replaceOwnerOnlyFile(stateFile(), stateToJson(state)); // a failed write leaves the old file
    }

    void runCheck();

    const Options options;
    juce::CriticalSection stateLock;
    juce::CriticalSection pendingLock;
    UpdateInfo pending;
    std::atomic<bool> updatePending{ false };
    std::atomic<bool> checkStarted{ false };
    std::atomic<bool> shuttingDown{ false };
    std::atomic<juce::int32> activeChecks{ 0 };

    // Held while a check records its outcome; the destructor takes it to set
    // shuttingDown, so nothing is recorded, logged or offered after that.
    std::mutex recordLock;
    const std::shared_ptr<RequestCanceller> canceller = std::make_shared<RequestCanceller>();
};

namespace
{
void logInfo(const juce::String& line)
{
    PluginLog::instance().log(PluginLog::Info, line);
}
} // namespace

void UpdateChecker::Shared::runCheck()
{
    const auto url = feedUrl();
    if (!OnlineSettings::isAllowedServiceUrl(url))
        return; // no feed configured: nothing is fetched

    const auto nowMs = now();
    if (!isCheckDue(loadState(), nowMs))
        return;

    HttpRequest request;
    request.url = url;
    request.connectionTimeoutMs = options.connectionTimeoutMs;
    request.maxRedirects = maxManifestRedirects; // the feed carries no credential
    request.maxBodyBytes = maxManifestBytes;
    request.canceller = canceller;
    const auto result = request.perform();
    const auto& response = result.response;

    std::lock_guard<std::mutex> guard(recordLock);
    if (shuttingDown.load())
        return;

    // The day's check counts as done whether or not the fetch succeeded.
    updateState([nowMs](State& state) { state.lastCheckMs = nowMs; });

    if (response.statusCode != 200 || (response.body.isEmpty() && !result.bodyTooLarge))
    {
        logInfo("Update check: no manifest (HTTP " + juce::String(response.statusCode) + ")");
        return;
    }

    const auto info = result.bodyTooLarge ? std::nullopt : parseManifest(response.body);
    if (!info.has_value())
    {
        logInfo("Update check: manifest rejected (malformed)");
        return;
    }

    if (!isNewerVersion(info->version, runningVersion) || info->windowsUrl.isEmpty())
        return;

    const auto state = loadState();
    if (state.skippedVersion == info->version || nowMs < state.snoozeUntilMs)
        return;

    {
        const juce::ScopedLock pendingGuard(pendingLock);
        pending = *info;
    }
    updatePending = true;
    logInfo("Update available: v" + info->version + " (running v" + runningVersion + ")");
}

UpdateChecker& UpdateChecker::getInstance()
{
    // The log is built first so that it outlives the checker, whose check may
    // still be logging while the plug-in file unloads.
    PluginLog::instance();
    static UpdateChecker instance;
    return instance;
}

UpdateChecker::UpdateChecker()
    : UpdateChecker(Options())
{
}

UpdateChecker::UpdateChecker(Options options)
    : shared(std::make_shared<Shared>(std::move(options)))
{
}

UpdateChecker::~UpdateChecker()
{
    {
        std::lock_guard<std::mutex> guard(shared->recordLock);
        shared->shuttingDown = true;
    }
    shared->canceller->cancelAll();
    for (int i = 0; i < 60 && shared->activeChecks.load() > 0; ++i)
        juce::Thread::sleep(100);
}

void UpdateChecker::checkAsync()
{
    if (shared->checkStarted.exchange(true))
        return; // one check per process, whatever its outcome

    // A manifest handed in through the environment is offered as it is,
    // without any fetch: the headless host shows the banner this way.
    const auto offered = juce::SystemStats::getEnvironmentVariable("TARQUELL_UPDATE_OFFER", {});
    if (offered.isNotEmpty())
    {
        if (const auto info = parseManifest(offered))
            setPendingUpdate(*info);
        return;
    }

    if (!OnlineSettings::isAllowedServiceUrl(shared->feedUrl()))
        return;

    ++shared->activeChecks;
    const bool launched = juce::Thread::launch(
        [session = shared]
        {
            session->runCheck();
            --session->activeChecks;
        });
    if (!launched)
        --shared->activeChecks;
}

void UpdateChecker::runCheck()
{
    shared->runCheck();
}

bool UpdateChecker::isCheckRunning() const
{
    return shared->activeChecks.load() > 0;
}

std::optional<UpdateChecker::UpdateInfo> UpdateChecker::takePendingUpdate()
{
    if (!shared->updatePending.exchange(false))
        return std::nullopt;

    UpdateInfo info;
    {
        const juce::ScopedLock guard(shared->pendingLock);
        info = shared->pending;
    }

    // Consumed in every case: a skipped or snoozed update is not offered
    // again in this process unless an editor hands it back.
    const auto state = shared->loadState();
    if (state.skippedVersion == info.version || shared->now() < state.snoozeUntilMs)
        return std::nullopt;
    return info;
}

void UpdateChecker::setPendingUpdate(const UpdateInfo& info)
{
    {
        const juce::ScopedLock guard(shared->pendingLock);
        shared->pending = info;
    }
    shared->updatePending = true;
}

void UpdateChecker::skipVersion(const juce::String& version)
{
    updateState([version](State& state) { state.skippedVersion = version; });
    logInfo("Update v" + version + " skipped by user");
}

void UpdateChecker::snoozeReminder()
{
    const auto until = shared->now() + snoozeMs;
    updateState([until](State& state) { state.snoozeUntilMs = until; });
    logInfo("Update reminder snoozed");
}

juce::File UpdateChecker::getStateFile() const
{
    return shared->stateFile();
}

UpdateChecker::State UpdateChecker::loadState() const
{
    return shared->loadState();
}

void UpdateChecker::updateState(const std::function<void(State&)>& change)
{
    shared->updateState(change);
}

} // namespace tq
