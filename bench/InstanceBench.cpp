#include <benchmark/benchmark.h>

#include "core/processor/PluginProcessor.h"

// What a host pays for each new instance: scanning a project with many
// instances, or loading one, pays it once per instance.
namespace
{
void BM_ConstructInstance(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto processor = std::make_unique<TarquellProcessor>();
        benchmark::DoNotOptimize(processor.get());
    }
}
} // namespace

BENCHMARK(BM_ConstructInstance)->Unit(benchmark::kMillisecond);
