/*
 * Carries out the blocking requests behind cloud presets (upload, remote delete, sharing) for
 * background tasks started through launch. Each operation first calls ensureToken, which tries the
 * token in memory, then one the provider has ready, then one exchanged for a credential. Requests
 * then go through performRequestWithRetry, which repeats performRequest after transient failures;
 * a 401 brings one new token and one more round. The tasks share the token and its expiry under
 * tokenLock, and the token is also kept in a file. After shutDown sets shuttingDown, tasks leave
 * at their next check of it.
 */
#include "services/CloudSession.h"

#include "core/base/PluginLog.h"
#include "core/base/StoredXml.h"
#include "core/presets/PresetFiles.h"
#include "core/processor/PluginProcessor.h"
#include "services/CanonicalJson.h"
#include "services/CloudPresetManager.h"
#include "services/OwnerOnlyFiles.h"
#include "services/RequestSigning.h"
#include "services/SessionToken.h"

namespace tq
{
namespace
{
constexpr int maxAttempts = 5;
constexpr int maxRetryWaitMs = 8000;
constexpr int waitSliceMs = 100;
constexpr juce::int64 maxTokenFileBytes = 64 * 1024;

void logLine(int level, const juce::String& text)
{
    PluginLog::instance().log(level, text);
}

// A property that is missing or not a string gives an empty string, so callers test only for that:
// {"token": 5} counts as no token.
juce::String stringProperty(const juce::var& object, const char* name)
{
    const auto value = object.getProperty(name, {});
    return value.isString() ? value.toString() : juce::String();
}

// The upload body of a preset file, keys in the service's order.
juce::String uploadBodyFor(const juce::String& uuid, const juce::File& file, const juce::XmlElement& xml)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("uuid", uuid);
    object->setProperty("name", xml.getStringAttribute("name", file.getFileNameWithoutExtension()));
    object->setProperty("category", xml.getStringAttribute("category", "User"));
    object->setProperty("pack", xml.getStringAttribute("pack", "User"));
    object->setProperty("data", xml.toString());
    return requestJson(juce::var(object));
}

// The one path segment of a preset on the service. A uuid of "." or ".."
// would be a dot segment, folded away by the URL rules (libcurl does so
// before sending): the request and its bearer token would go to "/presets/"
// or "/". Its dots are escaped so that it stays a segment of its own.
juce::String presetPath(const juce::String& uuid)
{
    auto segment = juce::URL::addEscapeChars(uuid, false);
    // Replaced after the escaping, since a % put in before it would itself be escaped. ".."
    // becomes "%2E%2E", while "a.b" stays as it is.
    if (segment == "." || segment == "..")
        segment = segment.replace(".", "%2E");
    return "/presets/" + segment;
}
} // namespace

CloudSession::CloudSession(const OnlineSettings& s, std::shared_ptr<AccountCredentialProvider> provider)
    : settings(s)
    , credentialProvider(std::move(provider))
    , client(s, canceller)
{
}

// shared_from_this needs a session already held by a shared_ptr, so the constructor can't call
// this. The captured self keeps the session alive while the task runs.
bool CloudSession::launch(std::function<void()> task)
{
    // Counted before the thread starts: otherwise shutDown could miss a task just beginning, and a
    // quick task could take the count below zero.
    activeTasks.fetch_add(1);
    const bool started = juce::Thread::launch(
        [self = shared_from_this(), task = std::move(task)]
        {
            task();
            self->activeTasks.fetch_sub(1);
        });
    if (!started)
        activeTasks.fetch_sub(1);
    return started;
}

void CloudSession::shutDown()
{
    // The order matters: with shuttingDown set before cancelAll, a task whose request is cut short
    // finds the flag set and doesn't retry. alive is cleared first so that callbacks queued for
    // the message thread leave the manager alone.
    alive->store(false);
    shuttingDown.store(true);
    canceller->cancelAll();

    const auto waitEnd =
        juce::Time::getMillisecondCounter() + (juce::uint32)juce::jmax(0, settings.shutdownWaitMs);
    while (activeTasks.load() > 0 && juce::Time::getMillisecondCounter() < waitEnd)
        juce::Thread::sleep(10);
}

void CloudSession::setToken(const juce::String& text)
{
    // The expiry is worked out before locking, then stored together with the text, so
    // hasValidToken can't pair one token with another's expiry.
    const auto expiry = SessionToken::expiryOf(text);
    const juce::ScopedLock guard(tokenLock);
    token = text;
    tokenExpiryMs = expiry;
}

juce::String CloudSession::getToken() const
{
    const juce::ScopedLock guard(tokenLock);
    return token;
}

bool CloudSession::hasValidToken() const
{
    const juce::ScopedLock guard(tokenLock);
    return SessionToken::isUsable(token, tokenExpiryMs, nowMs());
}

