#include "engine/FMVoice.h"

#include "engine/FilterLanes.h"
#include "engine/HarmonicWavetable.h"
#include "engine/PhaseWrap.h"
#include "engine/SafeLimit.h"
#include "engine/SimdKernels.h"
#include "engine/XorShift.h"

#include <algorithm>
#include <cmath>
#include <new>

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
constexpr double pitchLimitSemitones = 48.0;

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

// A published table's view that may be absent (a wavetable pointer is null
// until the processor sets it). Views pin their table and cannot move, so
// this holds one in place.
template <typename View>
class OptionalView
{
public:
    OptionalView() = default;
    OptionalView(const OptionalView&) = delete;
    OptionalView& operator=(const OptionalView&) = delete;
    ~OptionalView()
    {
        if (engaged)
            view()->~View();
    }

    template <typename Source>
    void pin(const Source* source) noexcept
    {
        if (source == nullptr)
            return;
        new (storage) View(source->readTable());
        engaged = true;
    }

    const float* data() const noexcept { return engaged ? view()->data() : nullptr; }

private:
    const View* view() const noexcept { return std::launder(reinterpret_cast<const View*>(storage)); }

    alignas(View) unsigned char storage[sizeof(View)];
    bool engaged = false;
};
} // namespace

struct FMVoice::PinnedTables
{
    // Only the Custom wave reads a harmonic table. Each pin is a few atomic
    // read-modify-writes, which add up over small blocks, so the tables of
    // the other waves stay unpinned.
    PinnedTables(const EngineParams& engine, const LFO& lfoPitch, const LFO& lfoFilter,
                 const std::array<Oscillator, 4>& osc) noexcept
        : pitch(lfoPitch.readTable())
        , filter(lfoFilter.readTable())
    {
        if (osc[0].waveType == Oscillator::Custom)
            mod1.pin(engine.mod1Wavetable);
        if (osc[1].waveType == Oscillator::Custom)
            mod2.pin(engine.mod2Wavetable);
        if (osc[2].waveType == Oscillator::Custom)
            carrier.pin(engine.carWavetable);
    }

    LFO::Table::View pitch, filter;
    OptionalView<HarmonicWavetable::Table::View> mod1, mod2, carrier;
};

void FMVoice::bindTables(Lane& note, const PinnedTables& tables) noexcept
{
    lfoPitchTable = tables.pitch.data();
    lfoFilterTable = tables.filter.data();
    note.osc[0].customTable = tables.mod1.data();
    note.osc[1].customTable = tables.mod2.data();
    note.osc[2].customTable = note.osc[3].customTable = tables.carrier.data();
}

struct FMVoice::Run
{
    int length = 0;

    double pitch[maxRun];         // Hz of the note after glide and pitch modulation
    double frequency[maxRun];     // one oscillator's Hz, filled before it renders
    double syncRestart[maxRun];   // modulator 1's wraps, for hard sync
    float filterLfoValue[maxRun]; // 0..1
    float index[maxRun];          // phase-modulation index scale, 1 + flux x pitch LFO

    float volume[maxRun], cutoff[maxRun], level1[maxRun], level2[maxRun];
    float spread[maxRun], noise[maxRun], drive[maxRun];

    float mod1[maxRun], pm1[maxRun], mod2[maxRun], carrierPm[maxRun];
    float left[maxRun], right[maxRun]; // the carriers, then the shaped voice

    float scratch[3][maxRun];

    // The filter's coefficients for each sample, shared by the channels.
    double filterA1[maxRun], filterA2[maxRun], filterA3[maxRun], filterK[maxRun];
};

int FMVoice::renderVoice(Lane& note, float* left, float* right, int numSamples) noexcept
{
    // The set-up picks the waves, and with them the tables to pin.
    const BlockSetup setup = setUpBlock(note, numSamples);
    const PinnedTables tables(engine, lfoPitch, lfoFilter, note.osc);
    bindTables(note, tables);

    // A running fade-out ends the note on its last sample: nothing after that
    // sample is rendered.
    const int count = note.fadeOutCount > 0 ? std::min(numSamples, note.fadeOutCount) : numSamples;

    Run run;
    int written = 0;
    while (written < count)
    {
        run.length = std::min(maxRun, count - written);
        renderControls(note, setup, run);
        renderModulators(note, setup, run);
        renderCarriers(note, setup, run);
        renderShaping(note, setup, run);
        const int done = writeRun(note, run, left + written, right != nullptr ? right + written : nullptr);
        written += done;
        if (done < run.length)
            break;
    }

    return written;
}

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

