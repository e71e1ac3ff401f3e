/*
 * Turns the message loop by hand while cloud tasks run in the background, so that what they post
 * is delivered on the calling thread. One pair of functions polls a condition between short pumps;
 * another dispatches message by message and keeps the longest step. The timed sync adds a listener
 * to that second loop, and its flag ends the run. A last helper fills the preset folder with
 * copies to sync.
 */
#include "services/CloudLoop.h"

#include "support/MessageLoop.h"

#include <ctime>

namespace tq::test
{

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::currentTimeMillis() + timeoutMs;
    // The condition is tested before the clock, so it is tried at least once, even with a timeout
    // of 0.
    while (!condition())
    {
        if (juce::Time::currentTimeMillis() > end)
            return false;
        pumpMessages(5);
    }
    return true;
}

bool settle(CloudPresetManager& manager, int timeoutMs)
{
    const bool done = waitFor([&] { return manager.getActiveTaskCount() == 0; }, timeoutMs);
    // Pumped even after a timeout; the result tells only whether the task count reached zero.
    pumpMessages(30);
    return done;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1.0e6;
}

LoopSteps runMessageLoop(const std::function<bool()>& done, double timeoutMs)
{
    LoopSteps steps;
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (!done() && juce::Time::getMillisecondCounterHiRes() < end)
    {
        const auto before = juce::Time::getMillisecondCounterHiRes();
        const auto cpuBefore = threadCpuMs();
        const bool dispatched = juce::dispatchNextMessageOnSystemQueue(true);
        steps.longestWallMs =
            juce::jmax(steps.longestWallMs, juce::Time::getMillisecondCounterHiRes() - before);
        steps.longestBusyMs = juce::jmax(steps.longestBusyMs, threadCpuMs() - cpuBefore);
        // The pause comes after both measurements, so idle sleep counts in neither.
        if (!dispatched)
            juce::Thread::sleep(1);
    }
    return steps;
}

namespace
{
struct FinishedListener : CloudPresetManager::Listener
{
    void cloudSyncFinished(bool m) override
    {
        merged = m;
        done = true;
    }
    bool done = false, merged = false;
};
} // namespace

SyncRun timedSync(CloudPresetManager& manager, double timeoutMs)
{
    FinishedListener finished;
    manager.addListener(&finished);
    SyncRun run;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    manager.syncAsync();
    run.steps = runMessageLoop([&] { return finished.done; }, timeoutMs);
    run.seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    run.finished = finished.done;
    run.merged = finished.merged;
    // The listener lives on this stack frame and must be off the manager's list before returning,
    // also after a timeout.
    manager.removeListener(&finished);
    return run;
}

juce::String writePresetCopies(TarquellProcessor& processor, int count)
{
    const auto folder = TarquellProcessor::getUserPresetFolder();
    processor.saveUserPreset("Template", "Pad");
    const auto templateFile = folder.getChildFile("Template.prst");
    const auto xml = juce::parseXML(templateFile);
    // Removed before the parse result is checked, so the template never counts among the copies.
    templateFile.deleteFile();
    if (xml == nullptr)
        return {};

    // Taken before the loop changes the attributes, so the returned text keeps the template's own
    // name and uuid.
    const auto text = xml->toString();
    for (int i = 0; i < count; ++i)
    {
        xml->setAttribute("name", "Preset " + juce::String(i));
        xml->setAttribute("uuid", juce::Uuid().toString());
        // Written without waiting for the disk: this is only the setting.
        juce::FileOutputStream out(folder.getChildFile("Preset " + juce::String(i) + ".prst"));
        xml->writeTo(out);
    }
    return text;
}

} // namespace tq::test
