#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// HMAC-SHA256 (RFC 2104) of the message's UTF-8 bytes under the key's UTF-8
// bytes, as 64 lowercase hex characters.
juce::String hmacSha256Hex(const juce::String& key, const juce::String& message);

// SHA-256 of the text's UTF-8 bytes, as 64 lowercase hex characters.
juce::String sha256Hex(const juce::String& text);

// This machine's identifier sent with the token request: the SHA-256 of
// JUCE's device id (or of the computer name when there is none).
juce::String getMachineId();

} // namespace tq
