/*
 * Starts the fake preset service as a child process and drives it over HTTP. The constructor waits
 * for the child to write its port to a file, and that port completes baseUrl(), on which the
 * settings and the control requests rest. Most control methods post JSON through control(), while
 * storedPresets sends a GET of its own. A failed start leaves the port at 0, so check isRunning()
 * before using the rest.
 */
#include "services/FakePresetService.h"

#include "services/CanonicalJson.h"

namespace tq::test
{

// The var takes over the new object and counts references to it, so nobody deletes it by hand. A
// name given twice keeps its last value.
juce::var jsonObject(std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        object->setProperty(name, value);
    return juce::var(object);
}

FakePresetService::FakePresetService(Transport t)
    : transport(t)
{
    // TemporaryFile only supplies an unused path. Here it becomes a directory for the port file
    // and, with TLS, the certificate and key.
    const auto dir = folder.getFile();
    dir.createDirectory();
    const auto portFile = dir.getChildFile("port");

    // The child gets the same secret that settings() hands to the client, so both ends sign with
    // one key.
    juce::StringArray args{ TARQUELL_TEST_PYTHON, TARQUELL_FAKE_SERVICE_SCRIPT,
                            "--port-file",        portFile.getFullPathName(),
                            "--secret",           secret() };
    if (transport == Transport::httpsSelfSigned)
    {
        // The certificate names the IP address that baseUrl() uses, so a client that checks it
        // meets an unknown issuer rather than a wrong host.
        const auto cert = dir.getChildFile("cert.pem"), key = dir.getChildFile("key.pem");
        juce::ChildProcess openssl;
        if (!openssl.start(juce::StringArray{ "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                              "-keyout", key.getFullPathName(), "-out",
                                              cert.getFullPathName(), "-days", "1", "-subj", "/CN=127.0.0.1",
                                              "-addext", "subjectAltName=IP:127.0.0.1" },
                           0) ||
            !openssl.waitForProcessToFinish(30000))
            return;
        args.addArray({ "--tls-cert", cert.getFullPathName(), "--tls-key", key.getFullPathName() });
    }

    // Flags of 0 leave the child's output uncaptured, so no unread pipe can fill up and block it.
    if (!process.start(args, 0))
        return;

    // Waits up to 1000 times 10 ms, about 10 seconds. If the file never appears, the text read
    // below is empty and the port becomes 0.
    for (int i = 0; i < 1000 && !portFile.existsAsFile(); ++i)
        juce::Thread::sleep(10);
    port = portFile.loadFileAsString().getIntValue();
}

FakePresetService::~FakePresetService()
{
    // The child has to stop before its folder is deleted, as it may still be using the files
    // there.
    process.kill();
    folder.getFile().deleteRecursively();
}

juce::String FakePresetService::baseUrl() const
{
    return juce::String(transport == Transport::http ? "http" : "https") +
           "://127.0.0.1:" + juce::String(port);
}

OnlineSettings FakePresetService::settings() const
{
    OnlineSettings s;
    s.apiBaseUrl = baseUrl();
    s.signingSecret = secret();
    s.tokenPath = "/auth/token";
    s.credentialField = "accountKey";
    s.connectionTimeoutMs = 1000;
    s.firstRetryWaitMs = 20;
    s.shutdownWaitMs = 5000;
    return s;
}

// Returns a void var when no connection is made or the reply is not JSON, so callers check the
// type before they use it.
juce::var FakePresetService::control(const juce::String& path, const juce::var& body)
{
    const auto url = juce::URL(baseUrl() + path).withPOSTData(requestJson(body));
    const auto stream =
        url.createInputStream(juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inPostData)
                                  .withConnectionTimeoutMs(5000)
                                  .withExtraHeaders("Content-Type: application/json"));
    if (stream == nullptr)
        return {};
    return juce::JSON::parse(stream->readEntireStreamAsString());
}

void FakePresetService::script(const juce::String& route, const juce::var& actions)
{
    control("/_control/script", jsonObject({ { "route", route }, { "actions", actions } }));
}

juce::Array<juce::var> FakePresetService::requests()
{
    const auto list = control("/_control/requests", jsonObject({}));
    return list.isArray() ? *list.getArray() : juce::Array<juce::var>();
}

// Fetches the whole log anew on each call and compares method and path exactly, including case.
juce::Array<juce::var> FakePresetService::requestsTo(const juce::String& method, const juce::String& path)
{
    juce::Array<juce::var> matching;
    for (const auto& r : requests())
        if (r["method"].toString() == method && r["path"].toString() == path)
            matching.add(r);
    return matching;
}

juce::Array<juce::var> FakePresetService::storedPresets()
{
    // A GET: the control route answers the list.
    const auto url = juce::URL(baseUrl() + "/_control/presets");
    const auto stream = url.createInputStream(
        juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress).withConnectionTimeoutMs(5000));
    if (stream == nullptr)
        return {};
    const auto list = juce::JSON::parse(stream->readEntireStreamAsString());
    return list.isArray() ? *list.getArray() : juce::Array<juce::var>();
}

void FakePresetService::setStoredPresets(const juce::Array<juce::var>& presets)
{
    // The route that answers storedPresets() with a bare list takes the new list by POST, wrapped
    // in an object.
    control("/_control/presets", jsonObject({ { "presets", presets } }));
}

// The expiry is in seconds, as in a token's exp field, not milliseconds. A reply without a token
// gives an empty string.
juce::String FakePresetService::issueToken(juce::int64 expSeconds)
{
    return control("/_control/token", jsonObject({ { "exp", expSeconds } }))["token"].toString();
}

} // namespace tq::test
