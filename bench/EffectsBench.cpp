/*
 * Feeds the same noise through each effect and measures the processor time it takes. Each
 * registered benchmark builds its effect's settings from default input and an all-zero modulation
 * array, then hands them to one shared template that prepares the effect, runs the blocks and
 * reports the cost. The effect is built once per benchmark call, so its internal state carries
 * over from one iteration to the next.
 */
#include <benchmark/benchmark.h>

#include "engine/DelayEffect.h"
#include "engine/LFODest.h"
#include "engine/LiquidEffect.h"
#include "engine/ReverbEffect.h"
#include "engine/RubberEffect.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// The four master effects in chain order, each on 10 s of stereo noise at
// 48 kHz in 128-sample blocks. The "cpu_per_audio_second" counter is the CPU
// time one second of audio costs.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr double audioSeconds = 10.0;

struct Noise
{
    std::vector<float> left, right;

    Noise()
    {
        const auto n = static_cast<size_t>(audioSeconds * sampleRate);
        left.resize(n);
        right.resize(n);
        // The fixed seed gives each effect and each run identical samples, so timings stay
        // comparable; nextFloat's 0 to 1 becomes -1 to 1.
        juce::Random random(1234);
        for (size_t i = 0; i < n; ++i)
        {
            left[i] = random.nextFloat() * 2.0f - 1.0f;
            right[i] = random.nextFloat() * 2.0f - 1.0f;
        }
    }
};

const std::array<float, tq::numModTargets> noModulation{};

template <typename Effect>
void runEffect(benchmark::State& state, const typename Effect::Settings& settings)
{
    const Noise source;
    std::vector<float> left(source.left.size()), right(source.right.size());

    Effect effect;
    effect.prepare(sampleRate);
    effect.setSettings(settings);
    // Flushes denormals to zero on this thread, so that decaying tails don't slow the arithmetic
    // and distort the timing.
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        // process overwrites its buffers, so each iteration restores the noise, untimed; otherwise
        // the effect would be fed its own output.
        state.PauseTiming();
        left = source.left;
        right = source.right;
        state.ResumeTiming();

        // 480000 samples make exactly 3750 blocks; the min only matters if the constants stop
        // dividing evenly.
        for (size_t start = 0; start < left.size(); start += blockSize)
            effect.process(left.data() + start, right.data() + start,
                           static_cast<int>(std::min<size_t>(blockSize, left.size() - start)));
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }

    // The rate divides audio seconds by CPU time and the inversion flips it: 3 iterations in 0.6 s
    // give 30 / 0.6 = 50, reported as 0.02.
    state.counters["cpu_per_audio_second"] =
        benchmark::Counter(audioSeconds * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void liquid(benchmark::State& state)
{
    runEffect<tq::LiquidEffect>(state, tq::LiquidEffect::settingsFrom({}, noModulation.data()));
}

void rubber(benchmark::State& state)
{
    runEffect<tq::RubberEffect>(state, tq::RubberEffect::settingsFrom({}, noModulation.data()));
}

void delay(benchmark::State& state)
{
    runEffect<tq::DelayEffect>(state, tq::DelayEffect::settingsFrom({}, noModulation.data(), 120.0f));
}

void reverb(benchmark::State& state)
{
    runEffect<tq::ReverbEffect>(state, tq::ReverbEffect::settingsFrom({}, noModulation.data()));
}
} // namespace

BENCHMARK(liquid)->Name("Liquid")->Unit(benchmark::kMillisecond);
BENCHMARK(rubber)->Name("Rubber")->Unit(benchmark::kMillisecond);
BENCHMARK(delay)->Name("Delay")->Unit(benchmark::kMillisecond);
BENCHMARK(reverb)->Name("Reverb")->Unit(benchmark::kMillisecond);
