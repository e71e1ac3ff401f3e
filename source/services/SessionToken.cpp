/*
 * Reads the expiry a token states in its payload and decides from it and the token's characters
 * whether the token can be used. The signature part is not looked at here.
 */
#include "services/SessionToken.h"

#include "services/CanonicalJson.h"

#include <cmath>
#include <limits>

namespace tq
{

juce::int64 SessionToken::expiryOf(const juce::String& token)
{
    juce::StringArray parts;
    parts.addTokens(token, ".", {});
    if (parts.size() < 2)
        return 0;

    // A token uses the URL-safe Base64 alphabet without padding, while the decoder gets the
    // standard one. A payload of 6 characters is filled up with "==" to 8.
    auto payload = parts[1].replaceCharacter('-', '+').replaceCharacter('_', '/');
    while (payload.length() % 4 != 0)
        payload << "=";

    juce::MemoryOutputStream decoded;
    if (!juce::Base64::convertFromBase64(decoded, payload))
        return 0;

    const auto json = parseJsonFromService(decoded.toUTF8());
    const auto* object = json.getDynamicObject();
    if (object == nullptr || !object->hasProperty("exp"))
        return 0;

    const auto& exp = object->getProperty("exp");
    if (!(exp.isInt() || exp.isInt64() || exp.isDouble()))
        return 0;

    // Drops a fraction of a second, so 1700000000.9 counts as 1700000000.
    const double seconds = std::trunc((double)exp);
    constexpr double limit = (double)(std::numeric_limits<juce::int64>::max() / 1000);
    if (!std::isfinite(seconds) || seconds > limit || seconds < -limit)
        return invalidExpiry;
    return (juce::int64)seconds * 1000;
}

bool SessionToken::isSendable(const juce::String& token)
{
    if (token.isEmpty())
        return false;
    for (auto p = token.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // The range leaves out the space, CR and LF as well as everything beyond ASCII.
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

bool SessionToken::isUsable(const juce::String& token, juce::int64 expiryMs, juce::int64 nowMs)
{
    if (!isSendable(token) || expiryMs == invalidExpiry)
        return false;
    // With expiryMs at 1000000 the token is usable up to and including nowMs 940000.
    return expiryMs == 0 || nowMs <= expiryMs - refreshMarginMs;
}

} // namespace tq
