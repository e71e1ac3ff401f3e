/*
 * Hands out one log object per process; its file path is worked out once, at first use, and asking
 * for that path creates the log folder as a side effect.
 */
#include "core/PluginLog.h"
#include "core/DataFolders.h"

namespace tq
{
PluginLog& PluginLog::instance()
{
    static PluginLog log;
    return log;
}

PluginLog::PluginLog() : logFile(getLogFile()) {}

void PluginLog::log(int level, const juce::String& message)
{
    juce::ignoreUnused(level, message);
}

void PluginLog::installCrashHandler() {}

juce::File PluginLog::getLogFolder()
{
    auto folder = DataFolders::logFolder();
    folder.createDirectory();
    return folder;
}

juce::File PluginLog::getLogFile()
{
    return getLogFolder().getChildFile("tarquell.log");
}
} // namespace tq
