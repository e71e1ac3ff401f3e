#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// What ties the plug-in to the maker's online services: configuration of
// whoever builds and ships it, never stored by the plug-in. Empty values turn
// the features that need them off.
struct OnlineSettings
{
    juce::String apiBaseUrl;      // scheme and host of the preset service, no trailing slash
    juce::String signingSecret;   // HMAC key of the signed token request
    juce::String tokenPath;       // path of the credential exchange
    juce::String credentialField; // JSON key of the credential in that request
    juce::String updateFeedUrl;   // full URL of the update manifest
    juce::String accountPageUrl;  // the account web page

    // Timing of the request layer; tests shorten it. A request that connects
    // or moves no data for the timeout ends with status 0; transient failures
    // are retried after about 1, 2, 4 and 8 times the first wait; a closing
    // manager waits this long for its background tasks.
    int connectionTimeoutMs = 10000;
    int firstRetryWaitMs = 500;
    int shutdownWaitMs = 12000;

    // The values this build was configured with (empty unless the builder
    // supplied them).
    static OnlineSettings fromBuild();

    // The settings a new processor uses: the build's, unless a test has put
    // others in place with setForProcess.
    static OnlineSettings forProcess();

    // Replaces the settings new processors get; nothing restores the build's.
    static void setForProcess(const OnlineSettings& settings);
    static void resetForProcess();

    // Whether the preset service can be used: a base URL that may carry a
    // credential, a signing secret, a token path and a credential field.
    bool hasPresetService() const;

    // Whether a URL may carry credentials or be trusted as a source: https,
    // or plain http to a literal loopback address (a service on this machine).
    static bool isAllowedServiceUrl(const juce::String& url);
};

} // namespace tq
