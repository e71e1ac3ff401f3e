#pragma once

// The oscillators' phase stepping for several lanes side by side; included by
// SimdKernelsBody.h into the unit of each instruction set. Each lane does the
// scalar Oscillator::advanceRun's arithmetic in its order (its state stays
// double), so every position, increment and wrap is the scalar one's.

#include "engine/DriftSine.h"
#include "engine/OscillatorLanes.h"
#include "engine/SimdDoubles.h"
#include "engine/XorShift.h"

#include <cstdint>

namespace tq::simd::TQ_SIMD_ARCH
{
namespace
{
constexpr int oscillatorPack = Doubles::size;

// What the lanes of one pack read and write, with absent lanes and inputs
// pointed at harmless stand-ins.
struct OscillatorPack
{
    const double* frequency[oscillatorPack];
    const float* pm[oscillatorPack];
    const double* restart[oscillatorPack];
    double* wraps[oscillatorPack];
    double* positions[oscillatorPack];
    double* increments[oscillatorPack];
};

inline Doubles sineOfCycles(Doubles phase) noexcept
{
    using namespace driftSine;
    const auto k = [](double c) { return Doubles::broadcast(c); };
    Doubles x = select(phase >= k(0.5), phase - k(1.0), phase);
    x = select(x > k(0.25), k(0.5) - x, select(k(-0.25) > x, k(-0.5) - x, x));

    const Doubles a = k(twoPi) * x;
    const Doubles z = a * a;
    const Doubles z2 = z * z;
    const Doubles z4 = z2 * z2;
    const Doubles low = (k(1.0) + k(c3) * z) + z2 * (k(c5) + k(c7) * z);
    const Doubles high = (k(c9) + k(c11) * z) + z2 * (k(c13) + k(c15) * z);
    return a * (low + z4 * high);
}

// The lanes' drift: a random walk of its rate and the sine of its phase.
struct DriftPack
{
    Doubles rate, phase, amount;
    DoubleMask on; // lanes with an amount above 0
    LaneInts state;

    [[gnu::always_inline]] Doubles step(Doubles inverseRate) noexcept
    {
        // advanceXorshift, lane by lane.
        LaneInts next = state ^ shiftLeft<13>(state);
        next = next ^ shiftRightLogical<17>(next);
        next = next ^ shiftLeft<5>(next);
        const LaneInts replacement = { _mm_set1_epi32((int)xorshiftZeroReplacement) };
        next = select(isZero(next), replacement, next);
        state = select(asLaneInts(on), next, state);

        const Doubles r = fromUnsigned(next) * Doubles::broadcast(1.0 / 4294967295.0);
        Doubles walked = rate + (r * Doubles::broadcast(2.0) - Doubles::broadcast(1.0)) *
                                    (Doubles::broadcast(driftSine::walkRate) * inverseRate) * inverseRate;
        walked = stdMax(stdMin(walked, Doubles::broadcast(driftSine::maximumRate)),
                        Doubles::broadcast(driftSine::minimumRate));
        rate = select(on, walked, rate);

        Doubles moved = phase + rate * inverseRate;
        moved = select(moved >= Doubles::broadcast(1.0), moved - Doubles::broadcast(1.0), moved);
        phase = select(on, moved, phase);
        return select(on, sineOfCycles(phase) * amount * amount * Doubles::broadcast(driftSine::depth),
                      Doubles::broadcast(0.0));
    }
};

// What a pack's lanes need beyond the positions.
struct PackNeeds
{
    bool sync, drift, increments, wraps;
};

// One pack of lanes with its state in registers over a run.
struct OscillatorPackRun
{
    Oscillator* const* osc;
    const OscillatorPack* io;
    Doubles phase, fraction, frequency, increment;
    DoubleMask wrapped;
    DriftPack walk;

