#include <benchmark/benchmark.h>

#include "editor/TarquellEditor.h"
#include "generator/PatchGenerator.h"

#include <memory>

// One Randomize or Mutate, from the call to the last parameter written and
// the curves applied, as the preset bar's buttons make it. With an editor
// open (range 1) every write also reaches the editor's attachments and the
// LFO panel's listener, as it does in use.
namespace
{
struct GeneratorRig
{
    explicit GeneratorRig(bool withEditor)
    {
        if (withEditor)
            editor = std::make_unique<TarquellEditor>(processor);
        generator.setSeed(1);
    }

    ~GeneratorRig() { editor.reset(); }

    TarquellProcessor processor;
    std::unique_ptr<TarquellEditor> editor;
    PatchGenerator generator{ processor };
};

void BM_Randomize(benchmark::State& state)
{
    GeneratorRig rig(state.range(0) != 0);
    for (auto _ : state)
        rig.generator.randomize(0);
}

void BM_Mutate(benchmark::State& state)
{
    GeneratorRig rig(state.range(0) != 0);
    rig.generator.randomize(0);
    const float amount = (float)state.range(1) / 100.0f;
    for (auto _ : state)
        rig.generator.mutate(amount, 0);
}
} // namespace

BENCHMARK(BM_Randomize)->ArgName("editor")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mutate)
    ->ArgNames({ "editor", "percent" })
    ->Args({ 0, 25 })
    ->Args({ 1, 25 })
    ->Args({ 1, 100 })
    ->Unit(benchmark::kMillisecond);
