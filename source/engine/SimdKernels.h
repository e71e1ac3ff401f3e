#pragma once

namespace tq
{
struct FilterLanes;
}

namespace tq::simd
{

// The pack code for one instruction set, reached through plain function
// pointers so that callers compiled for the baseline never inline code built
// for a wider set. Arrays may be of any length: the last partial pack goes
// through a padded copy. Output may alias input.
struct Kernels
{
    const char* name; // "SSE2" or "AVX2"
    int lanes;        // floats per pack

    void (*sin)(const float* x, float* out, int n) noexcept;
    void (*tan)(const float* x, float* out, int n) noexcept;
    void (*exp2)(const float* x, float* out, int n) noexcept;
    void (*pow)(const float* x, const float* y, float* out, int n) noexcept;
    // Reads a cycle of tablePoints points plus a guard point at positions t
    // in cycles, 0..1, interpolated as the scalar oscillator does, to the bit:
    // the step between the points in float, the rest in double.
    void (*cycle)(const float* table, const double* t, float* out, int n) noexcept;
    // n samples of the voice filter for each of the lanes (FilterLanes.h),
    // every channel to the bit as StateVariableFilter::processSample gives it.
    void (*filterLanes)(const FilterLanes& lanes, int n) noexcept;

    static constexpr int tablePoints = 4096;
};

// Four lanes, on every x86-64 CPU.
const Kernels& sse2Kernels() noexcept;
// Eight lanes with fused multiply-add; null when the CPU lacks AVX2 or FMA.
const Kernels* avx2Kernels() noexcept;
// The widest set the CPU runs, chosen on the first call (made while
// preparing, never first on the audio thread).
const Kernels& kernels() noexcept;

} // namespace tq::simd
