#include "engine/Oscillator.h"

#include "engine/HarmonicWavetable.h"
#include "engine/XorShift.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace tq
{
namespace
{
constexpr int sineTableSize = 4096;
constexpr double twoPi = 6.283185307179586476925286766559;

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

// Every oscillator draws its seeds from here, so oscillators built one after
// another differ but a run of the process is reproducible.
std::atomic<std::uint32_t> seedCounter{ 0x12345678u };

std::uint32_t nextSeed() noexcept
{
    return seedCounter.fetch_add(0x9E3779B9u);
}

double frac(double v) noexcept
{
    return v - std::floor(v);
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

Oscillator::Oscillator() noexcept
{
    noiseState = nextSeed();
    driftRate = 0.1 + 0.8 * (double)(nextSeed() & 0xFFFFu) / 65535.0;
    driftState = nextSeed();
}

double Oscillator::square(double t, double dt) const noexcept
{
    return (t < 0.5 ? 1.0 : -1.0) + polyBlep(t, dt) - polyBlep(frac(t + 0.5), dt);
}

float Oscillator::renderWave(int type, double t) noexcept
{
    const double dt = increment;
    switch (type)
    {
        case Sine:
            return sineTableLookup(t);
        case Saw:
            return (float)(2.0 * t - 1.0 - polyBlep(t, dt));
        case Square:
            return (float)square(t, dt);
        case Triangle:
        {
            const double gain = 4.0 * std::min(dt, triangleMaxIncrement);
            triangleState = gain * square(t, dt) + 0.999 * triangleState;
            triangleState = std::clamp(triangleState, -triangleStateLimit, triangleStateLimit);
            return (float)triangleState;
        }
        case Pulse:
            return (float)((t < 0.25 ? 1.0 : -1.0) + polyBlep(t, dt) - polyBlep(frac(t + 0.75), dt));
        case Custom:
        {
            if (customTable == nullptr)
                return sineTableLookup(t);
            const float* table = customTable;
            const double p = frac(t) * HarmonicWavetable::tableSize;
            const int i = (int)p & (HarmonicWavetable::tableSize - 1);
            const double f = p - std::floor(p);
            return (float)(table[i] + f * (table[i + 1] - table[i]));
        }
        case Noise:
            return (float)(advanceXorshift(noiseState) * (1.0 / 2147483648.0) - 1.0);
        default:
            return 0.0f;
    }
}

double Oscillator::driftOffset() noexcept
{
    if (driftAmount <= 0.0f)
        return 0.0;

    const double r = advanceXorshift(driftState) / 4294967295.0;
    driftRate += (2.0 * r - 1.0) * (44100.0 / sampleRate) / sampleRate;
    driftRate = std::max(std::min(driftRate, 5.0), 0.05);
    driftPhase += driftRate / sampleRate;
    if (driftPhase >= 1.0)
        driftPhase -= 1.0;
    return std::sin(twoPi * driftPhase) * (double)driftAmount * (double)driftAmount * 0.04;
}

float Oscillator::tick(double pm) noexcept
{
    const double d = driftOffset();
    double p = pm / twoPi + phase + d;
    if (!std::isfinite(p)) // a runaway modulator must not poison the table index
        p = phase;
    const float sample = renderWave(waveType, p - std::floor(p));

    const double next = phase + increment;
    wrapped = next >= 1.0;
    if (wrapped)
        wrapFraction = (float)std::min((1.0 - phase) / increment, 1.0);
    phase = next - std::floor(next);
    return sample;
}

void Oscillator::syncTo(const Oscillator& master) noexcept
{
    if (master.wrapped)
        phase = frac((1.0 - (double)master.wrapFraction) * increment);
}

} // namespace tq
