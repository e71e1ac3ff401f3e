#include "engine/Oscillator.h"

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
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double cyclesPerRadian = 1.0 / twoPi; // a product, not a quotient, on the per-sample path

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

// sin(2 pi phase) for the drift, within 1e-11 of std::sin (a drift offset
// error below 1e-12 cycles) and without its general range reduction: the
// phase folds onto a quarter cycle either side of 0, where the Taylor series
// to the 15th power is evaluated in powers of a^2 side by side.
double sineOfCycles(double phase) noexcept
{
    double x = phase >= 0.5 ? phase - 1.0 : phase; // the drift phase is in 0..1: now -0.5 .. 0.5
    if (x > 0.25)
        x = 0.5 - x; // sin(pi - a) = sin(a)
    else if (x < -0.25)
        x = -0.5 - x;

    // 1 / n! for the odd n up to 15, with the series' alternating signs.
    constexpr double c3 = -1.0 / 6.0, c5 = 1.0 / 120.0, c7 = -1.0 / 5040.0, c9 = 1.0 / 362880.0;
    constexpr double c11 = -1.0 / 39916800.0, c13 = 1.0 / 6227020800.0, c15 = -1.0 / 1307674368000.0;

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
    driftRate += (2.0 * r - 1.0) * (44100.0 * inverseRate) * inverseRate;
    driftRate = std::max(std::min(driftRate, 5.0), 0.05);
    driftPhase += driftRate * inverseRate;
    if (driftPhase >= 1.0)
        driftPhase -= 1.0;
    return sineOfCycles(driftPhase) * (double)driftAmount * (double)driftAmount * 0.04;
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

template <int wave>
void Oscillator::renderAs(const Run& run) noexcept
{
    // The run works on a copy of the oscillator: the arrays it writes cannot
    // alias a local, so its state stays in registers from sample to sample.
    Oscillator o = *this;

    // The table waves and the saw note where they read and then make a whole
    // stretch of samples off the phase's chain from sample to sample: the
    // tables through the block kernel, which gathers several points at a
    // time, the saw in a loop of its own that the compiler can vectorise.
    constexpr bool tableWave = wave == Sine || wave == Custom;
    constexpr bool stretchWave = tableWave || wave == Saw;
    constexpr int stretch = stretchWave ? 64 : 1;
    static_assert(simd::Kernels::tablePoints == sineTableSize &&
                  simd::Kernels::tablePoints == HarmonicWavetable::tableSize);
    double positions[stretch], increments[stretch];
    const float* table = wave == Custom && customTable != nullptr ? customTable : sineTable().data();
    const simd::Kernels& kernels = simd::kernels();

    // One division per run: every sample's increment is a product.
    const double inverseRate = 1.0 / sampleRate;
    for (int start = 0; start < run.numSamples; start += stretch)
    {
        const int end = std::min(run.numSamples, start + stretch);
        for (int i = start; i < end; ++i)
        {
            o.frequency = run.frequency[i];
            o.increment = o.frequency * inverseRate;
            if (run.restart != nullptr && run.restart[i] >= 0.0)
                o.phase = frac(run.restart[i] * o.increment);

            const double pm = run.pm != nullptr ? (double)run.pm[i] : 0.0;
            if constexpr (stretchWave)
            {
                increments[i - start] = o.increment;
                positions[i - start] = o.advance(pm, inverseRate);
            }
            else
                run.out[i] = o.tickAs<wave>(pm, inverseRate);

            if (run.wraps != nullptr)
                run.wraps[i] = o.wrapped ? 1.0 - (double)o.wrapFraction : -1.0;
        }
        if constexpr (tableWave)
            kernels.cycle(table, positions, run.out + start, end - start);
        else if constexpr (wave == Saw)
        {
            for (int k = 0; k < end - start; ++k)
                run.out[start + k] =
                    (float)(2.0 * positions[k] - 1.0 - polyBlep(positions[k], increments[k]));
        }
    }

    *this = o;
}

void Oscillator::render(const Run& run) noexcept
{
    withWave(waveType, [&](auto wave) { renderAs<decltype(wave)::value>(run); });
}

void Oscillator::syncTo(const Oscillator& master) noexcept
{
    if (master.wrapped)
        phase = frac((1.0 - (double)master.wrapFraction) * increment);
}

} // namespace tq
