/*
 * Runs the host as a child process with its data root redirected through the environment, and
 * collects its exit code, output and running time.
 */
#include "hardening/HostProcess.h"

#include <cstdlib>
#include <optional>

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

HostResult runHostToCompletion(const juce::StringArray& args, const juce::File& dataRoot, int timeoutMs)
{
    juce::StringArray command{ builtHost().getFullPathName() };
    command.addArray(args);

    HostResult result;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::ChildProcess child;
    {
        // The child takes its environment when it starts; ours is put back right after.
        constexpr const char* variable = "TARQUELL_DATA_ROOT";
        // Copied into a string, since the pointer from getenv may not survive the setenv below.
        std::optional<std::string> previous;
        if (const char* value = std::getenv(variable))
            previous = value;
        setenv(variable, dataRoot.getFullPathName().toRawUTF8(), 1);
        result.started = child.start(command, juce::ChildProcess::wantStdOut);
        if (previous)
            setenv(variable, previous->c_str(), 1);
        else
            unsetenv(variable);
    }
    if (!result.started)
        return result;

    // On a timeout exitCode keeps its default of -1. The kill also has to come before the read
    // below, which goes on until the output ends and could otherwise wait on a hung host.
    result.finished = child.waitForProcessToFinish(timeoutMs);
    if (!result.finished)
        child.kill();
    else
        result.exitCode = (int)child.getExitCode();

    result.output = child.readAllProcessOutput();
    result.seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    return result;
}

} // namespace tq::test
