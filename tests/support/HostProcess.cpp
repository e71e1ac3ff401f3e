/*
 * Runs the host as a child process and gathers its output, exit code and duration in a HostRun.
 * Both run functions build a command line for runCommand, which reads the output on the calling
 * thread while a second thread watches the time. The child inherits this process's environment, so
 * a ScopedEnvironmentVariable has to exist before the start and affects the whole process while it
 * lives.
 */
#include "support/HostProcess.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace tq::test
{

juce::File builtHost()
{
    return juce::File(TARQUELL_HOST_EXECUTABLE);
}

juce::File builtBundle()
{
    return juce::File(TARQUELL_VST3_BUNDLE);
}

namespace
{
HostRun runCommand(const juce::StringArray& command, HostOutput output, int timeoutMs)
{
    HostRun run;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::ChildProcess child;
    const auto streams = juce::ChildProcess::wantStdOut |
                         (output == HostOutput::withErrors ? juce::ChildProcess::wantStdErr : 0);
    run.started = child.start(command, streams);
    if (!run.started)
    {
        // The exit code stays at -1 here, and the output carries the reason.
        run.output = "could not start " + command[0];
        return run;
    }

    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;

    std::thread watchdog(
        [&]
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Returns the predicate's result, so false means the time ran out with the read still
            // going on. The predicate also covers a read that ends before this wait begins.
            if (!finishedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                          [&] { return finished; }))
            {
                run.timedOut = true;
                child.kill();
            }
        });

    // Read while the host runs, so that a long output never fills the pipe
    // and stalls it.
    run.output = child.readAllProcessOutput();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Set under the lock, so the change cannot fall between the watchdog's check and its sleep
        // and be missed.
        finished = true;
    }
    finishedChanged.notify_one();
    // The watchdog uses this function's locals and writes run.timedOut, so it must have ended
    // before the result is returned.
    watchdog.join();

    // The output can end before the process does. If it is still running after this second wait,
    // the exit code stays at -1.
    if (child.waitForProcessToFinish(timeoutMs))
        run.exitCode = (int)child.getExitCode();
    run.seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    return run;
}
} // namespace

HostRun runHost(const juce::StringArray& args, HostOutput output, int timeoutMs)
{
    juce::StringArray command{ builtHost().getFullPathName() };
    command.addArray(args);
    return runCommand(command, output, timeoutMs);
}

HostRun runHostOnOwnDisplay(const juce::StringArray& args, HostOutput output, int timeoutMs)
{
    // The script comes first and gets the host's path and arguments as its own.
    juce::StringArray command{ juce::String(TARQUELL_WITH_XVFB_SCRIPT), builtHost().getFullPathName() };
    command.addArray(args);

    // The script uses a display it is given; without one it starts its own.
    const ScopedEnvironmentVariable noDisplay("DISPLAY", {});
    return runCommand(command, output, timeoutMs);
}

bool canRunHostOnOwnDisplay()
{
    const auto path = juce::SystemStats::getEnvironmentVariable("PATH", {});
    for (const auto& folder : juce::StringArray::fromTokens(path, ":", {}))
        if (folder.isNotEmpty() && juce::File(folder).getChildFile("Xvfb").existsAsFile())
            return true;
    return false;
}

juce::String describe(const HostRun& run)
{
    return "exit " + juce::String(run.exitCode) + (run.timedOut ? " (timed out)" : "") + ", output:\n" +
           run.output.substring(0, 2000);
}

// Keeps the name as a bare pointer, so the text must outlive the object; a string literal does.
ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* variableName, const juce::String& value)
    : name(variableName)
{
    // Copied before setenv, which may invalidate the pointer from getenv. An unset variable leaves
    // previous empty, which the destructor tells apart from one set to an empty text.
    if (const char* old = std::getenv(name))
        previous = juce::String(juce::CharPointer_UTF8(old));
    setenv(name, value.toRawUTF8(), 1);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (previous)
        setenv(name, previous->toRawUTF8(), 1);
    else
        unsetenv(name);
}

} // namespace tq::test
