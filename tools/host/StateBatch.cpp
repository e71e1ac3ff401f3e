/*
 * Sends each state file through one plug-in instance and saves the result under the same name. On
 * failure `numResaved` holds the number of files finished before it.
 */
#include "host/StateBatch.h"

#include "host/StateBlob.h"

#include <algorithm>

namespace tq::host
{

juce::Result resaveStateFolder(juce::AudioPluginInstance& plugin, const juce::File& from,
                               const juce::File& to, int& numResaved)
{
    numResaved = 0;
    if (!from.isDirectory())
        return juce::Result::fail("state folder not found: " + from.getFullPathName());
    if (!to.isDirectory())
        return juce::Result::fail("output folder not found: " + to.getFullPathName());

    auto files = from.findChildFiles(juce::File::findFiles, false);
    // The directory listing has no promised order; sorting keeps it the same on each run, which
    // matters because one instance takes all the loads in turn.
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });

    for (const auto& file : files)
    {
        if (auto result = loadStateBlob(plugin, file); result.failed())
            return result;
        if (auto result = saveStateBlob(plugin, to.getChildFile(file.getFileName())); result.failed())
            return result;
        ++numResaved;
    }
    return juce::Result::ok();
}

} // namespace tq::host
