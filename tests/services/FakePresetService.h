#pragma once

#include "services/AccountCredentialProvider.h"
#include "services/OnlineSettings.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

namespace tq::test
{

// The fake preset service (fake_preset_service.py) as a child process on
// 127.0.0.1 at a free port, started for one test and stopped with it.
class FakePresetService
{
public:
    enum class Transport
    {
        http,
        httpsSelfSigned
    };

    explicit FakePresetService(Transport transport = Transport::http);
    ~FakePresetService();

    bool isRunning() const { return port > 0; }
    juce::String baseUrl() const;

    // Settings that point at this service, with short timeouts and waits.
    OnlineSettings settings() const;

    static const char* secret() { return "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"; }
    static const char* credential() { return "good-credential"; }

    // The control routes (http only).
    juce::var control(const juce::String& path, const juce::var& body = {});
    void script(const juce::String& route, const juce::var& actions);
    void configure(const juce::var& config) { control("/_control/config", config); }
    juce::Array<juce::var> requests();
    juce::Array<juce::var> requestsTo(const juce::String& method, const juce::String& path);
    juce::Array<juce::var> storedPresets();
    void setStoredPresets(const juce::Array<juce::var>& presets);
    juce::String issueToken(juce::int64 expSeconds);

private:
    juce::TemporaryFile folder;
    juce::ChildProcess process;
    int port = 0;
    Transport transport;
};

// A credential provider whose answers the test sets.
class TestCredentials : public AccountCredentialProvider
{
public:
    juce::String getCredential() override { return read(credential); }
    juce::String getReadySessionToken() override { return read(readyToken); }
    juce::String getAccountName() override { return read(accountName); }

    void set(juce::String& field, const juce::String& value)
    {
        std::lock_guard<std::mutex> guard(lock);
        field = value;
    }

    juce::String credential{ FakePresetService::credential() }, readyToken, accountName{ "tester" };

private:
    juce::String read(const juce::String& field)
    {
        std::lock_guard<std::mutex> guard(lock);
        return field;
    }
    std::mutex lock;
};

// A JSON object from name/value pairs.
juce::var jsonObject(std::initializer_list<std::pair<const char*, juce::var>> properties);

} // namespace tq::test
