#include "engine/FMVoice.h"

#include "engine/FMSound.h"
#include "engine/HarmonicWavetable.h"
#include "engine/ParamRead.h"
#include "engine/SafeLimit.h"
#include "engine/XorShift.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace tq
{
namespace
{
constexpr double pitchLfoRate = 3.5;
constexpr double filterLfoRate = 2.0;
constexpr float indexScale = 12.0f; // radians of phase modulation per unit of operator output
constexpr double spreadDetune = 0.008664339756999312; // linear 15 cents, ln 2 / 80
constexpr double pitchLimitSemitones = 48.0;
constexpr float maxCoarse = 48.0f;
constexpr double fixedMultipliers[] = { 0.0001, 0.001, 0.01, 0.1, 1.0, 10.0 };

// Macro scale 4^(2v - 1): 0.25 .. 4 around 1 at the control's centre.
float macroScale(float v) noexcept
{
    return std::pow(4.0f, 2.0f * clamp01(v) - 1.0f);
}

// Truncated towards zero before the limit, as an integer parameter reads.
int coarseOf(float value, float modulation) noexcept
{
    return (int)limitOrZero(std::trunc(value + 24.0f * modulation), 0.0f, maxCoarse);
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
    PinnedTables(const EngineParams& engine, const LFO& lfoPitch, const LFO& lfoFilter) noexcept
        : pitch(lfoPitch.readTable())
        , filter(lfoFilter.readTable())
    {
        mod1.pin(engine.mod1Wavetable);
        mod2.pin(engine.mod2Wavetable);
        carrier.pin(engine.carWavetable);
    }

    LFO::Table::View pitch, filter;
    OptionalView<HarmonicWavetable::Table::View> mod1, mod2, carrier;
};

void FMVoice::bindTables(const PinnedTables& tables) noexcept
{
    lfoPitchTable = tables.pitch.data();
    lfoFilterTable = tables.filter.data();
    osc[0].customTable = tables.mod1.data();
    osc[1].customTable = tables.mod2.data();
    osc[2].customTable = osc[3].customTable = tables.carrier.data();
}

FMVoice::FMVoice(EngineParams& engineParams)
    : engine(engineParams)
{
    lfoPitch.rate = pitchLfoRate;
    lfoFilter.rate = filterLfoRate;
    resetSmoothers();
    for (auto& channel : tail)
        channel.assign((size_t)fadeOutLength, 0.0f);
}

FMVoice::~FMVoice() = default;

bool FMVoice::canPlaySound(juce::SynthesiserSound* sound)
{
    return dynamic_cast<FMSound*>(sound) != nullptr;
}

float FMVoice::modulation(LFODest destination) const noexcept
{
    return engine.modulation[(size_t)destination - 1].load();
}

double FMVoice::operatorRatio(float vortex, float helix, int coarse, float cents, bool keyTracked,
                              float fixedFrequency, int multiplierIndex) noexcept
{
    if (!keyTracked)
        return (double)fixedFrequency * fixedMultipliers[std::clamp(multiplierIndex, 0, 5)];

    const double c = coarse > 0 ? (double)std::min(coarse, 48) : 0.5;
    return std::pow(c, 2.0 * vortex) * (1.0 + 0.3 * helix) * std::exp2(cents / 1200.0);
}

void FMVoice::resetSmoothers() noexcept
{
    for (int i = 0; i < NumSmoothers; ++i)
    {
        const double seconds = i < DriveValue ? 0.02 : (i == DriveValue ? 0.01 : 0.005);
        smoothers[(size_t)i].reset((int)std::floor(seconds * sampleRate));
    }
}

void FMVoice::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;

    lfoPitch.rate = pitchLfoRate;
    lfoFilter.rate = filterLfoRate;
    lfoPitch.phase.store(0.0);
    lfoFilter.phase.store(0.0);
    lfoPitch.sampleRate = lfoFilter.sampleRate = sampleRate;

    for (auto& o : osc)
    {
        o.phase = 0.0;
        o.wrapped = false;
        o.triangleState = 0.0;
        o.sampleRate = sampleRate;
    }
    for (auto& e : env)
        e.setSampleRate(sampleRate);

    const double pole = dcBlockerPole(sampleRate);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        filter[ch].setSampleRate(sampleRate);
        filterState[ch] = {};
        dc[ch].clear();
        dc[ch].pole = pole;
        fold[ch].clear();
        fold[ch].pole = (float)pole;
    }

    resetSmoothers();
    cachedCutoff = cachedResonance = -1.0f;
    fadeOutLength = std::max(1, (int)(0.005 * sampleRate));
    fadeInLength = std::max(1, (int)(0.003 * sampleRate));
    fadeOutCount = fadeInCount = 0;

    for (auto& channel : tail)
        channel.assign((size_t)fadeOutLength, 0.0f);
    tailPosition = tailLength = 0;
}

