#include "support/TempDataRoot.h"

#include "core/DataFolders.h"

namespace tq::test
{

void redirectDataRootAwayFromHome()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable("TARQUELL_DATA_ROOT", {});
    if (fromEnvironment.isNotEmpty())
        return;

    auto root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                    .getChildFile("tarquell-tests-" + juce::String(juce::Time::currentTimeMillis()));
    root.createDirectory();
    DataFolders::setUserDataRoot(root);
}

ScopedTempDataRoot::ScopedTempDataRoot()
    : previous(DataFolders::userDataRoot())
    , folder(juce::File::createTempFile("tarquell-root"))
{
    folder.createDirectory();
    DataFolders::setUserDataRoot(folder);
}

ScopedTempDataRoot::~ScopedTempDataRoot()
{
    DataFolders::setUserDataRoot(previous);
    folder.deleteRecursively();
}

} // namespace tq::test
