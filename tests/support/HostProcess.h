#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tq::test
{

// The freshly built host and bundle, as compiled in by the build.
juce::File builtHost();
juce::File builtBundle();

// One run of the headless host.
struct HostRun
{
    bool started = false, timedOut = false;
    int exitCode = -1;
    juce::String output;
    double seconds = 0.0;
};

enum class HostOutput
{
    standardOnly,
    withErrors // standard error too, after standard output
};

constexpr int defaultHostTimeoutMs = 120000;

// Runs the host and collects its output while it runs; a watchdog kills it
// when it hangs. juce::ChildProcess reports a process killed by a signal as
// exit code 0, so callers always check the output or files as well, not the
// exit code alone.
HostRun runHost(const juce::StringArray& args, HostOutput output = HostOutput::standardOnly,
                int timeoutMs = defaultHostTimeoutMs);

// Runs the host on an X display of its own: tools/with-xvfb.sh starts a
// virtual one for the run and stops it after, so the host's windows, pointer
// moves and clicks neither disturb nor are disturbed by tests running beside
// it on a shared display.
HostRun runHostOnOwnDisplay(const juce::StringArray& args, HostOutput output = HostOutput::standardOnly,
                            int timeoutMs = defaultHostTimeoutMs);

// Whether runHostOnOwnDisplay can start a display (Xvfb is installed).
bool canRunHostOnOwnDisplay();

// Exit code, time-out and the start of the output, for failure messages.
juce::String describe(const HostRun& run);

// Sets an environment variable for the child processes started while it lives.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char* variableName, const juce::String& value);
    ~ScopedEnvironmentVariable();

private:
    const char* name;
    std::optional<juce::String> previous;
};

} // namespace tq::test
