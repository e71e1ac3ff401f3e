#include <benchmark/benchmark.h>

#include "core/processor/PluginProcessor.h"
#include "support/BenchmarkPatches.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <ctime>

// Whole audio callbacks of the plug-in: eight held voices for 10 s at 48 kHz.
// "cpu_per_audio_second" is the CPU time one second of audio costs (the
// real-time factor), "cpu_per_voice_second" the same per sounding voice.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr double audioSeconds = 10.0;
constexpr int numHeldVoices = 8;
using tq::test::applyPatch;
using tq::test::Patch;

// The factory preset of that name, or false when there is none.
bool loadFactoryPreset(TarquellProcessor& p, const char* name)
{
    for (int i = 0; i < (int)p.presets.size(); ++i)
        if (p.presets[(size_t)i].isFactory && p.presets[(size_t)i].name == name)
        {
            p.loadPreset(i);
            return true;
        }
    return false;
}

void renderHeldVoices(benchmark::State& state, Patch patch, const char* preset = nullptr)
{
    const int blockSize = (int)state.range(0);
    const bool playsNotes = patch != Patch::Idle && patch != Patch::IdleEffects;
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    TarquellProcessor processor;
    if (preset != nullptr && !loadFactoryPreset(processor, preset))
    {
        state.SkipWithError("no such factory preset");
        return;
    }
    applyPatch(processor, patch);
    processor.prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    // A preset load resets the sound at the next block and drops that block's
    // MIDI: it happens here, not on the first timed notes.
    processor.processBlock(buffer, midi);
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

// The CPU time of this thread: a block's cost without the time a busy
// machine gives to other processes.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

// An eight-note chord that steals all eight sounding voices, in 32-sample
// blocks: each iteration's time is the CPU time of the slowest block from the
// chord's block until the stolen notes' fades have ended, and
// "worst_block_fraction" that time as a part of the block's duration (the
// chord's dropout risk), on average and at its worst.
void BM_ChordStealsEveryVoice(benchmark::State& state)
{
    constexpr int blockSize = 32;
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    TarquellProcessor processor;
    applyPatch(processor, Patch::Default);
    processor.prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi); // any pending reset, before the chords
    const int heldBlocks = (int)(0.05 * sampleRate) / blockSize;
    const int fadeBlocks = (int)(0.01 * sampleRate) / blockSize; // past the 5 ms fade
    int chord = 0;
    double worstSum = 0.0, worstOfAll = 0.0;

    const auto playChord = [&]
    {
        midi.clear();
        for (int v = 0; v < numHeldVoices; ++v)
            midi.addEvent(juce::MidiMessage::noteOn(1, 40 + 12 * (chord % 2) + 3 * v, 0.8f), 0);
        ++chord;
    };

    playChord();
    for (int block = 0; block < heldBlocks; ++block)
    {
        processor.processBlock(buffer, midi);
        midi.clear();
    }

    for (auto _ : state)
    {
        // The previous chord is still held: the new one takes all its voices.
        playChord();
        double worst = 0.0;
        for (int block = 0; block < fadeBlocks; ++block)
        {
            const double start = threadSeconds();
            processor.processBlock(buffer, midi);
            worst = std::max(worst, threadSeconds() - start);
            midi.clear();
        }
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        state.SetIterationTime(worst);
        worstSum += worst;
        worstOfAll = std::max(worstOfAll, worst);

        for (int block = fadeBlocks; block < heldBlocks; ++block)
            processor.processBlock(buffer, midi);
    }

    const double blockSeconds = blockSize / sampleRate;
    state.counters["worst_block_fraction"] = worstSum / (double)state.iterations() / blockSeconds;
    state.counters["worst_of_all_fraction"] = worstOfAll / blockSeconds;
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
// Factory presets, as they come (the patch only makes them polyphonic).
void BM_RenderFactoryInit(benchmark::State& state)
{
    renderHeldVoices(state, Patch::Default, "Init");
}
void BM_RenderFactoryChoir(benchmark::State& state)
{
    renderHeldVoices(state, Patch::Default, "Choir");
}
void BM_RenderFactoryEtherealPad(benchmark::State& state)
{
    renderHeldVoices(state, Patch::Default, "Ethereal Pad");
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
BENCHMARK(BM_RenderFactoryInit)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFactoryChoir)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFactoryEtherealPad)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderHeavyPatch)->Arg(128)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderHeavyPatchThroughAllEffects)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChordStealsEveryVoice)->UseManualTime()->Unit(benchmark::kMicrosecond);