void FMVoice::applyEnvelopeSettings() noexcept
{
    const float t = macroScale(readParam(engine.macroTime) + modulation(MacTime));

    struct Source
    {
        const std::atomic<float>*a, *d, *s, *r;
        LFODest ma, md, ms, mr;
    };
    const Source sources[] = {
        { engine.env1A, engine.env1D, engine.env1S, engine.env1R, E1A, E1D, E1S, E1R },
        { engine.env2A, engine.env2D, engine.env2S, engine.env2R, E2A, E2D, E2S, E2R },
        { engine.env3A, engine.env3D, engine.env3S, engine.env3R, E3A, E3D, E3S, E3R },
        { engine.penvA, engine.penvD, engine.penvS, engine.penvR, PEA, PED, PES, PER },
    };

    for (size_t i = 0; i < env.size(); ++i)
    {
        const auto& src = sources[i];
        const float attack = std::max((readParam(src.a) + 5.0f * modulation(src.ma)) * t, 0.0f);
        const float decay = std::max((readParam(src.d) + 5.0f * modulation(src.md)) * t, 0.0f);
        const float sustain = clamp01(readParam(src.s) + modulation(src.ms));
        const float release = std::max((readParam(src.r) + 8.0f * modulation(src.mr)) * t, 0.0f);
        Envelope::setParametersIfChanged(env[i], envelopeCache[i], attack, decay, sustain, release);
    }
}

void FMVoice::setSmootherTargets() noexcept
{
    const EngineParams& p = engine;

    const LFODest modDestinations[] = { Pitch,          Cutoff,         Res,
                                        Mod1Lvl,        Mod2Lvl,        LFODest::Volume,
                                        LFODest::Drive, LFODest::Noise, LFODest::Spread,
                                        LFODest::Fold };
    const Smoother modSmoothers[] = { PitchMod,  CutoffMod, ResonanceMod, Level1Mod, Level2Mod,
                                      VolumeMod, DriveMod,  NoiseMod,     SpreadMod, FoldMod };
    for (size_t i = 0; i < std::size(modDestinations); ++i)
        smoothers[(size_t)modSmoothers[i]].setTargetValue(modulation(modDestinations[i]));

    const float plasma = macroScale(readParam(p.plasma, EngineParams::plasmaFallback) + modulation(Plasma));
    const bool mod1On = readSwitch(p.mod1On, EngineParams::mod1OnFallback);
    const bool mod2On = readSwitch(p.mod2On, EngineParams::mod2OnFallback);

    smoothers[VolumeValue].setTargetValue(readParam(p.volume));
    smoothers[CutoffValue].setTargetValue(readParam(p.filtCutoff));
    smoothers[ResonanceValue].setTargetValue(readParam(p.filtRes));
    smoothers[Level1Target].setTargetValue((mod1On ? readParam(p.mod1Level) : 0.0f) * plasma);
    smoothers[Level2Target].setTargetValue((mod2On ? readParam(p.mod2Level) : 0.0f) * plasma);
    smoothers[NoiseValue].setTargetValue(readParam(p.carNoise));
    smoothers[SpreadValue].setTargetValue(readParam(p.carSpread));
    smoothers[DriveValue].setTargetValue(readParam(p.drive));
}

