/*
 * Signs a JSON body, posts it and, if a refusal comes with a large clock correction, posts it once
 * more. The canonical text is made once and shared by both attempts, while each send() takes a new
 * time stamp and signature. The clock offset belongs to the client, so what one reply teaches also
 * serves later requests; it is atomic because requests may run on several threads.
 */
#include "services/SignedApiClient.h"

#include "core/base/PluginLog.h"
#include "services/CanonicalJson.h"
#include "services/HttpDate.h"
#include "services/RequestSigning.h"

namespace tq
{

SignedApiClient::SignedApiClient(const OnlineSettings& s, std::shared_ptr<RequestCanceller> c)
    : settings(s)
    , canceller(std::move(c))
{
}

ApiResponse SignedApiClient::postJson(const juce::String& path, const juce::var& body)
{
    return postSigned(path, body);
}

ApiResponse SignedApiClient::postSigned(const juce::String& path, const juce::var& body)
{
    SignedRequest request(*this, canonicalJson(body), settings.apiBaseUrl + path);

    const auto offsetBefore = clockOffsetMs.load();
    auto response = request.send();
    const auto change = clockOffsetMs.load() - offsetBefore;

    // If the local clock is 5 s behind, the first reply moves the offset from 0 to about 5000,
    // which is over the limit of 2000, and the second attempt is stamped with the corrected time.
    // Smaller changes are expected, since Date counts whole seconds and the reply takes time to
    // arrive. A second 403 is returned as it is.
    if (response.statusCode == 403 && std::abs(change) > skewResendThresholdMs)
    {
        PluginLog::instance().log(PluginLog::Info, "Corrected clock skew of " + juce::String(change / 1000) +
                                                       " s from the server's Date; retrying " + path);
        response = request.send();
    }
    return response;
}

juce::String SignedApiClient::makeSignatureHeaderValue(const juce::String& bodyText) const
{
    return makeSignatureHeaderValue(bodyText, clockOffsetMs.load() + juce::Time::currentTimeMillis());
}

juce::String SignedApiClient::makeSignatureHeaderValue(const juce::String& bodyText,
                                                       juce::int64 timeStampMs) const
{
    const juce::String stamp(timeStampMs);
    // The stamp goes out in the clear and is also part of the signed text, so the receiver can
    // rebuild that text, and a changed stamp no longer matches the signature.
    return stamp + "." + hmacSha256Hex(settings.signingSecret, stamp + ":" + bodyText);
}

// Keeps a reference to the client, which must therefore outlive the request.
SignedApiClient::SignedRequest::SignedRequest(SignedApiClient& c, juce::String text, juce::String u)
    : client(c)
    , bodyText(std::move(text))
    , url(std::move(u))
{
}

ApiResponse SignedApiClient::SignedRequest::send()
{
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = bodyText;
    request.forceBody = true;
    request.headers =
        "Content-Type: application/json\r\nX-QV-Signature: " + client.makeSignatureHeaderValue(bodyText);
    request.connectionTimeoutMs = client.settings.connectionTimeoutMs;
    request.maxBodyBytes = 1024 * 1024;
    request.canceller = client.canceller;

    const auto result = request.perform();

    const auto serverTime = parseHttpDate(result.responseHeaders.getValue("Date", {}));
    // Without a readable Date header the parsed time is 0 and the offset learnt earlier stays.
    if (serverTime > 0)
        client.clockOffsetMs.store(serverTime - juce::Time::currentTimeMillis());

    return result.response;
}

} // namespace tq
