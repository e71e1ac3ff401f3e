/*
 * Chooses the folder the plug-in's per-user files go to and fills it with what an editor run
 * needs. The constructor either adopts the root the environment names or makes a temporary one and
 * publishes it in the same variable, so it has to run before the plug-in looks there. The two
 * writers then work below the root they are handed and create missing folders themselves.
 */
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
        // A root given from outside is used as it is: `temporary` stays false, so the destructor
        // leaves it in place.
        folder = juce::File(fromEnvironment);
        return;
    }

    folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                 .getNonexistentChildFile("tarquell-host-data-", {}, false);
    temporary = folder.createDirectory().wasOk();
    // The final 1 overwrites a value already there, such as a relative path refused above.
    setenv(dataRootVariable, folder.getFullPathName().toRawUTF8(), 1);
}

ScopedDataRoot::~ScopedDataRoot()
{
    if (temporary)
        folder.deleteRecursively();
}

namespace
{
// The plug-in's per-user folder.
juce::File pluginFolder(const juce::File& dataRoot)
{
    return dataRoot.getChildFile("Brisnook").getChildFile("Tarquell");
}
} // namespace

juce::Result writeThemePreference(const juce::File& dataRoot, const juce::String& theme)
{
    // The file the plug-in keeps its theme in.
    const auto folder = pluginFolder(dataRoot);
    const auto file = folder.getChildFile("ui_prefs.txt");

    // Exactly the word, with no line end, as the editor writes it.
    const auto text = theme.toStdString();
    // The folder comes first, since the file cannot be written into one that does not exist.
    if (!folder.createDirectory().wasOk() || !file.replaceWithData(text.data(), text.size()))
        return juce::Result::fail("cannot write the theme preference " + file.getFullPathName());

    return juce::Result::ok();
}

juce::Result writeSharingScene(const juce::File& dataRoot)
{
    const auto folder = pluginFolder(dataRoot);
    const auto presets = folder.getChildFile("Presets");
    const auto preset = presets.getChildFile("Shared Bass.prst");
    const juce::String presetText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<TarquellState name=\"Shared Bass\" category=\"Bass\" pack=\"User\" author=\"host\" "
        "uuid=\"6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b\" version=\"1\" "
        "updatedAt=\"2025-01-01T10:00:00.000+00:00\"/>\n";

    // The favourites file repeats the name given in the XML above, so the two must change
    // together.
    if (!presets.createDirectory().wasOk() || !preset.replaceWithText(presetText) ||
        !folder.getChildFile("favorites.txt").replaceWithText("Shared Bass") ||
        !folder.getChildFile("cloud_account.json").replaceWithText("{\"accountName\": \"host\"}"))
        return juce::Result::fail("cannot write the sharing scene below " + folder.getFullPathName());

    return juce::Result::ok();
}

} // namespace tq::host
