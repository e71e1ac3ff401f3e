/*
 * Points DataFolders at a fresh folder, either until something sets another root or for the
 * lifetime of a ScopedTempDataRoot. The root is process-wide, so scoped objects must end in the
 * reverse order of their creation.
 */
#include "support/TempDataRoot.h"

#include "core/base/DataFolders.h"

#include <unistd.h>

namespace tq::test
{

juce::File redirectDataRootAwayFromHome()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable("TARQUELL_DATA_ROOT", {});
    const auto parent = fromEnvironment.isNotEmpty()
                            ? juce::File(fromEnvironment)
                            : juce::File::getSpecialLocation(juce::File::tempDirectory);
    // The process id keeps test processes running side by side apart.
    const auto root = parent.getNonexistentChildFile("tarquell-tests-" + juce::String(getpid()), {}, false);
    root.createDirectory();
    DataFolders::setUserDataRoot(root);
    return root;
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
    // The old root returns before the folder is deleted, so DataFolders is not left pointing at a
    // deleted one.
    DataFolders::setUserDataRoot(previous);
    folder.deleteRecursively();
}

} // namespace tq::test
