/*
 * Writes the session log and, separately, crash reports. Ordinary lines go through JUCE strings
 * and files under a spin lock. A crash report cannot allocate or lock, so its folder and system
 * details are formatted when the handler is installed, and writeCrashLog only joins fixed buffers
 * and makes plain system calls.
 */
#include "core/base/PluginLog.h"
#include "core/base/DataFolders.h"

#include <atomic>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace tq
{
namespace
{
// Records when this source file was compiled, so rebuilding other files alone leaves it unchanged.
const char* const buildStamp = __DATE__ " " __TIME__;

const char* levelText(int level)
{
    // Each text is five characters wide to keep the messages aligned.
    switch (level)
    {
        case PluginLog::Info:
            return "INFO ";
        case PluginLog::Warn:
            return "WARN ";
        case PluginLog::Error:
            return "ERROR";
        default:
            return "???? ";
    }
}

bool appendWithCrLf(const juce::File& file, const juce::String& text)
{
    return file.appendText(text, false, false, "\r\n");
}

// The parts of a crash report that do not depend on the moment of the crash,
// formatted while allocating is still allowed.
struct PreparedCrashReport
{
    FixedText<PATH_MAX> folder; // with a trailing separator
    FixedText<4096> details;    // from the "Version:" line up to "-- Stack --"
};

// Read by the signal handler without a lock, so it must be complete before the handler is
// installed and stay unchanged afterwards.
PreparedCrashReport preparedReport;

juce::String crashReportDetails()
{
    return juce::String() + "Version:     " + TARQUELL_VERSION_STRING + "\n"      //
           + "Build:       " + buildStamp + "\n"                                  //
           + "OS:          " + juce::SystemStats::getOperatingSystemName() + "\n" //
           + "CPU:         " + juce::SystemStats::getCpuVendor() + " / " +
           juce::String(juce::SystemStats::getNumCpus()) + " cores\n"                             //
           + "Memory (MB): " + juce::String(juce::SystemStats::getMemorySizeInMegabytes()) + "\n" //
           + "\n-- Stack --\n";
}
} // namespace

PluginLog& PluginLog::instance()
{
    static PluginLog log;
    return log;
}

PluginLog::PluginLog()
    : PluginLog(getLogFile())
{
}

PluginLog::PluginLog(const juce::File& file)
    : logFile(file)
{
    // Rotation comes first, otherwise the new session's header would be moved away with the old
    // log. The size is checked only here, so a log may outgrow the limit during a session.
    rotateIfNeeded();
    writeSessionHeader();
}

void PluginLog::log(int level, const juce::String& message)
{
    const auto text = juce::Time::getCurrentTime().formatted("%Y-%m-%d %H:%M:%S") + " [" + levelText(level) +
                      "] " + message + "\n";

    // Keeps lines from different threads from mixing; the text is formatted beforehand to shorten
    // the time others spin.
    const juce::SpinLock::ScopedLockType guard(lock);
    appendWithCrLf(logFile, text);
}

void PluginLog::writeSessionHeader()
{
    appendWithCrLf(logFile, "\n===== Tarquell session start " + juce::Time::getCurrentTime().toISO8601(true) +
                                " (v" + TARQUELL_VERSION_STRING + ", build " + buildStamp + ") =====\n");
}

juce::File PluginLog::numberedSibling(int n) const
{
    return logFile.getSiblingFile(logFile.getFileName() + "." + juce::String(n));
}

void PluginLog::rotateIfNeeded()
{
    if (!logFile.existsAsFile() || logFile.getSize() < rotationSize)
        return;

    // Works from the oldest down so that no file lands on one still to be moved. With three older
    // logs, .3 is deleted, .2 becomes .3, .1 becomes .2, and the current log becomes .1.
    numberedSibling(numOlderLogs).deleteFile();
    for (int n = numOlderLogs - 1; n >= 1; --n)
        if (numberedSibling(n).exists())
            numberedSibling(n).moveFileTo(numberedSibling(n + 1));
    logFile.moveFileTo(numberedSibling(1));
}

void PluginLog::installCrashHandler()
{
    static std::atomic<bool> installed{ false };
    // The exchange lets just one caller through even when several instances start at once; a
    // second pass would append to the prepared texts again.
    if (installed.exchange(true))
        return;

    preparedReport.folder.append(getLogFolder().getFullPathName().toRawUTF8());
    preparedReport.folder.append("/");
    preparedReport.details.appendWithCrLf(crashReportDetails().toRawUTF8());

    CrashHandler::install(&PluginLog::writeCrashLog);
}

void PluginLog::writeCrashLog(const CrashHandler::Crash& crash)
{
    const auto time = CrashHandler::currentTime();

    // The name adds 25 characters to the folder (6 for the prefix, 15 for the stamp, 4 for the
    // extension), so the 32 extra bytes suffice.
    FixedText<PATH_MAX + 32> path;
    path.append(preparedReport.folder.data(), preparedReport.folder.size());
    path.append("crash-");
    path.append(time.fileStamp);
    path.append(".log");
    // A cut-off path could name some other file, so no report is written.
    if (!preparedReport.folder.isComplete() || !path.isComplete())
        return;

    // Crashes within the same second share a file name; appending keeps the earlier report.
    const int fd = open(path.data(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;

    FixedText<96> title;
    title.append("===== Tarquell crash at ");
    title.append(time.iso8601);
    title.append(" =====\r\n");

    CrashHandler::writeAll(fd, title.data(), title.size());
    // The details end with the stack heading, so the frames must follow directly.
    CrashHandler::writeAll(fd, preparedReport.details.data(), preparedReport.details.size());
    CrashHandler::writeStack(fd, crash);
    CrashHandler::writeAll(fd, "\r\n", 2);
    close(fd);
}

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
