#pragma once

#include "core/base/CrashHandler.h"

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

    // The logger every part of the plug-in writes to; opened on first use,
    // closed when the plug-in file unloads.
    static PluginLog& instance();

    // A logger on the given file, going through the same opening steps
    // (rotation, session header) as the process-wide one. The plug-in itself
    // only ever uses instance().
    explicit PluginLog(const juce::File& file);

    // Appends one line; any thread except the audio thread.
    void log(int level, const juce::String& message);

    // Hooks crash reports into the log folder, once per process.
    static void installCrashHandler();

    static juce::File getLogFolder();
    static juce::File getLogFile();

    // The file this logger appends to (fixed when it was opened).
    const juce::File& getCurrentFile() const { return logFile; }

    // The log's name followed by a point and n: the older logs.
    juce::File numberedSibling(int n) const;

    // Moves a log of 1 MiB or more to ".1", shifting the older ones up and
    // dropping ".4".
    void rotateIfNeeded();

    // Writes one crash report; runs inside the signal handler, so it only
    // copies text prepared by installCrashHandler.
    static void writeCrashLog(const CrashHandler::Crash& crash);

    static constexpr juce::int64 rotationSize = 1048576;
    static constexpr int numOlderLogs = 4;

private:
    PluginLog();

    void writeSessionHeader();

    juce::File logFile;
    juce::SpinLock lock;

    JUCE_DECLARE_NON_COPYABLE(PluginLog)
};

} // namespace tq
