#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// The process-wide text log and the crash-report hook.
class PluginLog
{
public:
    enum Level
    {
        Info = 0,
        Warn = 1,
        Error = 2
    };

    static PluginLog& instance();

    // Appends one line; any thread except the audio thread.
    void log(int level, const juce::String& message);

    static void installCrashHandler();

    static juce::File getLogFolder();
    static juce::File getLogFile();

private:
    PluginLog();
    juce::File logFile;
    juce::SpinLock lock;
};

} // namespace tq
