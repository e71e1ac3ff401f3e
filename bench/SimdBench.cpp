#include <benchmark/benchmark.h>

#include "engine/SimdKernels.h"

#include <cmath>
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
} // namespace

BENCHMARK(BM_SineStandard);
BENCHMARK(BM_SinePacks)->Arg(0)->Arg(1); // SSE2, AVX2
BENCHMARK(BM_PowStandard);
BENCHMARK(BM_PowPacks)->Arg(0)->Arg(1);
