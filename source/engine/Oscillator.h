#pragma once

#include "engine/SeedSequence.h"

#include <cstdint>

namespace tq
{

// Sine of a phase in cycles, [0, 1), from a shared 4097-point table.
float sineTableLookup(double phase) noexcept;

// PolyBLEP residual for a discontinuity at phase 0 of a wave advancing dt
// cycles per sample.
double polyBlep(double t, double dt) noexcept;

// One operator oscillator. Phase and frequency are carried in double precision
// so that long notes and sync stay exact; the sample itself is a float.
// The voice drives the fields directly: it sets frequency and increment every
// sample and reads the wrap flags for hard sync.
class Oscillator
{
public:
    enum Wave
    {
        Sine = 0,
        Saw,
        Square,
        Triangle,
        Pulse,
        Custom,
        Noise
    };

    // Takes its noise and drift seeds from the next three of the sequence.
    explicit Oscillator(SeedSequence& seeds) noexcept;

    // Advances one sample and returns it; pm is phase modulation in radians.
    float tick(double pm) noexcept;

    float renderWave(int type, double t) noexcept;

    // A run of samples rendered in one call, for the voice's block loop.
    struct Run
    {
        const double* frequency = nullptr; // Hz of each sample
        const float* pm = nullptr;         // radians of each sample; none when null
        // Hard sync, when set: a sample whose entry is not negative first
        // restarts the phase at that part of its increment (see syncTo).
        const double* restart = nullptr;
        // When set, receives for each sample the restart entry its wrap asks of
        // synced oscillators, 1 - wrapFraction, or -1 when it did not wrap.
        double* wraps = nullptr;
        float* out = nullptr;
        int numSamples = 0;
    };

    // Sets frequency and increment for every sample and ticks, as setting them
    // by hand before each tick would (the increment as frequency times
    // 1 / sampleRate, which can differ from the quotient in its last bit).
    void render(const Run& run) noexcept;

    // render in two halves, for runs of at most maxRun samples: the phase's
    // (where each sample reads the wave, and the increment it reads it at)
    // and the wave's (the samples at those places). The voice steps the
    // phases of several notes side by side between the two.
    static constexpr int maxRun = 64;
    void advanceRun(const Run& run, double* positions, double* increments) noexcept;
    void shapeRun(const double* positions, const double* increments, float* out, int numSamples) noexcept;
    // Whether shapeRun reads the increments: the table waves do not.
    bool readsIncrements() const noexcept { return waveType != Sine && waveType != Custom; }

    // Radians of phase modulation to cycles: a product, not a quotient, on
    // the per-sample path.
    static constexpr double cyclesPerRadian = 1.0 / 6.283185307179586476925286766559;

    // Hard sync: restarts this oscillator where it would be had it started at
    // the master's wrap, i.e. the part of the sample after the wrap.
    void syncTo(const Oscillator& master) noexcept;

    double sampleRate = 44100.0;
    double frequency = 440.0;
    double increment = 0.01;
    double phase = 0.0;
    int waveType = Sine;
    // The Custom wave's published harmonic table (4096 points and a guard
    // point), pinned by the owner for as long as it is set; null plays the sine.
    const float* customTable = nullptr;
    bool wrapped = false;
    float wrapFraction = 0.0f; // part of the last sample before the wrap
    double triangleState = 0.0;
    std::uint32_t noiseState = 0;
    float driftAmount = 0.0f;
    double driftPhase = 0.0;
    double driftRate = 0.1;
    std::uint32_t driftState = 0;

private:
    double driftOffset(double inverseRate) noexcept;
    // Advances one sample and returns where the wave is read, in 0..1.
    double advance(double pm, double inverseRate) noexcept;
    double square(double t, double dt) const noexcept;
    template <int wave>
    float waveAt(double t) noexcept;
    template <int wave>
    float tickAs(double pm, double inverseRate) noexcept;
    template <int wave>
    void shapeAs(const double* positions, const double* increments, float* out, int numSamples) noexcept;
};

} // namespace tq
