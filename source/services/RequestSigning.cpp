/*
 * Computes digests with OpenSSL and spells them as lowercase hex, two characters a byte. If
 * OpenSSL reports a failure the result is an empty string, which callers can tell from a digest by
 * its length.
 */
#include "services/RequestSigning.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace tq
{
namespace
{
juce::String lowerHex(const unsigned char* bytes, unsigned int size)
{
    // Group size 0 leaves out the spaces between bytes, so 0x0a 0xff becomes "0aff".
    return juce::String::toHexString(bytes, (int)size, 0).toLowerCase();
}
} // namespace

juce::String hmacSha256Hex(const juce::String& key, const juce::String& message)
{
    // The lengths passed on are counts of UTF-8 bytes, not of characters, and these locals keep
    // the bytes alive during the call.
    const auto keyBytes = key.toStdString();
    const auto messageBytes = message.toStdString();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (HMAC(EVP_sha256(), keyBytes.data(), (int)keyBytes.size(),
             reinterpret_cast<const unsigned char*>(messageBytes.data()), messageBytes.size(), digest,
             &size) == nullptr)
        return {};
    return lowerHex(digest, size);
}

juce::String sha256Hex(const juce::String& text)
{
    const auto bytes = text.toStdString();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        return {};
    return lowerHex(digest, size);
}

juce::String getMachineId()
{
    // The hash hides the device id itself, yet gives the same result as long as the id stays the
    // same.
    auto source = juce::SystemStats::getUniqueDeviceID();
    if (source.isEmpty())
        source = juce::SystemStats::getComputerName() + "-fallback";
    return sha256Hex(source);
}

} // namespace tq
