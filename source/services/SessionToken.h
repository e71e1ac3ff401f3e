#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// The session token (a JSON Web Token) and what the plug-in reads of it.
struct SessionToken
{
    // The expiry in milliseconds since 1970 from the token's payload "exp"
    // (seconds): 0 when the token has no readable expiry (it never expires
    // locally), invalidExpiry when the expiry does not fit the number range.
    static juce::int64 expiryOf(const juce::String& token);
    static constexpr juce::int64 invalidExpiry = -1;

    // Whether a token text may be sent in a request header at all: visible
    // ASCII only, so that nothing stored or received can add header lines.
    static bool isSendable(const juce::String& token);

    // Usable: sendable, and no expiry known or now at least a minute before it.
    static bool isUsable(const juce::String& token, juce::int64 expiryMs, juce::int64 nowMs);
    static constexpr juce::int64 refreshMarginMs = 60000;
};

} // namespace tq
