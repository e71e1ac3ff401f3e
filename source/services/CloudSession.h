#pragma once

#include "services/AccountCredentialProvider.h"
#include "services/ApiResponse.h"
#include "services/HttpRequest.h"
#include "services/OnlineSettings.h"
#include "services/SignedApiClient.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tq
{

// Everything the cloud preset manager's background tasks use, co-owned by the
// manager and every task: a task that outlives the manager (its request still
// on the wire when the manager's wait ends) finds all of it still there and
// touches nothing else. The manager's own object and its processor are used
// only on the message thread, behind the alive flag.
class CloudSession : public std::enable_shared_from_this<CloudSession>
{
public:
    CloudSession(const OnlineSettings& settings, std::shared_ptr<AccountCredentialProvider> provider);

    const OnlineSettings settings;
    const std::shared_ptr<AccountCredentialProvider> credentialProvider;
    const std::shared_ptr<RequestCanceller> canceller = std::make_shared<RequestCanceller>();
    SignedApiClient client;

    std::atomic<bool> syncInProgress{ false };
    std::atomic<bool> shuttingDown{ false };
    std::atomic<int> activeTasks{ 0 };
    const std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

    // Whether the preset service is configured at all.
    bool isEnabled() const { return settings.hasPresetService(); }

    // Runs task on a new thread that co-owns this session, counted in
    // activeTasks until it returns. False, with nothing counted, when no
    // thread could be started.
    bool launch(std::function<void()> task);

    // Ends the requests on the wire and makes every task stop before its
    // next request, then waits up to the settings' shutdown wait for them.
    void shutDown();

    // Session token, under tokenLock.
    void setToken(const juce::String& token);
    juce::String getToken() const;
    bool hasValidToken() const;
    bool tokenNeedsRefresh() const { return !hasValidToken(); }
    bool ensureToken();
    void requestToken();
    void saveToken();
    void loadToken();

    // The request and retry layer.
    ApiResponse performRequest(const juce::String& method, const juce::String& path,
                               const juce::String& bodyText, juce::int64 maxBodyBytes = 1024 * 1024);
    ApiResponse performRequestWithRetry(const juce::String& method, const juce::String& path,
                                        const juce::String& bodyText, juce::int64 maxBodyBytes = 1024 * 1024);
    static bool isTransientStatus(int status);

    // The wait before retry number attempt + 1 for a base wait, drawn from a
    // random integer in [0, base / 5].
    static int retryWaitMs(int baseMs, int randomPart);

    // One operation with its retries and the one re-authentication after a
    // 401. Nothing when the manager closes during a 401 (returns false).
    bool requestWithAuthRetry(const juce::String& method, const juce::String& path,
                              const juce::String& bodyText, ApiResponse& response,
                              juce::int64 maxBodyBytes = 1024 * 1024);

    // The blocking operations of the background tasks.
    void uploadPreset(const juce::String& uuid);
    void deletePresetRemote(const juce::String& uuid);
    // The result of a send, or nothing (false) when the manager closed.
    bool sendPreset(const juce::String& uuid, const juce::String& recipient, bool& ok, juce::String& message);

private:
    juce::int64 nowMs() const { return juce::Time::currentTimeMillis(); }

    mutable juce::CriticalSection tokenLock;
    juce::String token;
    juce::int64 tokenExpiryMs = 0;
};

} // namespace tq
