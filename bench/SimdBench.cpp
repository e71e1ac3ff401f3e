#include <benchmark/benchmark.h>

#include "engine/FilterLanes.h"
#include "engine/FoldLanes.h"
#include "engine/SimdKernels.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

// The pack maths of each instruction set against the standard library on
// one 128-sample block, the voice's usual run of a per-sample function.
namespace
{
constexpr int blockSize = 128;

std::vector<float> inputs(float from, float to)
{
    std::vector<float> x(blockSize);
    for (int i = 0; i < blockSize; ++i)
        x[(size_t)i] = from + (to - from) * (float)i / (float)blockSize;
    return x;
}

const tq::simd::Kernels* kernelSet(int index)
{
    return index == 0 ? &tq::simd::sse2Kernels() : tq::simd::avx2Kernels();
}

void BM_SineStandard(benchmark::State& state)
{
    auto x = inputs(-10.0f, 10.0f);
    std::vector<float> out(blockSize);
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            out[(size_t)i] = std::sin(x[(size_t)i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_SinePacks(benchmark::State& state)
{
    const auto* set = kernelSet((int)state.range(0));
    if (set == nullptr)
    {
        state.SkipWithError("this CPU has no AVX2 with FMA");
        return;
    }
    state.SetLabel(set->name);
    auto x = inputs(-10.0f, 10.0f);
    std::vector<float> out(blockSize);
    for (auto _ : state)
    {
        set->sin(x.data(), out.data(), blockSize);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_PowStandard(benchmark::State& state)
{
    auto x = inputs(0.01f, 1.0f);
    std::vector<float> out(blockSize);
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            out[(size_t)i] = std::pow(x[(size_t)i], 4.349717f);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_PowPacks(benchmark::State& state)
{
    const auto* set = kernelSet((int)state.range(0));
    if (set == nullptr)
    {
        state.SkipWithError("this CPU has no AVX2 with FMA");
        return;
    }
    state.SetLabel(set->name);
    auto x = inputs(0.01f, 1.0f);
    const std::vector<float> y(blockSize, 4.349717f);
    std::vector<float> out(blockSize);
    for (auto _ : state)
    {
        set->pow(x.data(), y.data(), out.data(), blockSize);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// The DC blocker and fold of several notes over a 64-sample run: the scalar
// stages note by note, as the voice ran them one note at a time, against
// the kernel over all notes side by side.
constexpr int foldRun = 64;

struct FoldNotes
{
    std::vector<std::array<tq::DCBlocker, 2>> dc;
    std::vector<std::array<tq::FoldStage, 2>> fold;
    std::vector<std::vector<float>> left, right;
    std::vector<float> input;

    explicit FoldNotes(int count)
        : dc((size_t)count)
        , fold((size_t)count)
        , left((size_t)count)
        , right((size_t)count)
    {
        input = inputs(-0.8f, 0.8f);
        for (int l = 0; l < count; ++l)
        {
            left[(size_t)l].assign(input.begin(), input.begin() + foldRun);
            right[(size_t)l].assign(input.rbegin(), input.rbegin() + foldRun);
        }
    }
    // The same input every run, so that the states stay in their usual range.
    void refill()
    {
        for (size_t l = 0; l < left.size(); ++l)
            for (int i = 0; i < foldRun; ++i)
            {
                left[l][(size_t)i] = input[(size_t)i];
                right[l][(size_t)i] = input[(size_t)(foldRun - 1 - i)];
            }
    }
};

void BM_FoldScalar(benchmark::State& state)
{
    const int count = (int)state.range(0);
    const float amount = (float)state.range(1) / 10.0f;
    FoldNotes notes(count);
    for (auto _ : state)
    {
        notes.refill();
        for (int l = 0; l < count; ++l)
        {
            tq::DCBlocker dcLeft = notes.dc[(size_t)l][0], dcRight = notes.dc[(size_t)l][1];
            tq::FoldStage foldLeft = notes.fold[(size_t)l][0], foldRight = notes.fold[(size_t)l][1];
            float* left = notes.left[(size_t)l].data();
            float* right = notes.right[(size_t)l].data();
            for (int i = 0; i < foldRun; ++i)
            {
                left[i] = foldLeft.process((float)dcLeft.process(left[i]), amount);
                right[i] = foldRight.process((float)dcRight.process(right[i]), amount);
            }
            notes.dc[(size_t)l] = { dcLeft, dcRight };
            notes.fold[(size_t)l] = { foldLeft, foldRight };
        }
        benchmark::ClobberMemory();
    }
}

void BM_FoldLanes(benchmark::State& state)
{
    const auto* set = kernelSet((int)state.range(0));
    if (set == nullptr)
    {
        state.SkipWithError("this CPU has no AVX2 with FMA");
        return;
    }
    state.SetLabel(set->name);
    const int count = (int)state.range(1);
    FoldNotes notes(count);
    tq::FoldLanes lanes;
    lanes.count = count;
    for (int l = 0; l < count; ++l)
    {
        lanes.dc[l] = &notes.dc[(size_t)l];
        lanes.fold[l] = &notes.fold[(size_t)l];
        lanes.amount[l] = (float)state.range(2) / 10.0f;
        lanes.left[l] = notes.left[(size_t)l].data();
        lanes.right[l] = notes.right[(size_t)l].data();
    }
    for (auto _ : state)
    {
        notes.refill();
        set->foldLanes(lanes, foldRun);
        benchmark::ClobberMemory();
    }
}
// The voice filter over a 64-sample run for a number of notes: low-pass on
// a signal with an offset, which passing through the filter again and again
// keeps at its size (no growth, no decay into tiny numbers).
struct FilterRun
{
    static constexpr int length = 64;
    std::vector<std::array<tq::StateVariableFilter::State, 2>> states;
    std::vector<std::vector<double>> a1, a2, a3, k;
    std::vector<std::vector<float>> left, right;

    explicit FilterRun(int count)
        : states((size_t)count)
        , a1((size_t)count)
        , a2((size_t)count)
        , a3((size_t)count)
        , k((size_t)count)
        , left((size_t)count)
        , right((size_t)count)
    {
        for (size_t j = 0; j < (size_t)count; ++j)
        {
            tq::StateVariableFilter filter;
            filter.setSampleRate(48000.0);
            filter.setCutoffAndResonance(200.0f + 300.0f * (float)j, 0.3f);
            a1[j].assign(length, filter.a1);
            a2[j].assign(length, filter.a2);
            a3[j].assign(length, filter.a3);
            k[j].assign(length, filter.k);
            for (int i = 0; i < length; ++i)
            {
                left[j].push_back(0.5f + 0.3f * std::sin(0.37f * (float)(i + (int)j)));
                right[j].push_back(0.5f + 0.3f * std::sin(0.23f * (float)(i + 3 * (int)j)));
            }
        }
    }

    // Lanes first .. first + count - 1 as the kernel takes them.
    tq::FilterLanes lanes(int first, int count)
    {
        tq::FilterLanes run;
        run.count = count;
        for (int j = 0; j < count; ++j)
        {
            const auto from = (size_t)(first + j);
            run.states[j] = &states[from];
            run.a1[j] = a1[from].data();
            run.a2[j] = a2[from].data();
            run.a3[j] = a3[from].data();
            run.k[j] = k[from].data();
            run.left[j] = left[from].data();
            run.right[j] = right[from].data();
        }
        return run;
    }
};

// Arguments: the kernel set, the number of notes, and whether they go in one
// call side by side (1) or in one call each (0).
void BM_FilterLanes(benchmark::State& state)
{
    const auto* set = kernelSet((int)state.range(0));
    if (set == nullptr)
    {
        state.SkipWithError("this CPU has no AVX2 with FMA");
        return;
    }
    const int count = (int)state.range(1);
    const bool together = state.range(2) != 0;
    state.SetLabel(std::string(set->name) + (together ? ", side by side" : ", one by one"));
    FilterRun run(count);
    std::vector<tq::FilterLanes> calls;
    if (together)
        calls.push_back(run.lanes(0, count));
    else
        for (int j = 0; j < count; ++j)
            calls.push_back(run.lanes(j, 1));
    for (auto _ : state)
    {
        for (const auto& call : calls)
            set->filterLanes(call, FilterRun::length);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(BM_SineStandard);
BENCHMARK(BM_SinePacks)->Arg(0)->Arg(1); // SSE2, AVX2
BENCHMARK(BM_PowStandard);
BENCHMARK(BM_PowPacks)->Arg(0)->Arg(1);
// notes, amount in tenths
BENCHMARK(BM_FoldScalar)->ArgsProduct({ { 8, 16 }, { 0, 5, 9 } });
// SSE2 or AVX2, notes, amount in tenths
BENCHMARK(BM_FoldLanes)->ArgsProduct({ { 0, 1 }, { 8, 16 }, { 0, 5, 9 } });
BENCHMARK(BM_FilterLanes)->ArgsProduct({ { 0, 1 }, { 8, 16 }, { 0, 1 } });