    OscillatorPackRun(Oscillator* const* oscillators, const OscillatorPack& lanes) noexcept
        : osc(oscillators)
        , io(&lanes)
    {
        alignas(32) double phaseIn[oscillatorPack], fractionIn[oscillatorPack];
        alignas(32) double rateIn[oscillatorPack], driftPhaseIn[oscillatorPack], amountIn[oscillatorPack];
        alignas(32) double onIn[oscillatorPack];
        std::uint32_t stateIn[oscillatorPack];
        for (int l = 0; l < oscillatorPack; ++l)
        {
            const Oscillator& o = *osc[l];
            phaseIn[l] = o.phase;
            fractionIn[l] = (double)o.wrapFraction;
            rateIn[l] = o.driftRate;
            driftPhaseIn[l] = o.driftPhase;
            amountIn[l] = (double)o.driftAmount;
            onIn[l] = o.driftAmount > 0.0f ? 1.0 : 0.0;
            stateIn[l] = o.driftState;
        }
        phase = Doubles::load(phaseIn);
        fraction = Doubles::load(fractionIn);
        frequency = increment = Doubles::broadcast(0.0);
        wrapped = Doubles::broadcast(0.0) > Doubles::broadcast(1.0);
        walk = { Doubles::load(rateIn), Doubles::load(driftPhaseIn), Doubles::load(amountIn),
                 Doubles::load(onIn) > Doubles::broadcast(0.0), LaneInts::load(stateIn) };
    }

    // Sample i, in the scalar advance's order: the restart of a synced
    // lane, the drift's offset (0 without drift), the read position, then the
    // step and its wrap.
    [[gnu::always_inline]] void step(int i, PackNeeds needs, Doubles inverseRate) noexcept
    {
        const Doubles one = Doubles::broadcast(1.0);
        frequency = Doubles::fromLanes(io->frequency, i);
        increment = frequency * inverseRate;
        if (needs.sync)
        {
            const Doubles restart = Doubles::fromLanes(io->restart, i);
            const Doubles restarted = restart * increment;
            phase = select(restart >= Doubles::broadcast(0.0), restarted - floor(restarted), phase);
        }

        const Doubles d = needs.drift ? walk.step(inverseRate) : Doubles::broadcast(0.0);
        Doubles p =
            Doubles::fromLanes(io->pm, i) * Doubles::broadcast(Oscillator::cyclesPerRadian) + phase + d;
        p = select(isFinite(p), p, phase);
        toLanes(p - floor(p), io->positions, i);
        if (needs.increments)
            toLanes(increment, io->increments, i);

        const Doubles next = phase + increment;
        wrapped = next >= one;
        if (anySet(wrapped)) // a division, once a cycle
        {
            // The fraction is kept as the float the scalar oscillator stores.
            const Doubles part = (one - phase) / increment;
            fraction = select(wrapped, fromFloats(toFloats(stdMin(part, one))), fraction);
        }
        phase = wrapPhase(next);

        if (needs.wraps)
            toLanes(select(wrapped, one - fraction, Doubles::broadcast(-1.0)), io->wraps, i);
    }