FMVoice::BlockSetup FMVoice::setUpBlock(int numSamples) noexcept
{
    BlockSetup s;
    const EngineParams& p = engine;

    const float vortex = clamp01(readParam(p.vortex, EngineParams::vortexFallback) + modulation(Vortex));
    const float helix = clamp01(readParam(p.helix) + modulation(Helix));

    s.mod1.keyTracked = readSwitch(p.mod1Kb);
    s.mod1.ratio = operatorRatio(vortex, helix, coarseOf(readParam(p.mod1Coarse), modulation(M1Coar)),
                                 readParam(p.mod1Fine) + 100.0f * modulation(M1Fine), s.mod1.keyTracked,
                                 readParam(p.mod1FixedFreq), readIndex(p.mod1Multi));
    s.mod2.keyTracked = readSwitch(p.mod2Kb);
    s.mod2.ratio = operatorRatio(vortex, helix, coarseOf(readParam(p.mod2Coarse), modulation(M2Coar)),
                                 readParam(p.mod2Fine) + 100.0f * modulation(M2Fine), s.mod2.keyTracked,
                                 readParam(p.mod2FixedFreq), readIndex(p.mod2Multi));
    s.carrier.keyTracked = readSwitch(p.carKb, EngineParams::carKbFallback);
    s.carrier.ratio = operatorRatio(
        vortex, helix,
        coarseOf(readParam(p.carCoarse, (float)EngineParams::carCoarseFallback), modulation(CCoar)),
        readParam(p.carFine) + 100.0f * modulation(CarFine) + 100.0f * p.modWheel, s.carrier.keyTracked,
        readParam(p.carFixedFreq, EngineParams::carFixedFreqFallback),
        readIndex(p.carMulti, EngineParams::carMultiFallback));

    s.tremor = clamp01(readParam(p.tremor) + modulation(Tremor));
    s.vein = clamp01(readParam(p.vein) + modulation(Vein));
    s.flux = clamp01(readParam(p.flux) + modulation(Flux));

    setSmootherTargets();
    s.foldAmount = clamp01(readParam(p.dispAmt) + smoothers[FoldMod].skip(numSamples));

    s.xorOn = readSwitch(p.xorOn);
    xorMask = s.xorOn ? xorPattern : 0;
    s.sync = readSwitch(p.sync);
    s.algorithm = readIndex(p.fmAlgo);
    s.pitchEnvAmount = readSwitch(p.penvOn)
                           ? std::clamp(readParam(p.penvAmt) + 96.0f * modulation(PEnvAmt), -96.0f, 96.0f)
                           : 0.0f;
    s.filterOn = readSwitch(p.filtOn);
    s.filterType = std::clamp(readIndex(p.filtType), 0, 3);
    s.drift = clamp01(readParam(p.carDrift) + modulation(Drift));
    s.amp = velocity * p.expression;

    osc[0].waveType = readIndex(p.mod1Wave);
    osc[1].waveType = readIndex(p.mod2Wave);
    osc[2].waveType = osc[3].waveType = readIndex(p.carWave);

    applyEnvelopeSettings();
    return s;
}

void FMVoice::updateFilterCoefficients(float lfoValue, float vein) noexcept
{
    float fc = modulatedCutoff(smoothers[CutoffValue].getCurrentValue(), smoothers[CutoffMod].getNextValue(),
                               lfoValue, vein);
    float res = clamp01(smoothers[ResonanceValue].getNextValue() + smoothers[ResonanceMod].getNextValue());
    if (!std::isfinite(fc))
        fc = cachedCutoff;
    if (!std::isfinite(res))
        res = cachedResonance;

    if (std::abs(fc - cachedCutoff) > 1.5f || std::abs(res - cachedResonance) > 0.002f)
    {
        for (auto& f : filter)
            f.setCutoffAndResonance(fc, res);
        cachedCutoff = fc;
        cachedResonance = res;
    }
}