void FMVoice::renderControls(Lane& note, const BlockSetup& s, Run& run) noexcept
{
    const int n = run.length;
    float* a = run.scratch[0];
    float* b = run.scratch[1];

    smoothedRun(note, PitchMod, a, n);
    note.env[PitchEnv].render(b, n);

    // The sample-to-sample states in locals, which the run's arrays cannot alias.
    double glide = note.glideCurrent, pitchPhase = note.pitchLfoPhase, filterPhase = note.filterLfoPhase;
    double semitonesOfFactor = factorSemitones, pitchFactor = factor;
    for (int i = 0; i < n; ++i)
    {
        glide = note.glideCoef > 0.0 ? glide + (note.glideTarget - glide) * (1.0 - note.glideCoef)
                                     : note.glideTarget;

        const float lfo = 2.0f * LFO::interpolate(lfoPitchTable, pitchPhase) - 1.0f;
        pitchPhase = wrapPhase(pitchPhase + s.pitchLfoStep);
        run.index[i] = 1.0f + s.flux * lfo;

        run.filterLfoValue[i] = LFO::interpolate(lfoFilterTable, filterPhase);
        filterPhase = wrapPhase(filterPhase + s.filterLfoStep);

        double semitones =
            2.0 * a[i] + 2.0 * s.tremor * lfo + note.bendSemitones + (double)b[i] * s.pitchEnvAmount;
        semitones = std::clamp(semitones, -pitchLimitSemitones, pitchLimitSemitones);
        if (semitones != semitonesOfFactor) // exp2 only when the pitch moved
        {
            semitonesOfFactor = semitones;
            pitchFactor = std::exp2(semitones / 12.0);
        }
        run.pitch[i] = glide * pitchFactor;
    }
    note.glideCurrent = glide;
    note.pitchLfoPhase = pitchPhase;
    note.filterLfoPhase = filterPhase;
    factorSemitones = semitonesOfFactor;
    factor = pitchFactor;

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

void FMVoice::renderModulators(Lane& note, const BlockSetup& s, Run& run) noexcept
{
    const int n = run.length;

    // Modulator 1: no phase modulation; its wraps drive the carriers' sync.
    operatorFrequencies(s.mod1.keyTracked, s.mod1.ratio, run.pitch, run.frequency, n);
    note.osc[0].render({ run.frequency, nullptr, nullptr, s.sync ? run.syncRestart : nullptr, run.mod1, n });
    float* e1 = run.scratch[1];
    note.env[Env1].render(e1, n);
    for (int i = 0; i < n; ++i)
    {
        run.mod1[i] = run.mod1[i] * e1[i] * run.level1[i];
        run.pm1[i] = run.mod1[i] * run.index[i] * indexScale;
    }

    // Modulator 2. Feedback needs each sample's output before the next one
    // can start, so it ticks sample by sample.
    operatorFrequencies(s.mod2.keyTracked, s.mod2.ratio, run.pitch, run.frequency, n);
    float* o2 = run.scratch[0];
    float* e2 = run.scratch[1];
    note.env[Env2].render(e2, n);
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

    const bool modulatedByMod1 = !(s.algorithm == Parallel || s.algorithm == Ring || s.algorithm == Mix);
    note.osc[1].render({ run.frequency, modulatedByMod1 ? run.pm1 : nullptr, nullptr, nullptr, o2, n });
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

void FMVoice::renderCarriers(Lane& note, const BlockSetup& s, Run& run) noexcept
{
    const int n = run.length;
    const double* restart = s.sync ? run.syncRestart : nullptr;

    operatorFrequencies(s.carrier.keyTracked, s.carrier.ratio, run.pitch, run.frequency, n);
    note.osc[2].render({ run.frequency, run.carrierPm, restart, nullptr, run.left, n });

    for (int i = 0; i < n; ++i)
        run.frequency[i] *= 1.0 + run.spread[i] * spreadDetune;
    note.osc[3].render({ run.frequency, run.carrierPm, restart, nullptr, run.right, n });
}

void FMVoice::renderFilter(Lane& note, const BlockSetup& s, Run& run) noexcept
{
    const int n = run.length;

    // While the cutoff (a linear ramp: equal ends mean it held still), its
    // modulation and the resonance hold still and the wobble is off, only the
    // run's first sample can move the coefficients.
    const bool steady =
        s.vein <= 0.001f && run.cutoff[0] == run.cutoff[n - 1] && !note.smoothers[CutoffMod].isSmoothing() &&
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
    for (int i = 0; i < n; ++i)
    {
        if (i == 0 || !steady)
        {
            float fc = mapping.map(run.cutoff[i], cutoffModulation[i], run.filterLfoValue[i], s.vein);
            float res = resonance[i];
            if (!std::isfinite(fc))
                fc = lastCutoff;
            if (!std::isfinite(res))
                res = lastResonance;
            if (std::abs(fc - lastCutoff) > 1.5f || std::abs(res - lastResonance) > 0.002f)
            {
                filters[0].setCutoffAndResonance(fc, res);
                filters[1] = filters[0]; // the channels share their coefficients
                lastCutoff = fc;
                lastResonance = res;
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

    FilterLanes lanes;
    lanes.count = 1;
    lanes.type = s.filterType;
    lanes.states[0] = &note.filterState;
    lanes.a1[0] = run.filterA1;
    lanes.a2[0] = run.filterA2;
    lanes.a3[0] = run.filterA3;
    lanes.k[0] = run.filterK;
    lanes.left[0] = run.left;
    lanes.right[0] = run.right;
    simd::kernels().filterLanes(lanes, n);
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
        renderFilter(note, s, run);

    // The fold's feedback makes it wait on its sines from sample to sample;
    // the other channel fills that wait. The stages step as local copies,
    // which the run's arrays cannot alias.
    DCBlocker dcLeft = note.dc[0], dcRight = note.dc[1];
    FoldStage foldLeft = note.fold[0], foldRight = note.fold[1];
    for (int i = 0; i < n; ++i)
    {
        left[i] = foldLeft.process((float)dcLeft.process(left[i]), s.foldAmount);
        right[i] = foldRight.process((float)dcRight.process(right[i]), s.foldAmount);
    }
    note.dc = { dcLeft, dcRight };
    note.fold = { foldLeft, foldRight };

    // The drive's samples are independent of each other, so in a loop of
    // their own they vectorise instead of queueing behind the fold.
    for (int i = 0; i < n; ++i)
    {
        left[i] = driveSample(left[i], run.drive[i], run.volume[i]);
        right[i] = driveSample(right[i], run.drive[i], run.volume[i]);
    }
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