    void store(int n) const noexcept
    {
        alignas(32) double phaseOut[oscillatorPack], fractionOut[oscillatorPack],
            frequencyOut[oscillatorPack];
        alignas(32) double incrementOut[oscillatorPack], rateOut[oscillatorPack],
            driftPhaseOut[oscillatorPack];
        alignas(32) double wrappedOut[oscillatorPack];
        std::uint32_t stateOut[oscillatorPack];
        phase.store(phaseOut);
        fraction.store(fractionOut);
        frequency.store(frequencyOut);
        increment.store(incrementOut);
        walk.rate.store(rateOut);
        walk.phase.store(driftPhaseOut);
        walk.state.store(stateOut);
        select(wrapped, Doubles::broadcast(1.0), Doubles::broadcast(0.0)).store(wrappedOut);
        for (int l = 0; l < oscillatorPack; ++l)
        {
            Oscillator& o = *osc[l];
            o.phase = phaseOut[l];
            o.wrapFraction = (float)fractionOut[l];
            if (n > 0)
            {
                o.frequency = frequencyOut[l];
                o.increment = incrementOut[l];
                o.wrapped = wrappedOut[l] != 0.0;
            }
            o.driftRate = rateOut[l];
            o.driftPhase = driftPhaseOut[l];
            o.driftState = stateOut[l];
        }
    }
};

// Packs step in pairs within one sample loop: each pack's phase waits on its
// own previous sample, and the other pack's work fills that wait.
template <int packs>
void advanceOscillatorPacks(Oscillator* const (*osc)[oscillatorPack], const OscillatorPack* io,
                            PackNeeds needs, double inverseRateValue, int n) noexcept
{
    const Doubles inverseRate = Doubles::broadcast(inverseRateValue);
    const auto runAll = [&](auto& runs)
    {
        for (int i = 0; i < n; ++i)
            for (auto& run : runs)
                run.step(i, needs, inverseRate);
        for (const auto& run : runs)
            run.store(n);
    };
    if constexpr (packs == 1)
    {
        OscillatorPackRun runs[] = { { osc[0], io[0] } };
        runAll(runs);
    }
    else
    {
        OscillatorPackRun runs[] = { { osc[0], io[0] }, { osc[1], io[1] } };
        runAll(runs);
    }
}

void advanceLanesKernel(const OscillatorLanes& lanes, int n) noexcept
{
    // Stand-ins for absent lanes and absent inputs: they step a spare
    // oscillator whose results nobody reads.
    static constexpr double zeros[OscillatorLanes::maxLanes * 2] = {};
    static constexpr float silence[Oscillator::maxRun] = {};
    double noRestart[Oscillator::maxRun];
    double spare[3][Oscillator::maxRun];
    for (int i = 0; i < n; ++i)
        noRestart[i] = -1.0;
    static_assert(OscillatorLanes::maxLanes * 2 >= Oscillator::maxRun);

    PackNeeds needs{};
    for (int l = 0; l < lanes.count; ++l)
    {
        needs.sync = needs.sync || lanes.restart[l] != nullptr;
        needs.drift = needs.drift || lanes.osc[l]->driftAmount > 0.0f;
        needs.increments = needs.increments || lanes.increments[l] != nullptr;
        needs.wraps = needs.wraps || lanes.wraps[l] != nullptr;
    }

    SeedSequence unusedSeeds;
    Oscillator stand(unusedSeeds);
    for (int first = 0; first < lanes.count; first += 2 * oscillatorPack)
    {
        Oscillator* osc[2][oscillatorPack];
        OscillatorPack io[2];
        for (int l = 0; l < 2 * oscillatorPack; ++l)
        {
            const int lane = first + l;
            const bool present = lane < lanes.count;
            Oscillator*& o = osc[l / oscillatorPack][l % oscillatorPack];
            OscillatorPack& pack = io[l / oscillatorPack];
            const int k = l % oscillatorPack;
            o = present ? lanes.osc[lane] : &stand;
            pack.frequency[k] = present ? lanes.frequency[lane] : zeros;
            pack.pm[k] = present && lanes.pm[lane] != nullptr ? lanes.pm[lane] : silence;
            pack.restart[k] = present && lanes.restart[lane] != nullptr ? lanes.restart[lane] : noRestart;
            pack.wraps[k] = present && lanes.wraps[lane] != nullptr ? lanes.wraps[lane] : spare[0];
            pack.positions[k] = present ? lanes.positions[lane] : spare[1];
            pack.increments[k] =
                present && lanes.increments[lane] != nullptr ? lanes.increments[lane] : spare[2];
        }
        if (first + oscillatorPack < lanes.count)
            advanceOscillatorPacks<2>(osc, io, needs, lanes.inverseRate, n);
        else
            advanceOscillatorPacks<1>(osc, io, needs, lanes.inverseRate, n);
    }
}
} // namespace
} // namespace tq::simd::TQ_SIMD_ARCH
