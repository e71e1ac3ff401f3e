/*
 * Chooses the settings handed to a new processor and decides which URLs the plug-in may contact.
 * An override kept for the whole process, guarded by one mutex, goes before the build's values
 * until it is reset. Settings are returned as copies, so a later change does not reach those
 * already given out.
 */
#include "services/OnlineSettings.h"

#include <mutex>
#include <optional>

namespace tq
{
namespace
{
std::mutex& processSettingsMutex()
{
    static std::mutex m;
    return m;
}

std::optional<OnlineSettings>& processSettings()
{
    static std::optional<OnlineSettings> settings;
    return settings;
}

bool isLoopbackHost(const juce::String& host)
{
    // Compares the text alone, so names such as "localhost", which would have to be resolved, do
    // not count as loopback.
    return host == "127.0.0.1" || host == "[::1]";
}

// The host (with brackets for IPv6) and port part of a URL after its scheme.
juce::String authorityOf(const juce::String& url, int schemeLength)
{
    return url.substring(schemeLength).upToFirstOccurrenceOf("/", false, false);
}

juce::String hostOf(const juce::String& authority)
{
    // Cutting "[::1]:8080" at its first colon would leave "[", so a bracketed host is cut after
    // the bracket.
    if (authority.startsWithChar('['))
        return authority.upToFirstOccurrenceOf("]", true, false);
    return authority.upToFirstOccurrenceOf(":", false, false);
}
} // namespace

OnlineSettings OnlineSettings::forProcess()
{
    std::lock_guard<std::mutex> guard(processSettingsMutex());
    if (processSettings().has_value())
        return *processSettings();
    return fromBuild();
}

void OnlineSettings::setForProcess(const OnlineSettings& settings)
{
    std::lock_guard<std::mutex> guard(processSettingsMutex());
    processSettings() = settings;
}

void OnlineSettings::resetForProcess()
{
    std::lock_guard<std::mutex> guard(processSettingsMutex());
    processSettings().reset();
}

bool OnlineSettings::hasPresetService() const
{
    // Paths start with "/" and are appended to the base URL as they are, so a base ending in "/"
    // would double it.
    return isAllowedServiceUrl(apiBaseUrl) && !apiBaseUrl.endsWithChar('/') && signingSecret.isNotEmpty() &&
           tokenPath.startsWithChar('/') && credentialField.isNotEmpty();
}

bool OnlineSettings::isAllowedServiceUrl(const juce::String& url)
{
    // No user information, no white space or control characters: the text
    // goes to libcurl as it is.
    for (auto p = url.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c <= 0x20 || c == 0x7f || c == '@' || c == '\\')
            return false;
    }

    if (url.startsWith("https://"))
        return hostOf(authorityOf(url, 8)).isNotEmpty();
    if (url.startsWith("http://"))
        return isLoopbackHost(hostOf(authorityOf(url, 7)));
    return false;
}

} // namespace tq
