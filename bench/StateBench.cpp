#include <benchmark/benchmark.h>

#include "core/processor/PluginProcessor.h"
#include "hardening/MutationCorpus.h"
#include "support/CraftedStates.h"

#include <functional>

// What a host pays to restore and to save a state: the valid state, a plain
// state padded to the size of the crafted ones, and the crafted states whose
// contents once cost time out of proportion to their size (a curve of many
// points, many unknown attributes, many entries of one parameter).
namespace
{
using tq::test::CraftedStates;
using Craft = std::function<juce::String(const juce::String&)>;

struct Variant
{
    const char* name;
    Craft craft;
};

const Variant variants[] = {
    { "valid", [](const juce::String& xml) { return xml; } },
    { "plain3MB", [](const juce::String& xml) { return CraftedStates::paddedTo(xml, 3 << 20); } },
    { "curve200k", [](const juce::String& xml) { return CraftedStates::withCurvePoints(xml, 200000); } },
    { "attributes500k",
      [](const juce::String& xml) { return CraftedStates::withUnknownAttributes(xml, 500000); } },
    { "entries1.5M",
      [](const juce::String& xml) { return CraftedStates::withDuplicateEntries(xml, 1500000); } },
};

juce::MemoryBlock craftedBlob(TarquellProcessor& processor, int variant)
{
    const auto xml = variants[variant].craft(CraftedStates::validXml(processor));
    return tq::test::MutationCorpus::wrapAsStateBlob(xml);
}

void BM_LoadState(benchmark::State& state)
{
    TarquellProcessor processor;
    const auto blob = craftedBlob(processor, (int)state.range(0));
    state.SetLabel(juce::String(variants[state.range(0)].name).toStdString() + ", " +
                   std::to_string(blob.getSize() / 1024) + " KiB");
    for (auto _ : state)
        processor.setStateInformation(blob.getData(), (int)blob.getSize());
}

void BM_SaveState(benchmark::State& state)
{
    TarquellProcessor processor;
    const auto blob = craftedBlob(processor, (int)state.range(0));
    processor.setStateInformation(blob.getData(), (int)blob.getSize());
    juce::MemoryBlock saved;
    for (auto _ : state)
    {
        processor.getStateInformation(saved);
        benchmark::DoNotOptimize(saved.getData());
    }
    state.SetLabel(juce::String(variants[state.range(0)].name).toStdString() + ", saved " +
                   std::to_string(saved.getSize() / 1024) + " KiB");
}
} // namespace

BENCHMARK(BM_LoadState)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveState)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