float FMVoice::filterSample(float x, int channel, int type) noexcept
{
    return (float)filter[(size_t)channel].processSample((double)x, type, filterState[(size_t)channel]);
}

void FMVoice::renderSample(const BlockSetup& s, float& left, float& right) noexcept
{
    // Glide and the private LFOs.
    if (glideCoef > 0.0)
        glideCurrent += (glideTarget - glideCurrent) * (1.0 - glideCoef);
    else
        glideCurrent = glideTarget;

    double pitchPhase = lfoPitch.phase.load();
    const float b = 2.0f * LFO::interpolate(lfoPitchTable, pitchPhase) - 1.0f;
    pitchPhase += lfoPitch.rate / sampleRate;
    lfoPitch.phase.store(pitchPhase - std::floor(pitchPhase));

    double filterPhase = lfoFilter.phase.load();
    const float v = LFO::interpolate(lfoFilterTable, filterPhase);
    filterPhase += lfoFilter.rate / sampleRate;
    lfoFilter.phase.store(filterPhase - std::floor(filterPhase));

    const float penv = env[PitchEnv].getNextSample();

    double semitones = 2.0 * smoothers[PitchMod].getNextValue() + 2.0 * s.tremor * b + bendSemitones +
                       (double)penv * s.pitchEnvAmount;
    semitones = std::clamp(semitones, -pitchLimitSemitones, pitchLimitSemitones);
    const double f = glideCurrent * std::exp2(semitones / 12.0);

    const float volume = clamp01(smoothers[VolumeValue].getNextValue() + smoothers[VolumeMod].getNextValue());
    smoothers[CutoffValue].getNextValue();
    const float level1 =
        std::max(smoothers[Level1Target].getNextValue() + smoothers[Level1Mod].getNextValue(), 0.0f);
    const float level2 =
        std::max(smoothers[Level2Target].getNextValue() + smoothers[Level2Mod].getNextValue(), 0.0f);

    // Modulator 1.
    auto setFrequency = [this](Oscillator& o, double frequency)
    {
        o.frequency = frequency;
        o.increment = frequency / sampleRate;
    };
    setFrequency(osc[0], s.mod1.keyTracked ? f * s.mod1.ratio : s.mod1.ratio);
    const float o1 = osc[0].tick(0.0);
    const float mod1 = o1 * env[Env1].getNextSample() * level1;
    const float n = 1.0f + s.flux * b;
    const float pm1 = mod1 * n * indexScale;

    // Modulator 2 and the algorithm.
    setFrequency(osc[1], s.mod2.keyTracked ? f * s.mod2.ratio : s.mod2.ratio);
    const float e2 = env[Env2].getNextSample();
    float mod2 = 0.0f;
    float carrierPm = 0.0f;
    switch (s.algorithm)
    {
        case Parallel:
        case Stack:
            mod2 = osc[1].tick(s.algorithm == Stack ? pm1 : 0.0) * e2 * level2;
            carrierPm = mod2 * n * indexScale + pm1;
            break;
        case Ring:
            mod2 = osc[1].tick(0.0) * e2 * level2;
            carrierPm = mod1 * mod2 * n * indexScale;
            break;
        case Feedback:
        {
            const float o2 = osc[1].tick(feedback * indexScale * 0.5f + pm1);
            mod2 = o2 * e2 * level2;
            feedback = o2 * e2;
            carrierPm = feedback * level2 * n * indexScale;
            break;
        }
        case Mix:
            mod2 = osc[1].tick(0.0) * e2 * level2;
            break;
        default: // Series
            mod2 = osc[1].tick(pm1) * e2 * level2;
            carrierPm = mod2 * n * indexScale;
            break;
    }

    // Carriers, hard-synced to modulator 1 when it wrapped.
    const double leftFrequency = s.carrier.keyTracked ? f * s.carrier.ratio : s.carrier.ratio;
    osc[2].driftAmount = osc[3].driftAmount = s.drift;
    const float spread = clamp01(smoothers[SpreadValue].getNextValue() + smoothers[SpreadMod].getNextValue());
    setFrequency(osc[2], leftFrequency);
    setFrequency(osc[3], leftFrequency * (1.0 + spread * spreadDetune));
    if (s.sync && osc[0].wrapped)
    {
        osc[2].syncTo(osc[0]);
        osc[3].syncTo(osc[0]);
    }

    const float cL = osc[2].tick(carrierPm);
    const float cR = osc[3].tick(carrierPm);
    const float e3 = env[Env3].getNextSample();
    const float noise = clamp01(smoothers[NoiseValue].getNextValue() + smoothers[NoiseMod].getNextValue());
    float l, r;
    if (noise > 1e-4f)
    {
        const float nL = signedNoise(noiseLeft);
        const float nR = signedNoise(noiseRight);
        l = (nL * noise + (1.0f - noise) * cL) * e3 * s.amp;
        r = (nR * noise + (1.0f - noise) * cR) * e3 * s.amp;
    }
    else
    {
        l = cL * e3 * s.amp;
        r = cR * e3 * s.amp;
    }

    if (s.algorithm == Mix)
    {
        l += (mod1 + mod2) * s.amp;
        r += (mod1 + mod2) * s.amp;
    }

    // Shaping chain.
    if (s.xorOn)
    {
        l = xorSample(l, xorMask);
        r = xorSample(r, xorMask);
    }
    if (s.filterOn)
    {
        updateFilterCoefficients(v, s.vein);
        l = filterSample(l, 0, s.filterType);
        r = filterSample(r, 1, s.filterType);
    }
    l = fold[0].process((float)dc[0].process(l), s.foldAmount);
    r = fold[1].process((float)dc[1].process(r), s.foldAmount);

    const float drive = smoothers[DriveValue].getNextValue() + 9.0f * smoothers[DriveMod].getNextValue();
    left = driveSample(l, drive, volume);
    right = driveSample(r, drive, volume);
}

