#pragma once

#include "core/processor/PluginProcessor.h"
#include "services/CloudPresetManager.h"

#include <functional>

// Running the message loop around the cloud preset manager's background work,
// for the online tests and the sync benchmark alike. Message thread only.
namespace tq::test
{

// Runs the message loop until the condition holds; false after the time.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

// Waits until the manager's background tasks have ended and the messages
// they posted have been delivered.
bool settle(CloudPresetManager& manager, int timeoutMs = 15000);

// The longest step of a run of the message loop.
struct LoopSteps
{
    double longestWallMs = 0.0, longestBusyMs = 0.0;
};

// The processor time the calling thread has used, in milliseconds.
double threadCpuMs();

// The longest step of the message loop while it runs until done() holds or
// the time is up: in wall time (a busy machine's scheduling delays included)
// and in the message thread's own processor time.
LoopSteps runMessageLoop(const std::function<bool()>& done, double timeoutMs);

// One sync from its start to the report that it finished, with every step of
// the message loop timed.
struct SyncRun
{
    double seconds = 0.0;
    LoopSteps steps;
    bool finished = false, merged = false;
};
SyncRun timedSync(CloudPresetManager& manager, double timeoutMs = 60000.0);

// A preset as the library saves it, in the user preset folder of the current
// data root, copied under count names ("Preset 0", ...) with uuids of their
// own. Returns the template's XML text (written as "Template.prst" first and
// removed again).
juce::String writePresetCopies(TarquellProcessor& processor, int count);

} // namespace tq::test
