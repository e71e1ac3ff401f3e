#include "engine/FMVoice.h"
#include "engine/FMVoiceRun.h"

#include "engine/HarmonicWavetable.h"
#include "engine/PhaseWrap.h"
#include "engine/SafeLimit.h"
#include "engine/SimdKernels.h"
#include "engine/XorShift.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The per-sample path of the voice: a render call is cut into runs of up to
// maxRun samples, and each run goes through the stages one after the other.
// A stage loops over the whole run, so the wave choice, the algorithm and the
// switches are decided once per run and the oscillators' per-sample work is
// free of them; the order in which each state advances is that of one sample
// after another.

namespace tq
{
namespace
{
constexpr float indexScale = 12.0f; // radians of phase modulation per unit of operator output
constexpr double spreadDetune = 0.008664339756999312; // linear 15 cents, ln 2 / 80

// An operator's frequency for each sample: a factor of the pitch when
// key-tracked, else fixed.
void operatorFrequencies(bool keyTracked, double ratio, const double* pitch, double* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = keyTracked ? pitch[i] * ratio : ratio;
}

float signedNoise(std::uint32_t& state) noexcept
{
    state = xorshift32(state);
    return (float)(std::int32_t)state * (1.0f / 2147483648.0f);
}

} // namespace

void FMVoice::smoothedRun(Lane& note, Smoother which, float* out, int numSamples) noexcept
{
    // A local copy, which out cannot alias, steps in registers.
    auto smoother = note.smoothers[(size_t)which];
    int i = 0;
    for (; i < numSamples && smoother.isSmoothing(); ++i)
        out[i] = smoother.getNextValue();
    std::fill(out + i, out + numSamples, smoother.getTargetValue());
    note.smoothers[(size_t)which] = smoother;
}

void FMVoice::controlInputs(Lane& note, const BlockSetup& s, Run& run) noexcept
{
    // The pitch modulation and envelope, for the control lanes.
    smoothedRun(note, PitchMod, run.scratch[0], run.length);
    note.env[PitchEnv].render(run.scratch[1], run.length);

    ControlLanes::Lane& c = run.controls;
    c.glide = &note.glideCurrent;
    c.pitchPhase = &note.pitchLfoPhase;
    c.filterPhase = &note.filterLfoPhase;
    c.factorSemitones = &note.factorSemitones;
    c.factor = &note.factor;
    c.glideTarget = note.glideTarget;
    c.glideCoef = note.glideCoef;
    c.bendSemitones = note.bendSemitones;
    c.pitchLfoStep = s.pitchLfoStep;
    c.filterLfoStep = s.filterLfoStep;
    c.flux = s.flux;
    c.tremor = s.tremor;
    c.pitchEnvAmount = s.pitchEnvAmount;
    c.pitchTable = lfoPitchTable;
    c.filterTable = lfoFilterTable;
    c.filterCurveHeard = s.filterOn && wobbles(s.vein);
    c.pitchModulation = run.scratch[0];
    c.pitchEnvelope = run.scratch[1];
    c.index = run.index;
    c.filterLfoValue = run.filterLfoValue;
    c.pitch = run.pitch;
}

void FMVoice::renderSmoothedValues(Lane& note, Run& run) noexcept
{
    const int n = run.length;
    float* a = run.scratch[0];
    float* b = run.scratch[1];

    // A smoothed value with its smoothed modulation, combined; a constant
    // while neither of them is moving.
    const auto smoothedSum = [&](Smoother value, Smoother mod, float* out, auto combine)
    {
        const auto& v = note.smoothers[(size_t)value];
        const auto& m = note.smoothers[(size_t)mod];
        if (!v.isSmoothing() && !m.isSmoothing())
        {
            std::fill(out, out + n, combine(v.getTargetValue(), m.getTargetValue()));
            return;
        }
        smoothedRun(note, value, a, n);
        smoothedRun(note, mod, b, n);
        for (int i = 0; i < n; ++i)
            out[i] = combine(a[i], b[i]);
    };
    const auto unit = [](float v, float m) { return clamp01(v + m); };
    const auto positive = [](float v, float m) { return std::max(v + m, 0.0f); };
    smoothedSum(VolumeValue, VolumeMod, run.volume, unit);
    smoothedSum(Level1Target, Level1Mod, run.level1, positive);
    smoothedSum(Level2Target, Level2Mod, run.level2, positive);
    smoothedSum(SpreadValue, SpreadMod, run.spread, unit);
    smoothedSum(NoiseValue, NoiseMod, run.noise, unit);
    smoothedSum(DriveValue, DriveMod, run.drive, [](float v, float m) { return v + 9.0f * m; });
    smoothedRun(note, CutoffValue, run.cutoff, n);
}

void FMVoice::modulator1Frequencies(const BlockSetup& s, Run& run) noexcept
{
    operatorFrequencies(s.mod1.keyTracked, s.mod1.ratio, run.pitch, run.frequency, run.length);
}

void FMVoice::finishModulator1(Lane& note, const BlockSetup&, Run& run) noexcept
{
    // No phase modulation; its wraps drive the carriers' sync.
    const int n = run.length;
    note.osc[0].shapeRun(run.positions[0], run.increments[0], run.mod1, n);
    float* e1 = run.scratch[1];
    note.env[Env1].render(e1, n);
    for (int i = 0; i < n; ++i)
    {
        run.mod1[i] = run.mod1[i] * e1[i] * run.level1[i];
        run.pm1[i] = run.mod1[i] * run.index[i] * indexScale;
    }
}

bool FMVoice::modulator2Frequencies(const BlockSetup& s, Run& run) noexcept
{
    operatorFrequencies(s.mod2.keyTracked, s.mod2.ratio, run.pitch, run.frequency, run.length);
    return s.algorithm != Feedback;
}

void FMVoice::finishModulator2(Lane& note, const BlockSetup& s, Run& run) noexcept
{
    const int n = run.length;
    float* o2 = run.scratch[0];
    float* e2 = run.scratch[1];
    note.env[Env2].render(e2, n);

    // Feedback needs each sample's output before the next one can start, so
    // the oscillator ticks alone, sample by sample.
    if (s.algorithm == Feedback)
    {
        for (int i = 0; i < n; ++i)
        {
            const float pm = note.feedback * indexScale * 0.5f + run.pm1[i];
            note.osc[1].render({ run.frequency + i, &pm, nullptr, nullptr, o2 + i, 1 });
            run.mod2[i] = o2[i] * e2[i] * run.level2[i];
            note.feedback = o2[i] * e2[i];
            run.carrierPm[i] = note.feedback * run.level2[i] * run.index[i] * indexScale;
        }
        return;
    }

    note.osc[1].shapeRun(run.positions[0], run.increments[0], o2, n);
    for (int i = 0; i < n; ++i)
        run.mod2[i] = o2[i] * e2[i] * run.level2[i];

    switch (s.algorithm)
    {
        case Parallel:
        case Stack:
            for (int i = 0; i < n; ++i)
                run.carrierPm[i] = run.mod2[i] * run.index[i] * indexScale + run.pm1[i];
            break;
        case Ring:
            for (int i = 0; i < n; ++i)
                run.carrierPm[i] = run.mod1[i] * run.mod2[i] * run.index[i] * indexScale;
            break;
        case Mix:
            std::fill(run.carrierPm, run.carrierPm + n, 0.0f);
            break;
        default: // Series
            for (int i = 0; i < n; ++i)
                run.carrierPm[i] = run.mod2[i] * run.index[i] * indexScale;
            break;
    }
}

bool FMVoice::modulatedByModulator1(const BlockSetup& s) noexcept
{
    return !(s.algorithm == Parallel || s.algorithm == Ring || s.algorithm == Mix);
}

void FMVoice::carrierFrequencies(const BlockSetup& s, Run& run) noexcept
{
    const int n = run.length;
    operatorFrequencies(s.carrier.keyTracked, s.carrier.ratio, run.pitch, run.frequency, n);
    for (int i = 0; i < n; ++i)
        run.rightFrequency[i] = run.frequency[i] * (1.0 + run.spread[i] * spreadDetune);
}

void FMVoice::finishCarriers(Lane& note, Run& run) noexcept
{
    note.osc[2].shapeRun(run.positions[0], run.increments[0], run.left, run.length);
    note.osc[3].shapeRun(run.positions[1], run.increments[1], run.right, run.length);
}

void FMVoice::filterCoefficients(Lane& note, const BlockSetup& s, Run& run) noexcept
{
    const int n = run.length;

    // While the cutoff (a linear ramp: equal ends mean it held still), its
    // modulation and the resonance hold still and the wobble is off, only the
    // run's first sample can move the coefficients.
    const bool steady =
        !wobbles(s.vein) && run.cutoff[0] == run.cutoff[n - 1] && !note.smoothers[CutoffMod].isSmoothing() &&
        !note.smoothers[ResonanceValue].isSmoothing() && !note.smoothers[ResonanceMod].isSmoothing();

    float* cutoffModulation = run.scratch[0];
    float* resonance = run.scratch[1];
    float* resonanceModulation = run.scratch[2];
    smoothedRun(note, CutoffMod, cutoffModulation, n);
    smoothedRun(note, ResonanceValue, resonance, n);
    smoothedRun(note, ResonanceMod, resonanceModulation, n);
    for (int i = 0; i < n; ++i)
        resonance[i] = clamp01(resonance[i] + resonanceModulation[i]);

    // The coefficients follow the cutoff and resonance only past their
    // thresholds, to keep tan out of most samples. Worked on as local copies,
    // which the run's arrays cannot alias.
    CutoffMapping mapping = cutoffMapping;
    float lastCutoff = note.cachedCutoff, lastResonance = note.cachedResonance;
    auto filters = note.filter;

    // A run over which the resonance stays within its threshold and the
    // mapping vouches for the cutoff's keeps its coefficients throughout:
    // what the samples one by one would find, without a look at each.
    if (!steady && !wobbles(s.vein) && run.cutoff[0] == run.cutoff[n - 1])
    {
        bool resonanceHeld = true;
        float low = cutoffModulation[0], high = low;
        for (int i = 0; i < n; ++i)
        {
            resonanceHeld = resonanceHeld && !(std::abs(resonance[i] - lastResonance) > 0.002f);
            low = std::min(low, cutoffModulation[i]);
            high = std::max(high, cutoffModulation[i]);
        }
        if (resonanceHeld && mapping.certainlyNear(run.cutoff[0], low, high, 0.0f, 0.0f, lastCutoff, 1.49f))
        {
            std::fill(run.filterA1, run.filterA1 + n, filters[0].a1);
            std::fill(run.filterA2, run.filterA2 + n, filters[0].a2);
            std::fill(run.filterA3, run.filterA3 + n, filters[0].a3);
            std::fill(run.filterK, run.filterK + n, filters[0].k);
            return;
        }
    }

    for (int i = 0; i < n; ++i)
    {
        if (i == 0 || !steady)
        {
            float res = resonance[i];
            if (!std::isfinite(res))
                res = lastResonance;
            const bool resonanceMoved = std::abs(res - lastResonance) > 0.002f;

            // A cutoff that certainly stays within its threshold needs no
            // power: most samples of a slowly modulated cutoff.
            const bool cutoffHeld =
                !resonanceMoved &&
                mapping.certainlyNear(run.cutoff[i], cutoffModulation[i], cutoffModulation[i],
                                      run.filterLfoValue[i], s.vein, lastCutoff, 1.49f);
            if (!cutoffHeld)
            {
                float fc = mapping.map(run.cutoff[i], cutoffModulation[i], run.filterLfoValue[i], s.vein);
                if (!std::isfinite(fc))
                    fc = lastCutoff;
                if (std::abs(fc - lastCutoff) > 1.5f || resonanceMoved)
                {
                    filters[0].setCutoffAndResonance(fc, res);
                    filters[1] = filters[0]; // the channels share their coefficients
                    lastCutoff = fc;
                    lastResonance = res;
                }
            }
        }

        run.filterA1[i] = filters[0].a1;
        run.filterA2[i] = filters[0].a2;
        run.filterA3[i] = filters[0].a3;
        run.filterK[i] = filters[0].k;
    }
    cutoffMapping = mapping;
    note.cachedCutoff = lastCutoff;
    note.cachedResonance = lastResonance;
    note.filter = filters;
}

void FMVoice::renderShaping(Lane& note, const BlockSetup& s, Run& run) noexcept
{
    const int n = run.length;
    float* left = run.left;
    float* right = run.right;

    // Noise blend under the carrier envelope, then the Mix algorithm's
    // modulators beside it.
    float* e3 = run.scratch[0];
    note.env[Env3].render(e3, n);
    for (int i = 0; i < n; ++i)
    {
        const float noise = run.noise[i];
        if (noise > 1e-4f)
        {
            const float nL = signedNoise(note.noiseLeft);
            const float nR = signedNoise(note.noiseRight);
            left[i] = (nL * noise + (1.0f - noise) * left[i]) * e3[i] * s.amp;
            right[i] = (nR * noise + (1.0f - noise) * right[i]) * e3[i] * s.amp;
        }
        else
        {
            left[i] = left[i] * e3[i] * s.amp;
            right[i] = right[i] * e3[i] * s.amp;
        }
    }
    if (s.algorithm == Mix)
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] += (run.mod1[i] + run.mod2[i]) * s.amp;
            right[i] += (run.mod1[i] + run.mod2[i]) * s.amp;
        }
    }

    if (s.xorOn)
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] = xorSample(left[i], note.xorMask);
            right[i] = xorSample(right[i], note.xorMask);
        }
    }

    if (s.filterOn)
        filterCoefficients(note, s, run);
}