bool FMVoice::applyFades(float& left, float& right) noexcept
{
    if (fadeInCount > 0)
    {
        const float gain = 1.0f - (float)fadeInCount / (float)fadeInLength;
        left *= gain;
        right *= gain;
        --fadeInCount;
    }
    if (fadeOutCount > 0)
    {
        const float gain = (float)fadeOutCount / (float)fadeOutLength;
        left *= gain;
        right *= gain;
        if (--fadeOutCount == 0)
            return false;
    }
    if (!std::isfinite(left))
        left = 0.0f;
    if (!std::isfinite(right))
        right = 0.0f;
    return true;
}

void FMVoice::endFadeOut() noexcept
{
    for (auto& e : env)
        e.reset();
}

void FMVoice::renderNextBlock(juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    const juce::ScopedNoDenormals noDenormals;

    mixTail(outputBuffer, startSample, numSamples);

    if (!env[Env3].isActive())
    {
        fadeOutCount = 0;
        clearCurrentNote();
        return;
    }

    const PinnedTables tables(engine, lfoPitch, lfoFilter);
    bindTables(tables);

    const BlockSetup setup = setUpBlock(numSamples);
    float* left = outputBuffer.getWritePointer(0, startSample);
    float* right = outputBuffer.getNumChannels() > 1 ? outputBuffer.getWritePointer(1, startSample) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        float l, r;
        renderSample(setup, l, r);
        if (!applyFades(l, r))
        {
            endFadeOut();
            clearCurrentNote();
            return;
        }
        left[i] += l;
        if (right != nullptr)
            right[i] += r;
    }

    if (!env[Env3].isActive())
        clearCurrentNote();
}