bool CloudSession::ensureToken()
{
    if (hasValidToken())
        return true;

    if (credentialProvider != nullptr)
        if (const auto ready = credentialProvider->getReadySessionToken(); ready.isNotEmpty())
        {
            setToken(ready);
            if (hasValidToken())
            {
                saveToken();
                return true;
            }
        }

    requestToken();
    return hasValidToken();
}

// Returns no result: on failure the present token stays, so ensureToken tests again afterwards.
// The present token's expiry isn't looked at, which lets callers use this after a 401 on a token
// that still seemed valid.
void CloudSession::requestToken()
{
    const auto credential =
        credentialProvider != nullptr ? credentialProvider->getCredential() : juce::String();
    if (credential.isEmpty() || shuttingDown.load())
        return;

    auto* body = new juce::DynamicObject();
    body->setProperty(settings.credentialField, credential);
    body->setProperty("machineId", getMachineId());
    const auto response = client.postJson(settings.tokenPath, juce::var(body));
    if (response.statusCode != 200)
        return;

    const auto received = stringProperty(parseJsonFromService(response.body), "token");
    if (received.isNotEmpty() && SessionToken::isSendable(received))
    {
        setToken(received);
        saveToken();
    }
}

// getToken has released tokenLock before fileLock is taken, so slow file work doesn't block
// threads that need the token.
void CloudSession::saveToken()
{
    const auto copy = getToken();
    if (copy.isEmpty())
        return;
    const juce::ScopedLock guard(CloudPresetManager::fileLock);
    ownerOnlyDataFolder();
    replaceOwnerOnlyFile(CloudPresetManager::getTokenFile(), copy);
}

// The token stays unchanged if the file is missing, empty, over 65536 bytes, unreadable or not
// sendable. Expiry isn't tested here; hasValidToken judges it at the time of use.
void CloudSession::loadToken()
{
    const auto file = CloudPresetManager::getTokenFile();
    if (!file.existsAsFile() || file.getSize() <= 0 || file.getSize() > maxTokenFileBytes)
        return;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes) || bytes.isEmpty())
        return;
    const auto text = juce::String::fromUTF8((const char*)bytes.getData(), (int)bytes.getSize());
    if (SessionToken::isSendable(text))
        setToken(text);
}

ApiResponse CloudSession::performRequest(const juce::String& method, const juce::String& path,
                                         const juce::String& bodyText, juce::int64 maxBodyBytes)
{
    HttpRequest request;
    request.method = method;
    request.url = settings.apiBaseUrl + path;
    request.body = bodyText;
    request.headers = "Content-Type: application/json\r\n";
    // Read anew for each attempt, so a repeat after requestToken carries the new token. Without a
    // sendable one, the request has no Authorization header.
    if (const auto copy = getToken(); SessionToken::isSendable(copy))
        request.headers << "Authorization: Bearer " << copy << "\r\n";
    request.connectionTimeoutMs = settings.connectionTimeoutMs;
    request.maxBodyBytes = maxBodyBytes;
    request.canceller = canceller;

    const auto result = request.perform();
    if (result.bodyTooLarge)
        logLine(PluginLog::Warn, "Cloud request " + method + " " + path + ": reply longer than " +
                                     juce::String(maxBodyBytes) + " bytes ignored");
    return result.response;
}

bool CloudSession::isTransientStatus(int status)
{
    return status == 0 || status == 408 || status == 429 || (status >= 500 && status <= 599);
}

// Spreads the waits so that clients failing together don't all come back together: base 500 with
// randomPart 0 to 100 gives 450 to 550 ms.
int CloudSession::retryWaitMs(int baseMs, int randomPart)
{
    return baseMs - baseMs / 10 + randomPart;
}

// Returns the last reply even if it is transient, so callers must still check the status. With a
// first wait of 500 ms, the four waits between five attempts have bases of 500, 1000, 2000 and
// 4000.
ApiResponse CloudSession::performRequestWithRetry(const juce::String& method, const juce::String& path,
                                                  const juce::String& bodyText, juce::int64 maxBodyBytes)
{
    int base = juce::jmax(1, settings.firstRetryWaitMs);
    const int maxBase = juce::jmax(base, maxRetryWaitMs * base / 500);
    for (int attempt = 1;; ++attempt)
    {
        auto response = performRequest(method, path, bodyText, maxBodyBytes);
        if (!isTransientStatus(response.statusCode) || attempt == maxAttempts)
            return response;

        const int wait = retryWaitMs(base, juce::Random::getSystemRandom().nextInt(base / 5 + 1));
        // Sleeps in slices so that a shutdown is noticed within about 100 ms: a wait of 450 is
        // four slices of 100 and one of 50.
        for (int waited = 0; waited < wait; waited += waitSliceMs)
        {
            if (shuttingDown.load())
                return response;
            juce::Thread::sleep(juce::jmin(waitSliceMs, wait - waited));
        }
        if (shuttingDown.load())
            return response;
        base = juce::jmin(base * 2, maxBase);
    }
}

