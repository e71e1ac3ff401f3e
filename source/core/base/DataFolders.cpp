/*
 * Derives both per-user folders from one root, picked in a fixed order: the injected override, the
 * environment variable, then the platform's application-data folder. The root is looked up again
 * on each call, so a new override affects later calls but not paths already handed out.
 */
#include "core/base/DataFolders.h"

#include <mutex>

namespace tq
{
namespace
{
std::mutex& overrideMutex()
{
    static std::mutex m;
    return m;
}

juce::File& overrideRoot()
{
    static juce::File root;
    return root;
}
} // namespace

juce::File DataFolders::userDataRoot()
{
    {
        std::lock_guard<std::mutex> guard(overrideMutex());
        // The returned copy is made while the guard is still held.
        if (overrideRoot() != juce::File())
            return overrideRoot();
    }

    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable("TARQUELL_DATA_ROOT", {});
    // A relative value is ignored, as juce::File expects absolute paths.
    if (fromEnvironment.isNotEmpty() && juce::File::isAbsolutePath(fromEnvironment))
        return juce::File(fromEnvironment);

    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
}

juce::File DataFolders::userDataFolder()
{
    return userDataRoot().getChildFile("Brisnook").getChildFile("Tarquell");
}

juce::File DataFolders::logFolder()
{
    return userDataRoot().getChildFile("Tarquell").getChildFile("logs");
}

void DataFolders::setUserDataRoot(const juce::File& root)
{
    std::lock_guard<std::mutex> guard(overrideMutex());
    overrideRoot() = root;
}

} // namespace tq