void FMVoice::renderStolenTail() noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    // Whatever is left of an earlier tail moves to the front.
    const int remaining = tailLength - tailPosition;
    for (auto& channel : tail)
    {
        std::memmove(channel.data(), channel.data() + tailPosition, sizeof(float) * (size_t)remaining);
        std::fill(channel.begin() + remaining, channel.end(), 0.0f);
    }
    tailPosition = 0;

    const PinnedTables tables(engine, lfoPitch, lfoFilter);
    bindTables(tables);

    const int length = std::min(fadeOutCount, (int)tail[0].size());
    const BlockSetup setup = setUpBlock(length);
    int written = 0;
    for (; written < length; ++written)
    {
        float l, r;
        renderSample(setup, l, r);
        if (!applyFades(l, r))
            break;
        tail[0][(size_t)written] += l;
        tail[1][(size_t)written] += r;
    }

    fadeOutCount = 0;
    endFadeOut();
    tailLength = std::max(remaining, written);
}

void FMVoice::mixTail(juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const int count = std::min(numSamples, tailLength - tailPosition);
    if (count <= 0)
        return;

    buffer.addFrom(0, startSample, tail[0].data() + tailPosition, count);
    if (buffer.getNumChannels() > 1)
        buffer.addFrom(1, startSample, tail[1].data() + tailPosition, count);
    tailPosition += count;
}

void FMVoice::startNote(int midiNoteNumber, float newVelocity, juce::SynthesiserSound*,
                        int currentPitchWheelPosition)
{
    // JUCE restarts a stolen voice at once (stopNote without tail-off, then
    // startNote): the old note's fade is played out under the new one.
    if (fadeOutCount > 0 && env[Env3].isActive())
        renderStolenTail();

    // A silent voice has nothing to glide from: its smoothers start at the
    // patch as it is now, not at what it last played (or at zero when new).
    if (!env[Env3].isActive())
    {
        setSmootherTargets();
        for (auto& smoother : smoothers)
            smoother.setCurrentAndTargetValue(smoother.getTargetValue());
    }

    velocity = newVelocity;
    fadeOutCount = 0;

    const EngineParams& p = engine;
    noteFrequency = 440.0 * std::exp2((midiNoteNumber + 12 * readIndex(p.octave) - 69) / 12.0);
    glideTarget = noteFrequency;

    const float glide = clamp01(readParam(p.porta) + modulation(Porta));
    const bool mono = readSwitch(p.mono);
    glideCurrent = mono && glide >= 0.001f && p.lastNoteFreq > 0.0f ? (double)p.lastNoteFreq : noteFrequency;
    engine.lastNoteFreq = (float)noteFrequency;
    glideCoef = glide > 0.001f ? std::exp(-1.0 / (glide * 2.0 * sampleRate)) : 0.0;

    pitchWheelMoved(currentPitchWheelPosition);

    if (readSwitch(p.retrig) || !mono)
    {
        for (auto& o : osc)
        {
            o.phase = 0.0;
            o.triangleState = 0.0;
        }
        if (!env[Env3].isActive())
            for (auto& e : env)
                e.reset();
    }

    // The envelopes start with the patch as it is now, not as the last render
    // (possibly of another preset, or none at all) left them.
    applyEnvelopeSettings();
    for (auto& e : env)
        e.noteOn();

    feedback = 0.0f;
    fadeInCount = fadeInLength;
}

void FMVoice::stopNote(float, bool allowTailOff)
{
    if (allowTailOff)
    {
        for (auto& e : env)
            e.noteOff();
        return;
    }

    // Without tail-off the 5 ms fade alone ends the note: releasing the
    // envelopes as well would cut it at once under a short release. A fade
    // already running keeps its gain, since restarting it would jump back up.
    if (fadeOutCount == 0 && env[Env3].isActive())
        fadeOutCount = fadeOutLength;
}

void FMVoice::pitchWheelMoved(int newPitchWheelValue)
{
    bendSemitones = (newPitchWheelValue - 8192) / 8192.0 * 2.0;
}

void FMVoice::controllerMoved(int, int) {}

} // namespace tq