// A second 401 is handed to the caller in response, with true. If requestToken obtains nothing,
// the request is still repeated with the token at hand.
bool CloudSession::requestWithAuthRetry(const juce::String& method, const juce::String& path,
                                        const juce::String& bodyText, ApiResponse& response,
                                        juce::int64 maxBodyBytes)
{
    response = performRequestWithRetry(method, path, bodyText, maxBodyBytes);
    if (response.statusCode != 401)
        return true;
    if (shuttingDown.load())
        return false;
    requestToken();
    response = performRequestWithRetry(method, path, bodyText, maxBodyBytes);
    return true;
}

void CloudSession::uploadPreset(const juce::String& uuid)
{
    if (!ensureToken() || shuttingDown.load())
        return;

    // The preset file with this uuid; a queued upload whose preset is gone is
    // dropped from the queue, or it would wait there for ever.
    std::unique_ptr<juce::XmlElement> xml;
    juce::File file;
    // Subfolders aren't searched, files that don't parse are passed over, and the first matching
    // uuid wins.
    for (const auto& candidate : TarquellProcessor::getUserPresetFolder().findChildFiles(
             juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*.prst"))
        if (auto parsed = parseStoredXmlFile(candidate);
            parsed != nullptr && parsed->getStringAttribute("uuid") == uuid)
        {
            xml = std::move(parsed);
            file = candidate;
            break;
        }
    if (xml == nullptr)
    {
        CloudPresetManager::removePendingUpload(uuid);
        return;
    }

    const auto body = uploadBodyFor(uuid, file, *xml);
    if (shuttingDown.load())
        return;

    const auto patchPath = presetPath(uuid);
    // A 409 to the POST is taken as "already there", so the same body goes out as a PATCH. Both
    // steps share one lambda because either can answer 401, and the sequence then starts again
    // from the POST.
    auto sendOnce = [&](ApiResponse& response)
    {
        response = performRequestWithRetry("POST", "/presets", body);
        if (response.statusCode == 409)
            response = performRequestWithRetry("PATCH", patchPath, body);
    };

    ApiResponse response;
    sendOnce(response);
    if (response.statusCode == 401)
    {
        if (shuttingDown.load())
            return;
        requestToken();
        sendOnce(response);
    }

    const auto status = response.statusCode;
    // Settles the queue entry. A transient failure, including a retry wait cut short by shutDown,
    // keeps the uuid for drainPendingUploads after a later sync. Success removes it, and so does a
    // lasting refusal such as 400, which would otherwise be sent again after every sync.
    if (isTransientStatus(status))
    {
        logLine(PluginLog::Warn, "Cloud upload transient failure for " + uuid + " (HTTP " +
                                     juce::String(status) + juce::String::fromUTF8(") \xe2\x80\x94 queued"));
        CloudPresetManager::addPendingUpload(uuid);
    }
    else if (status == 200 || status == 201)
    {
        CloudPresetManager::removePendingUpload(uuid);
        logLine(PluginLog::Info, "Uploaded preset " + uuid);
    }
    else
    {
        logLine(PluginLog::Error, "Cloud upload failed for " + uuid + " (HTTP " + juce::String(status) + ")");
        CloudPresetManager::removePendingUpload(uuid);
    }
}

void CloudSession::deletePresetRemote(const juce::String& uuid)
{
    if (!ensureToken() || shuttingDown.load())
        return;

    ApiResponse response;
    if (!requestWithAuthRetry("DELETE", presetPath(uuid), {}, response))
        return;
    // A 404 counts as success, since the preset is absent from the service either way.
    if (response.statusCode != 204 && response.statusCode != 404)
        logLine(PluginLog::Warn,
                "Cloud delete failed for " + uuid + " (HTTP " + juce::String(response.statusCode) + ")");
}

bool CloudSession::sendPreset(const juce::String& uuid, const juce::String& recipient, bool& ok,
                              juce::String& message)
{
    ok = false;
    if (!ensureToken())
    {
        message = "Could not authenticate with the server.";
        return !shuttingDown.load();
    }
    if (shuttingDown.load())
        return false;

    auto* body = new juce::DynamicObject();
    body->setProperty("recipientUsername", recipient);
    body->setProperty("presetUuid", uuid);

    ApiResponse response;
    if (!requestWithAuthRetry("POST", "/sharing/send", requestJson(juce::var(body)), response))
        return false;

    const auto status = response.statusCode;
    // A body without a string "error" leaves this empty, and orDefault then uses its fallback
    // text.
    const auto errorText = stringProperty(parseJsonFromService(response.body), "error");
    const auto orDefault = [&](const juce::String& fallback)
    { return errorText.isNotEmpty() ? errorText : fallback; };

    if (status == 201)
    {
        ok = true;
        message = "Sent to @" + recipient + ".";
    }
    else if (status == 404)
        message = orDefault("User not found.");
    else if (status == 400)
        message = orDefault("Send rejected.");
    else if (status == 0)
        message = "Could not reach server. Check your internet.";
    else
        message = orDefault("Send failed (HTTP " + juce::String(status) + ")");
    return true;
}

} // namespace tq
