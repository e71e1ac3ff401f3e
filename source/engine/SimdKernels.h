#pragma once

namespace tq
{
struct ControlLanes;
struct FilterLanes;
struct FoldLanes;
struct OscillatorLanes;
} // namespace tq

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
    // The saw at positions t in cycles, 0..1, stepping dt cycles per sample,
    // with its polyBLEP step: the scalar oscillator's saw, to the bit.
    void (*saw)(const double* t, const double* dt, float* out, int n) noexcept;

    // Steps the phases of the lanes' oscillators over a run of n samples
    // (at most Oscillator::maxRun), as each one's advanceRun would.
    void (*advanceLanes)(const OscillatorLanes& lanes, int n) noexcept;
    // Steps the lanes' glide, private LFOs and pitch over a run of n samples
    // (at most 64), as each note's own control loop would.
    void (*controlLanes)(const ControlLanes& lanes, int n) noexcept;
    // The DC blocker and fold over n samples of every lane, in place: the
    // blocker to the bit as DCBlocker's, the fold within float roundings of
    // FoldStage's; a lane whose amount passes its fold by keeps its state.
    void (*foldLanes)(const FoldLanes& lanes, int n) noexcept;
    // n samples of the voice filter for each of the lanes (FilterLanes.h),
    // every channel to the bit as StateVariableFilter::processSample gives it.
    void (*filterLanes)(const FilterLanes& lanes, int n) noexcept;

    // The drive's saturation and the volume over n samples of both channels,
    // in place, each sample driveSample's to the bit.
    void (*drive)(float* left, float* right, const float* drive, const float* volume, int n) noexcept;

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
