#pragma once

#include "services/ApiResponse.h"
#include "services/HttpRequest.h"
#include "services/OnlineSettings.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace tq
{

// Sends the requests the preset service accepts only when signed: the body as
// canonical JSON, signed with a millisecond time stamp under the signing
// secret, with the server's clock learnt from the Date header of every reply
// and one resend when a refusal turns out to come from a skewed clock.
class SignedApiClient
{
public:
    explicit SignedApiClient(const OnlineSettings& settings,
                             std::shared_ptr<RequestCanceller> canceller = nullptr);

    // Canonical text, one signed POST to apiBaseUrl + path, the skew resend.
    // Blocks on the network: background threads only.
    ApiResponse postJson(const juce::String& path, const juce::var& body);
    ApiResponse postSigned(const juce::String& path, const juce::var& body);

    // The X-QV-Signature value of a body text at the current corrected time:
    // time stamp, ".", hex signature.
    juce::String makeSignatureHeaderValue(const juce::String& bodyText) const;
    juce::String makeSignatureHeaderValue(const juce::String& bodyText, juce::int64 timeStampMs) const;

    // One request in flight.
    class SignedRequest
    {
    public:
        SignedRequest(SignedApiClient& client, juce::String bodyText, juce::String url);

        // Signs with a fresh time stamp, sends, reads the reply and learns the
        // server's clock from its Date header.
        ApiResponse send();

    private:
        SignedApiClient& client;
        juce::String bodyText, url;
    };

    const OnlineSettings settings;
    std::atomic<juce::int64> clockOffsetMs{ 0 };

    // A 403 that moved the offset by more than this is resent once.
    static constexpr juce::int64 skewResendThresholdMs = 2000;

private:
    std::shared_ptr<RequestCanceller> canceller;
};

} // namespace tq
