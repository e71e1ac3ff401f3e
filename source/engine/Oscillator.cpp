#include "engine/Oscillator.h"

#include "engine/DriftSine.h"
#include "engine/HarmonicWavetable.h"
#include "engine/PhaseWrap.h"
#include "engine/SimdKernels.h"
#include "engine/XorShift.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

namespace tq
{
namespace
{
constexpr int sineTableSize = 4096;
constexpr double twoPi = driftSine::twoPi;

// Above Nyquist a triangle has nothing left to integrate: the gain stops
// growing there, and the state is held to what a plain triangle reaches from
// a cold start, so that aliased or heavily modulated input cannot run away.
constexpr double triangleMaxIncrement = 0.5;
constexpr double triangleStateLimit = 2.0;

const std::array<float, sineTableSize + 1>& sineTable()
{
    static const std::array<float, sineTableSize + 1> table = []
    {
        std::array<float, sineTableSize + 1> t{};
        for (int i = 0; i <= sineTableSize; ++i)
            t[(size_t)i] = (float)std::sin(twoPi * i / sineTableSize);
        return t;
    }();
    return table;
}

double frac(double v) noexcept
{
    return v - std::floor(v);
}

double sineOfCycles(double phase) noexcept
{
    using namespace driftSine;
    double x = phase >= 0.5 ? phase - 1.0 : phase; // the drift phase is in 0..1: now -0.5 .. 0.5
    if (x > 0.25)
        x = 0.5 - x; // sin(pi - a) = sin(a)
    else if (x < -0.25)
        x = -0.5 - x;

    const double a = twoPi * x;
    const double z = a * a;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double low = (1.0 + c3 * z) + z2 * (c5 + c7 * z);
    const double high = (c9 + c11 * z) + z2 * (c13 + c15 * z);
    return a * (low + z4 * high);
}
} // namespace

float sineTableLookup(double phase) noexcept
{
    const auto& table = sineTable();
    const double scaled = phase * sineTableSize;
    const int whole = (int)scaled;
    const int i = whole & (sineTableSize - 1);
    double f = scaled - whole;
    if (f < 0.0)
        f = 0.0;
    return (float)(table[(size_t)i] + f * (table[(size_t)i + 1] - table[(size_t)i]));
}

double polyBlep(double t, double dt) noexcept
{
    if (dt < 1e-10)
        return 0.0;
    if (t < dt)
    {
        const double u = t / dt;
        return 2.0 * u - u * u - 1.0;
    }
    if (t > 1.0 - dt)
    {
        const double u = (t - 1.0) / dt;
        return u * u + 2.0 * u + 1.0;
    }
    return 0.0;
}

Oscillator::Oscillator(SeedSequence& seeds) noexcept
{
    noiseState = seeds.next();
    driftRate = 0.1 + 0.8 * (double)(seeds.next() & 0xFFFFu) / 65535.0;
    driftState = seeds.next();
}

double Oscillator::square(double t, double dt) const noexcept
{
    return (t < 0.5 ? 1.0 : -1.0) + polyBlep(t, dt) - polyBlep(frac(t + 0.5), dt);
}

template <int wave>
inline float Oscillator::waveAt(double t) noexcept
{
    const double dt = increment;
    if constexpr (wave == Sine)
        return sineTableLookup(t);
    else if constexpr (wave == Saw)
        return (float)(2.0 * t - 1.0 - polyBlep(t, dt));
    else if constexpr (wave == Square)
        return (float)square(t, dt);
    else if constexpr (wave == Triangle)
    {
        const double gain = 4.0 * std::min(dt, triangleMaxIncrement);
        triangleState = gain * square(t, dt) + 0.999 * triangleState;
        triangleState = std::clamp(triangleState, -triangleStateLimit, triangleStateLimit);
        return (float)triangleState;
    }
    else if constexpr (wave == Pulse)
        return (float)((t < 0.25 ? 1.0 : -1.0) + polyBlep(t, dt) - polyBlep(frac(t + 0.75), dt));
    else if constexpr (wave == Custom)
    {
        if (customTable == nullptr)
            return sineTableLookup(t);
        const float* table = customTable;
        const double p = t * HarmonicWavetable::tableSize; // t in 0..1: floor is truncation
        const int whole = (int)p;
        const int i = whole & (HarmonicWavetable::tableSize - 1);
        const double f = p - whole;
        return (float)(table[i] + f * (table[i + 1] - table[i]));
    }
    else if constexpr (wave == Noise)
        return (float)(advanceXorshift(noiseState) * (1.0 / 2147483648.0) - 1.0);
    else
        return 0.0f;
}

// Calls body with the wave type as a compile-time constant, so that the
// per-sample code of a run has no switch left in it.
template <typename Body>
static decltype(auto) withWave(int type, Body&& body)
{
    using Wave = Oscillator::Wave;
    switch (type)
    {
        case Oscillator::Sine:
            return body(std::integral_constant<int, Wave::Sine>{});
        case Oscillator::Saw:
            return body(std::integral_constant<int, Wave::Saw>{});
        case Oscillator::Square:
            return body(std::integral_constant<int, Wave::Square>{});
        case Oscillator::Triangle:
            return body(std::integral_constant<int, Wave::Triangle>{});
        case Oscillator::Pulse:
            return body(std::integral_constant<int, Wave::Pulse>{});
        case Oscillator::Custom:
            return body(std::integral_constant<int, Wave::Custom>{});
        case Oscillator::Noise:
            return body(std::integral_constant<int, Wave::Noise>{});
        default:
            return body(std::integral_constant<int, -1>{});
    }
}

float Oscillator::renderWave(int type, double t) noexcept
{
    // The Custom wave reads its table at t modulo 1; a tick hands it a phase
    // already in 0..1, where that changes nothing, and so skips it.
    if (type == Custom && customTable != nullptr)
        t = frac(t);
    return withWave(type, [&](auto wave) { return waveAt<decltype(wave)::value>(t); });
}

inline double Oscillator::driftOffset(double inverseRate) noexcept
{
    if (driftAmount <= 0.0f)
        return 0.0;

    const double r = advanceXorshift(driftState) * (1.0 / 4294967295.0);
    driftRate += (2.0 * r - 1.0) * (driftSine::walkRate * inverseRate) * inverseRate;
    driftRate = std::max(std::min(driftRate, driftSine::maximumRate), driftSine::minimumRate);
    driftPhase += driftRate * inverseRate;
    if (driftPhase >= 1.0)
        driftPhase -= 1.0;
    return sineOfCycles(driftPhase) * (double)driftAmount * (double)driftAmount * driftSine::depth;
}

inline double Oscillator::advance(double pm, double inverseRate) noexcept
{
    const double d = driftAmount > 0.0f ? driftOffset(inverseRate) : 0.0;
    double p = pm * cyclesPerRadian + phase + d;
    if (!std::isfinite(p)) // a runaway modulator must not poison the table index
        p = phase;
    const double t = p - std::floor(p);

    const double next = phase + increment;
    wrapped = next >= 1.0;
    if (wrapped)
        wrapFraction = (float)std::min((1.0 - phase) / increment, 1.0);
    phase = wrapPhase(next);
    return t;
}

template <int wave>
inline float Oscillator::tickAs(double pm, double inverseRate) noexcept
{
    return waveAt<wave>(advance(pm, inverseRate));
}

float Oscillator::tick(double pm) noexcept
{
    const double inverseRate = 1.0 / sampleRate;
    return withWave(waveType, [&](auto wave) { return tickAs<decltype(wave)::value>(pm, inverseRate); });
}

void Oscillator::advanceRun(const Run& run, double* positions, double* increments) noexcept
{
    // The run works on a copy of the oscillator: the arrays it writes cannot
    // alias a local, so its state stays in registers from sample to sample.
    Oscillator o = *this;

    // One division per run: every sample's increment is a product.
    const double inverseRate = 1.0 / sampleRate;
    for (int i = 0; i < run.numSamples; ++i)
    {
        o.frequency = run.frequency[i];
        o.increment = o.frequency * inverseRate;
        if (run.restart != nullptr && run.restart[i] >= 0.0)
            o.phase = frac(run.restart[i] * o.increment);

        increments[i] = o.increment;
        positions[i] = o.advance(run.pm != nullptr ? (double)run.pm[i] : 0.0, inverseRate);

        if (run.wraps != nullptr)
            run.wraps[i] = o.wrapped ? 1.0 - (double)o.wrapFraction : -1.0;
    }

    *this = o;
}

template <int wave>
void Oscillator::shapeAs(const double* positions, const double* increments, float* out,
                         int numSamples) noexcept
{
    // The table waves and the saw make a whole run in the pack layer's
    // kernels. The rest keep a state of their own (or none worth a kernel)
    // and go sample by sample.
    if constexpr (wave == Sine || wave == Custom)
    {
        static_assert(simd::Kernels::tablePoints == sineTableSize &&
                      simd::Kernels::tablePoints == HarmonicWavetable::tableSize);
        const float* table = wave == Custom && customTable != nullptr ? customTable : sineTable().data();
        simd::kernels().cycle(table, positions, out, numSamples);
    }
    else if constexpr (wave == Saw)
        simd::kernels().saw(positions, increments, out, numSamples);
    else
    {
        Oscillator o = *this;
        for (int i = 0; i < numSamples; ++i)
        {
            o.increment = increments[i];
            out[i] = o.waveAt<wave>(positions[i]);
        }
        *this = o;
    }
}

void Oscillator::shapeRun(const double* positions, const double* increments, float* out,
                          int numSamples) noexcept
{
    if (numSamples > 0)
        withWave(waveType,
                 [&](auto wave) { shapeAs<decltype(wave)::value>(positions, increments, out, numSamples); });
}

void Oscillator::render(const Run& run) noexcept
{
    double positions[maxRun], increments[maxRun];
    for (int start = 0; start < run.numSamples; start += maxRun)
    {
        Run part = run;
        part.numSamples = std::min(maxRun, run.numSamples - start);
        part.frequency += start;
        if (part.pm != nullptr)
            part.pm += start;
        if (part.restart != nullptr)
            part.restart += start;
        if (part.wraps != nullptr)
            part.wraps += start;
        advanceRun(part, positions, increments);
        shapeRun(positions, increments, run.out + start, part.numSamples);
    }
}

void Oscillator::syncTo(const Oscillator& master) noexcept
{
    if (master.wrapped)
        phase = frac((1.0 - (double)master.wrapFraction) * increment);
}

} // namespace tq
