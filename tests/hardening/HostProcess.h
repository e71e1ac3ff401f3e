#pragma once

#include <juce_core/juce_core.h>

namespace tq::test
{

// One finished run of the headless host built next to the tests.
struct HostResult
{
    bool started = false, finished = false;
    int exitCode = -1;
    juce::String output; // standard output only
    double seconds = 0.0;
};

// Runs tarquell-host with the arguments and its per-user files in dataRoot,
// waits up to timeoutMs and kills it after that. Meant for commands whose
// output is small (a JSON summary or a line or two): the output is read once
// the process has ended. A crash shows as a missing or cut output, since JUCE
// reports a process killed by a signal with exit code 0.
HostResult runHostToCompletion(const juce::StringArray& args, const juce::File& dataRoot, int timeoutMs);

// The freshly built bundle and host, as compiled in by the build.
juce::File builtHost();
juce::File builtBundle();

} // namespace tq::test
