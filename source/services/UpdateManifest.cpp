// Version texts and the update manifest: outside input, checked strictly.

#include "services/CanonicalJson.h"
#include "services/LinkLauncher.h"
#include "services/UpdateChecker.h"

namespace tq
{
namespace
{
constexpr int maxVersionParts = 8;
constexpr int maxPartDigits = 9; // every part fits an int

// A manifest field as trimmed text: empty when absent or null; a value of
// another type as its JSON text (JUCE's own text of a var would hold a memory
// address for an object).
juce::String textField(const juce::var& manifest, const char* name)
{
    const auto& value = manifest[name];
    if (value.isVoid())
        return {};
    return (value.isString() ? value.toString() : juce::JSON::toString(value, true)).trim();
}

juce::String linkOrEmpty(const juce::String& link)
{
    return isOpenableWebLink(link) ? link : juce::String();
}
} // namespace

std::optional<std::vector<int>> UpdateChecker::parseVersion(const juce::String& text)
{
    auto rest = text.trim();
    if (rest.startsWithChar('v') || rest.startsWithChar('V'))
        rest = rest.substring(1).trimStart();

    std::vector<int> parts;
    for (int start = 0;;)
    {
        const int dot = rest.indexOfChar(start, '.');
        const auto part = rest.substring(start, dot < 0 ? rest.length() : dot).trim();
        if (part.isEmpty() || part.length() > maxPartDigits || !part.containsOnly("0123456789") ||
            (int)parts.size() == maxVersionParts)
            return std::nullopt;
        parts.push_back(part.getIntValue());
        if (dot < 0)
            return parts;
        start = dot + 1;
    }
}

std::optional<int> UpdateChecker::compareVersions(const juce::String& a, const juce::String& b)
{
    const auto left = parseVersion(a), right = parseVersion(b);
    if (!left.has_value() || !right.has_value())
        return std::nullopt;

    const auto count = std::max(left->size(), right->size());
    for (size_t i = 0; i < count; ++i)
    {
        const int x = i < left->size() ? (*left)[i] : 0;
        const int y = i < right->size() ? (*right)[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool UpdateChecker::isNewerVersion(const juce::String& a, const juce::String& b)
{
    return compareVersions(a, b) == 1;
}

std::optional<UpdateChecker::UpdateInfo> UpdateChecker::parseManifest(const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t)maxManifestBytes)
        return std::nullopt;

    // Any host the feed redirects to can serve it: read like the service's
    // replies, so that deep nesting is refused instead of overflowing the
    // stack in JUCE's recursive parser.
    const auto manifest = parseJsonFromService(text);
    if (!manifest.isObject())
        return std::nullopt;

    const auto version = textField(manifest, "version");
    if (!parseVersion(version).has_value())
        return std::nullopt;

    // A link that is not a well-formed https address counts as no link.
    UpdateInfo info{ version, linkOrEmpty(textField(manifest, "url")),
                     linkOrEmpty(textField(manifest, "windowsUrl")), textField(manifest, "notes") };
    if (info.url.isEmpty() && info.windowsUrl.isEmpty())
        return std::nullopt;
    return info;
}

} // namespace tq
