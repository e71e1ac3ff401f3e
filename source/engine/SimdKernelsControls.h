/*
 * Steps glide, two LFO phases and pitch for groups of two or four notes, sample by sample.
 * controlLanesKernel cuts the lanes into packs and fills a short last pack with a dummy lane;
 * controlPackRun copies a pack's state into registers, runs the samples and writes the state back
 * through the lanes' pointers once at the end. The pitch factor is carried from run to run
 * together with the semitones it was computed for, so a steady pitch needs no new exp2.
 */
#pragma once

// The voices' pitch controls for several notes side by side; included by
// SimdKernelsBody.h into the unit of each instruction set. Each lane does the
// arithmetic of the note's own control loop in its order: the glide, the
// LFO phases and the pitch in double, the curves in float, and the pitch
// factor through the library's exp2, called only for lanes whose pitch moved.

#include "engine/ControlLanes.h"
#include "engine/SimdDoubles.h"

#include <cmath>

namespace tq::simd::TQ_SIMD_ARCH
{
namespace
{
// Four with AVX2, two with SSE2. The float work uses a four-wide register either way, which is why
// some arrays below have four elements while the loops stop at controlPack.
constexpr int controlPack = Doubles::size;
constexpr int curvePoints = 128; // LFO::tableSize, which this layer cannot include

// Takes a where the mask is set, else b. The mask must be all ones or all zeros per lane, as the
// compares give it, because the choice is made bit by bit.
inline __m128 selectFloats(__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// LFO::interpolate of each lane's curve at its phase, in float as it is.
inline __m128 interpolateCurves(const float* const* curves, Doubles phase) noexcept
{
    __m128 v = toFloats(phase);
    // Both clamps below compare false on NaN, so without this it would reach the conversion to a
    // table index.
    v = _mm_and_ps(v, _mm_cmpord_ps(v, v)); // NaN counts as 0
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    v = selectFloats(_mm_cmplt_ps(v, zero), zero, selectFloats(_mm_cmplt_ps(one, v), one, v));

    // Phase 0.5 gives 63.5: points 63 and 64, each weighted 0.5.
    const __m128 x = _mm_mul_ps(v, _mm_set1_ps((float)(curvePoints - 1)));
    const __m128i whole = _mm_cvttps_epi32(x);
    const __m128 f = _mm_sub_ps(x, _mm_cvtepi32_ps(whole));
    const __m128i last = _mm_set1_epi32(curvePoints - 1);
    const __m128i after = _mm_add_epi32(whole, _mm_set1_epi32(1));
    // At exactly 1 the index is 127 and its successor would lie past the table, so it is held at
    // 127. A double phase just under 1 can reach this, since narrowing to float may round it up to
    // 1.
    const __m128i capped = _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi32(after, last), last),
                                        _mm_andnot_si128(_mm_cmpgt_epi32(after, last), after));

    alignas(16) int at[4], next[4];
    alignas(16) float from[4] = {}, to[4] = {};
    _mm_store_si128(reinterpret_cast<__m128i*>(at), whole);
    _mm_store_si128(reinterpret_cast<__m128i*>(next), capped);
    // The indices go through memory and each lane reads its own curve, since the lanes may point
    // at different tables.
    for (int l = 0; l < controlPack; ++l)
    {
        from[l] = curves[l][at[l]];
        to[l] = curves[l][next[l]];
    }
    return _mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, f), _mm_load_ps(from)), _mm_mul_ps(f, _mm_load_ps(to)));
}

inline void scatterFloats(__m128 v, float* const* lanes, int i) noexcept
{
    alignas(16) float values[4];
    _mm_store_ps(values, v);
    for (int l = 0; l < controlPack; ++l)
        lanes[l][i] = values[l];
}

