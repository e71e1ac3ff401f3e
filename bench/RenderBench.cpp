#include <benchmark/benchmark.h>

#include "core/processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

// Whole audio callbacks of the plug-in: eight held voices for 10 s at 48 kHz.
// "cpu_per_audio_second" is the CPU time one second of audio costs (the
// real-time factor), "cpu_per_voice_second" the same per sounding voice.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr double audioSeconds = 10.0;
constexpr int numHeldVoices = 8;

void set(TarquellProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.apvts.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

enum class Patch
{
    Idle,
    IdleEffects, // nothing playing, all four master effects on
    Default,
    Heavy,    // every voice feature, all 24 LFO slots routed, the shaper on
    FullChain // the heavy patch through all four master effects
};

void applyPatch(TarquellProcessor& p, Patch patch)
{
    set(p, "MONO", 0.0f);
    if (patch == Patch::IdleEffects)
        for (const char* on : { "LIQ_ON", "RUB_ON", "DLY_ON", "REV_ON" })
            set(p, on, 1.0f);
    if (patch == Patch::Idle || patch == Patch::IdleEffects || patch == Patch::Default)
        return;

    set(p, "MOD1_WAVE", 5.0f); // Custom
    set(p, "MOD2_WAVE", 6.0f); // Noise
    set(p, "CAR_WAVE", 5.0f);
    for (auto* table : { &p.mod1Harmonics, &p.carHarmonics })
    {
        for (int h = 0; h < 8; ++h)
            table->amplitudes[(size_t)h].store(1.0f / (float)(h + 1));
        table->rebuild();
    }
    set(p, "FILT_ON", 1.0f);
    set(p, "FILT_CUTOFF", 1800.0f);
    set(p, "FILT_RES", 0.6f);
    set(p, "DISP_AMT", 0.5f);
    set(p, "DRIVE", 4.0f);
    set(p, "PORTA", 0.3f);
    set(p, "CAR_DRIFT", 0.5f);
    set(p, "CAR_NOISE", 0.2f);
    set(p, "CAR_SPREAD", 0.5f);
    set(p, "SYNC", 1.0f);

    // All 24 slots, voice destinations and the shaper's own, one LFO synced.
    for (int n = 1; n <= 3; ++n)
    {
        const juce::String prefix = "LFO" + juce::String(n) + "_";
        set(p, prefix + "SYNC", n == 2 ? 6.0f : 0.0f);
        for (int slot = 1; slot <= 8; ++slot)
        {
            const int dest = 1 + (n * 8 + slot * 7) % 64;
            set(p, prefix + "DEST" + juce::String(slot), (float)dest);
            set(p, prefix + "AMT" + juce::String(slot), 0.2f);
        }
    }
    set(p, "SHAPER_ON", 1.0f);
    set(p, "SHAPER_DEPTH", 0.8f);
    set(p, "SHAPER_SYNC", 3.0f);
    set(p, "SHAPER_RETRIG", 1.0f);
    for (int step = 0; step < 32; step += 3)
        p.shaperTable[(size_t)step].store(0.3f);

    if (patch == Patch::FullChain)
        for (const char* on : { "LIQ_ON", "RUB_ON", "DLY_ON", "REV_ON" })
            set(p, on, 1.0f);
}

void renderHeldVoices(benchmark::State& state, Patch patch)
{
    const int blockSize = (int)state.range(0);
    const bool playsNotes = patch != Patch::Idle && patch != Patch::IdleEffects;
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    TarquellProcessor processor;
    applyPatch(processor, patch);
    processor.prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    const int numBlocks = (int)(audioSeconds * sampleRate) / blockSize;
    const int algorithmBlocks = (int)(0.5 * sampleRate) / blockSize;

    for (auto _ : state)
    {
        midi.clear();
        if (playsNotes)
            for (int v = 0; v < numHeldVoices; ++v)
                midi.addEvent(juce::MidiMessage::noteOn(1, 48 + 3 * v, 0.8f), 0);

        for (int block = 0; block < numBlocks; ++block)
        {
            if (patch >= Patch::Heavy && block % algorithmBlocks == 0)
                processor.engineParams.fmAlgo->store((float)((block / algorithmBlocks) % 6));
            processor.processBlock(buffer, midi);
            midi.clear();
        }

        for (int v = 0; v < numHeldVoices; ++v)
            midi.addEvent(juce::MidiMessage::noteOff(1, 48 + 3 * v), 0);
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }

    const double rendered = audioSeconds * (double)state.iterations();
    state.counters["cpu_per_audio_second"] =
        benchmark::Counter(rendered, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (playsNotes)
        state.counters["cpu_per_voice_second"] = benchmark::Counter(
            rendered * numHeldVoices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RenderIdle(benchmark::State& state)
{
    renderHeldVoices(state, Patch::Idle);
}
// The effects have been silent for far longer than their tails: they rest.
void BM_RenderIdleWithAllEffects(benchmark::State& state)
{
    renderHeldVoices(state, Patch::IdleEffects);
}
void BM_RenderDefaultPatch(benchmark::State& state)
{
    renderHeldVoices(state, Patch::Default);
}
void BM_RenderHeavyPatch(benchmark::State& state)
{
    renderHeldVoices(state, Patch::Heavy);
}
void BM_RenderHeavyPatchThroughAllEffects(benchmark::State& state)
{
    renderHeldVoices(state, Patch::FullChain);
}
} // namespace

BENCHMARK(BM_RenderIdle)->Arg(128)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderIdleWithAllEffects)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderDefaultPatch)->Arg(128)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderHeavyPatch)->Arg(128)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderHeavyPatchThroughAllEffects)->Arg(128)->Unit(benchmark::kMillisecond);
