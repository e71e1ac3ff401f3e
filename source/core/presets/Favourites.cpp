#include "core/base/DataFolders.h"
#include "core/processor/PluginProcessor.h"

namespace
{
juce::File favoritesFile()
{
    return tq::DataFolders::userDataFolder().getChildFile("favorites.txt");
}

// The file holds one name per line, so a name with a line break in it would
// come back as several bogus favourites; no preset can have such a name.
bool canBeStoredAsFavorite(const juce::String& name)
{
    return !name.containsAnyOf("\r\n");
}
} // namespace

bool TarquellProcessor::isFavorite(const juce::String& name) const
{
    return favorites.contains(name);
}

void TarquellProcessor::toggleFavorite(const juce::String& name)
{
    if (!canBeStoredAsFavorite(name))
        return;

    if (favorites.contains(name))
        favorites.removeString(name);
    else
        favorites.add(name);

    const auto target = favoritesFile();
    target.getParentDirectory().createDirectory();
    juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);
    temporary.getFile().replaceWithText(favorites.joinIntoString("\n"), false, false, "\r\n");
    temporary.overwriteTargetFileWithTemporary();
}

void TarquellProcessor::loadFavorites()
{
    const auto file = favoritesFile();
    if (!file.existsAsFile())
        return;

    favorites.clear();
    for (const auto& line : juce::StringArray::fromLines(file.loadFileAsString()))
        if (line.isNotEmpty())
            favorites.add(line);
}
