#include "host/DataRoot.h"

#include <cstdlib>

namespace tq::host
{
namespace
{
const char* const dataRootVariable = "TARQUELL_DATA_ROOT";
}

ScopedDataRoot::ScopedDataRoot()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable(dataRootVariable, {});
    if (fromEnvironment.isNotEmpty() && juce::File::isAbsolutePath(fromEnvironment))
    {
        folder = juce::File(fromEnvironment);
        return;
    }

    folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                 .getNonexistentChildFile("tarquell-host-data-", {}, false);
    temporary = folder.createDirectory().wasOk();
    setenv(dataRootVariable, folder.getFullPathName().toRawUTF8(), 1);
}

ScopedDataRoot::~ScopedDataRoot()
{
    if (temporary)
        folder.deleteRecursively();
}

juce::Result writeThemePreference(const juce::File& dataRoot, const juce::String& theme)
{
    // The plug-in's per-user folder and the file it keeps its theme in.
    const auto folder = dataRoot.getChildFile("Brisnook").getChildFile("Tarquell");
    const auto file = folder.getChildFile("ui_prefs.txt");

    // Exactly the word, with no line end, as the editor writes it.
    const auto text = theme.toStdString();
    if (!folder.createDirectory().wasOk() || !file.replaceWithData(text.data(), text.size()))
        return juce::Result::fail("cannot write the theme preference " + file.getFullPathName());

    return juce::Result::ok();
}

} // namespace tq::host