void FMVoice::renderDrive(Run& run) noexcept
{
    simd::kernels().drive(run.left, run.right, run.drive, run.volume, run.length);
}

bool FMVoice::applyFades(Lane& note, float& left, float& right) noexcept
{
    if (note.fadeInCount > 0)
    {
        const float gain = 1.0f - (float)note.fadeInCount / (float)fadeInLength;
        left *= gain;
        right *= gain;
        --note.fadeInCount;
    }
    if (note.fadeOutCount > 0)
    {
        const float gain = (float)note.fadeOutCount / (float)fadeOutLength;
        left *= gain;
        right *= gain;
        if (--note.fadeOutCount == 0)
            return false;
    }
    if (!std::isfinite(left))
        left = 0.0f;
    if (!std::isfinite(right))
        right = 0.0f;
    return true;
}

int FMVoice::writeRun(Lane& note, const Run& run, float* left, float* right) noexcept
{
    // Without a fade, only the guard against a non-finite sample is left: a
    // loop without branches, which vectorises.
    if (note.fadeInCount == 0 && note.fadeOutCount == 0)
    {
        const auto finite = [](float v)
        { return std::abs(v) <= std::numeric_limits<float>::max() ? v : 0.0f; };
        for (int i = 0; i < run.length; ++i)
            left[i] += finite(run.left[i]);
        if (right != nullptr)
            for (int i = 0; i < run.length; ++i)
                right[i] += finite(run.right[i]);
        return run.length;
    }

    for (int i = 0; i < run.length; ++i)
    {
        float lv = run.left[i];
        float r = run.right[i];
        if (!applyFades(note, lv, r))
            return i;
        left[i] += lv;
        if (right != nullptr)
            right[i] += r;
    }
    return run.length;
}

} // namespace tq
