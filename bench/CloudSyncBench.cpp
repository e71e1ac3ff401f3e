#include <benchmark/benchmark.h>

#include "services/CloudLoop.h"
#include "services/FakePresetService.h"
#include "support/TempDataRoot.h"

#include <memory>

// A sync of 2 000 presets with the local fake preset service, timed from
// syncAsync to the report that it finished: "Up" sends a full local library to
// an empty account, "Down" brings a full account into an empty preset folder,
// as on a second machine. Each iteration starts from a fresh data root and a
// new manager (so also a fresh credential exchange). Counters: the longest
// single step of the message loop during the sync, in wall time
// ("stall_ms") and in the message thread's own processor time ("busy_ms"),
// the worst of all iterations.
namespace
{
using namespace tq::test;

constexpr int numPresets = 2000;

std::unique_ptr<tq::CloudPresetManager> makeManager(TarquellProcessor& processor,
                                                    const FakePresetService& service)
{
    auto settings = service.settings();
    settings.connectionTimeoutMs = 10000;
    return std::make_unique<tq::CloudPresetManager>(processor, std::make_shared<TestCredentials>(), settings);
}

// Times one sync into the benchmark's manual clock and its counters; false
// (with the benchmark stopped) when it did not finish and merge.
bool recordSync(benchmark::State& state, tq::CloudPresetManager& manager, LoopSteps& worst)
{
    const auto run = timedSync(manager);
    if (!run.finished || !run.merged)
    {
        state.SkipWithError("the sync did not finish and merge");
        return false;
    }
    state.SetIterationTime(run.seconds);
    worst.longestWallMs = juce::jmax(worst.longestWallMs, run.steps.longestWallMs);
    worst.longestBusyMs = juce::jmax(worst.longestBusyMs, run.steps.longestBusyMs);
    settle(manager);
    return true;
}

void reportCounters(benchmark::State& state, const LoopSteps& worst)
{
    state.counters["presets"] = numPresets;
    state.counters["stall_ms"] = worst.longestWallMs;
    state.counters["busy_ms"] = worst.longestBusyMs;
}

void BM_CloudSyncUp2000(benchmark::State& state)
{
    FakePresetService service;
    if (!service.isRunning())
    {
        state.SkipWithError("the fake preset service did not start");
        return;
    }
    LoopSteps worst;
    for (auto _ : state)
    {
        service.control("/_control/reset");
        const ScopedTempDataRoot root;
        TarquellProcessor processor;
        if (writePresetCopies(processor, numPresets).isEmpty())
        {
            state.SkipWithError("no preset to copy");
            return;
        }
        auto manager = makeManager(processor, service);
        if (!recordSync(state, *manager, worst))
            return;
    }
    reportCounters(state, worst);
}

void BM_CloudSyncDown2000(benchmark::State& state)
{
    FakePresetService service;
    if (!service.isRunning())
    {
        state.SkipWithError("the fake preset service did not start");
        return;
    }

    // The account's presets: a full library sent up once.
    {
        const ScopedTempDataRoot firstMachine;
        TarquellProcessor processor;
        writePresetCopies(processor, numPresets);
        auto manager = makeManager(processor, service);
        LoopSteps unused;
        if (!recordSync(state, *manager, unused) || service.storedPresets().size() != numPresets)
        {
            state.SkipWithError("the account was not filled");
            return;
        }
    }

    LoopSteps worst;
    for (auto _ : state)
    {
        const ScopedTempDataRoot secondMachine;
        TarquellProcessor processor;
        auto manager = makeManager(processor, service);
        if (!recordSync(state, *manager, worst))
            return;
    }
    reportCounters(state, worst);
}
} // namespace

BENCHMARK(BM_CloudSyncUp2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CloudSyncDown2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