// Runs n samples for one full pack. Every pointer in lanes must be usable, and the per-sample
// arrays must hold n elements. The same lane may appear more than once only if its results don't
// matter, as the copies overwrite each other.
void controlPackRun(const ControlLanes::Lane* const* lanes, int n) noexcept
{
    alignas(32) double glideIn[controlPack], pitchPhaseIn[controlPack], filterPhaseIn[controlPack];
    alignas(32) double semitonesIn[controlPack], factorIn[controlPack];
    alignas(32) double target[controlPack], coef[controlPack], bend[controlPack];
    alignas(32) double pitchStep[controlPack], filterStep[controlPack], tremor[controlPack],
        envelope[controlPack];
    alignas(16) float flux[4] = {};
    const float* pitchCurves[controlPack];
    const float* filterCurves[controlPack];
    const float* pitchModulation[controlPack];
    const float* pitchEnvelope[controlPack];
    float* index[controlPack];
    float* filterLfoValue[controlPack];
    double* pitch[controlPack];
    // Decided for the pack as a whole: one lane that needs a curve makes it be read for all of
    // them.
    bool pitchCurveHeard = false, filterCurveHeard = false;
    for (int l = 0; l < controlPack; ++l)
    {
        const ControlLanes::Lane& lane = *lanes[l];
        // Without flux and tremor the curve's value drops out of the index
        // and the pitch exactly (it is multiplied by 0).
        pitchCurveHeard = pitchCurveHeard || lane.flux != 0.0f || lane.tremor != 0.0f;
        filterCurveHeard = filterCurveHeard || lane.filterCurveHeard;
        glideIn[l] = *lane.glide;
        pitchPhaseIn[l] = *lane.pitchPhase;
        filterPhaseIn[l] = *lane.filterPhase;
        semitonesIn[l] = *lane.factorSemitones;
        factorIn[l] = *lane.factor;
        target[l] = lane.glideTarget;
        coef[l] = lane.glideCoef;
        bend[l] = lane.bendSemitones;
        pitchStep[l] = lane.pitchLfoStep;
        filterStep[l] = lane.filterLfoStep;
        // Doubled once here, so that a tremor of 1 swings the pitch two semitones either way.
        tremor[l] = 2.0 * (double)lane.tremor;
        envelope[l] = (double)lane.pitchEnvAmount;
        flux[l] = lane.flux;
        pitchCurves[l] = lane.pitchTable;
        filterCurves[l] = lane.filterTable;
        pitchModulation[l] = lane.pitchModulation;
        pitchEnvelope[l] = lane.pitchEnvelope;
        index[l] = lane.index;
        filterLfoValue[l] = lane.filterLfoValue;
        pitch[l] = lane.pitch;
    }

    Doubles glide = Doubles::load(glideIn), pitchPhase = Doubles::load(pitchPhaseIn);
    Doubles filterPhase = Doubles::load(filterPhaseIn);
    Doubles semitonesOfFactor = Doubles::load(semitonesIn), factor = Doubles::load(factorIn);
    const Doubles glideTarget = Doubles::load(target), glideCoef = Doubles::load(coef);
    const Doubles glideKeep = Doubles::broadcast(1.0) - glideCoef;
    const DoubleMask gliding = glideCoef > Doubles::broadcast(0.0);
    const Doubles bendSemitones = Doubles::load(bend), twiceTremor = Doubles::load(tremor);
    const Doubles envelopeAmount = Doubles::load(envelope);
    const Doubles pitchLfoStep = Doubles::load(pitchStep), filterLfoStep = Doubles::load(filterStep);
    const __m128 fluxes = _mm_load_ps(flux);
    const Doubles highest = Doubles::broadcast(ControlLanes::pitchLimitSemitones);
    const Doubles lowest = Doubles::broadcast(-ControlLanes::pitchLimitSemitones);

    for (int i = 0; i < n; ++i)
    {
        // With a coefficient of 0.75, a glide from 0 to 1 gives 0.25, then 0.4375. A coefficient
        // of 0 or less jumps straight to the target.
        glide = select(gliding, glide + (glideTarget - glide) * glideKeep, glideTarget);

        // Stretches a curve value of 0..1 to -1..1. It is read before the phase moves, so the
        // first sample uses the phase stored by the last run.
        const __m128 lfo =
            pitchCurveHeard
                ? _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(2.0f), interpolateCurves(pitchCurves, pitchPhase)),
                             _mm_set1_ps(1.0f))
                : _mm_setzero_ps();
        pitchPhase = wrapPhase(pitchPhase + pitchLfoStep);
        scatterFloats(_mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(fluxes, lfo)), index, i);

        // When no lane in the pack asks for it, the output arrays are left as they were; the phase
        // below still advances, so the LFO keeps its place.
        if (filterCurveHeard)
            scatterFloats(interpolateCurves(filterCurves, filterPhase), filterLfoValue, i);
        filterPhase = wrapPhase(filterPhase + filterLfoStep);

        // Added left to right in double; regrouping the terms could change the last bit.
        Doubles semitones = Doubles::broadcast(2.0) * Doubles::fromLanes(pitchModulation, i) +
                            twiceTremor * fromFloats(lfo) + bendSemitones +
                            Doubles::fromLanes(pitchEnvelope, i) * envelopeAmount;
        semitones = select(semitones < lowest, lowest, select(highest < semitones, highest, semitones));

        // exp2 only for the lanes whose pitch moved.
        if (!allSet(semitones == semitonesOfFactor))
        {
            alignas(32) double now[controlPack], last[controlPack], factors[controlPack];
            semitones.store(now);
            semitonesOfFactor.store(last);
            factor.store(factors);
            for (int l = 0; l < controlPack; ++l)
            {
                // Lanes that held still keep their factor, even when a neighbour moved. Twelve
                // semitones give a factor of 2, minus twelve 0.5.
                if (now[l] != last[l])
                {
                    last[l] = now[l];
                    factors[l] = std::exp2(now[l] / 12.0);
                }
            }
            semitonesOfFactor = Doubles::load(last);
            factor = Doubles::load(factors);
        }

        toLanes(glide * factor, pitch, i);
    }

    // The semitones and their factor must be saved as a pair: the next run trusts the factor as
    // long as the semitones match.
    glide.store(glideIn);
    pitchPhase.store(pitchPhaseIn);
    filterPhase.store(filterPhaseIn);
    semitonesOfFactor.store(semitonesIn);
    factor.store(factorIn);
    for (int l = 0; l < controlPack; ++l)
    {
        const ControlLanes::Lane& lane = *lanes[l];
        *lane.glide = glideIn[l];
        *lane.pitchPhase = pitchPhaseIn[l];
        *lane.filterPhase = filterPhaseIn[l];
        *lane.factorSemitones = semitonesIn[l];
        *lane.factor = factorIn[l];
    }
}

void controlLanesKernel(const ControlLanes& controls, int n) noexcept
{
    // Absent lanes step a spare lane whose results nobody reads.
    static constexpr float flat[curvePoints] = {};
    static constexpr float zeros[64] = {};
    // These buffers and zeros hold 64 samples, which is what limits n to 64.
    float spareFloats[2][64];
    // The first five elements hold the spare lane's running state, and its pitch output starts at
    // element 6.
    double spareDoubles[6 + 64] = {};
    ControlLanes::Lane spare;
    spare.glide = spareDoubles;
    spare.pitchPhase = spareDoubles + 1;
    spare.filterPhase = spareDoubles + 2;
    spare.factorSemitones = spareDoubles + 3;
    spare.factor = spareDoubles + 4;
    spare.pitchTable = spare.filterTable = flat;
    spare.pitchModulation = spare.pitchEnvelope = zeros;
    spare.index = spareFloats[0];
    spare.filterLfoValue = spareFloats[1];
    spare.pitch = spareDoubles + 6;

    // With five notes and packs of four, the second pack holds the fifth note and the spare three
    // times. A count of 0 does nothing.
    for (int first = 0; first < controls.count; first += controlPack)
    {
        const ControlLanes::Lane* lanes[controlPack];
        for (int l = 0; l < controlPack; ++l)
            lanes[l] = first + l < controls.count ? &controls.lanes[first + l] : &spare;
        controlPackRun(lanes, n);
    }
}
} // namespace
} // namespace tq::simd::TQ_SIMD_ARCH
