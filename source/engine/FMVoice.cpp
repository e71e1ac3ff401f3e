/*
 * Holds a voice's life outside the sample loops: preparing it, reading the patch for each block,
 * and starting, stopping and stealing notes. A voice has two lanes of note state. The current note
 * plays in lane, and a note cut off by stealing moves to stolenLane to finish its fade; if a
 * further steal comes before that fade ends, the rest of it is rendered ahead into the tail
 * buffers, which mixTail adds to the output. The parameters and modulation sums come from the
 * shared EngineParams, where startNote also leaves its frequency for the next glide. prepare has
 * to run before notes play, since it sets the fade lengths and the tail size.
 */
#include "engine/FMVoice.h"

#include "engine/FMSound.h"
#include "engine/FMVoiceRun.h"
#include "engine/HarmonicWavetable.h"
#include "engine/ParamRead.h"
#include "engine/SafeLimit.h"
#include "engine/SimdKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tq
{
namespace
{
constexpr double pitchLfoRate = 3.5;
constexpr double filterLfoRate = 2.0;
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
} // namespace

FMVoice::FMVoice(EngineParams& engineParams, SeedSequence& seeds)
    : engine(engineParams)
    , lane(seeds)
    // A copy: the stolen lane is overwritten before it first plays, and its
    // oscillators must not draw random seeds of their own, which would move
    // the seeds of every voice made after this one.
    , stolenLane(lane)
{
    lfoPitch.rate = pitchLfoRate;
    lfoFilter.rate = filterLfoRate;
    for (auto& run : runs)
        run = std::make_unique<Run>();
    resetSmoothers(lane);
    resetSmoothers(stolenLane);
    for (auto& channel : tail)
        channel.assign((size_t)fadeOutLength, 0.0f);
}

FMVoice::~FMVoice() = default;

bool FMVoice::canPlaySound(juce::SynthesiserSound* sound)
{
    return dynamic_cast<FMSound*>(sound) != nullptr;
}

// Destinations count from 1 and the array from 0, hence the shift; a destination of 0 would index
// outside it.
float FMVoice::modulation(LFODest destination) const noexcept
{
    return engine.modulation[(size_t)destination - 1].load();
}

// Key-tracked operators get a frequency ratio, the others a frequency in Hz, so the result means
// nothing without the keyTracked flag that setUpBlock stores beside it. A fixed 440 with
// multiplier index 4 gives 440 Hz, and an index outside the table takes its nearest end.
double FMVoice::operatorRatio(float vortex, float helix, int coarse, float cents, bool keyTracked,
                              float fixedFrequency, int multiplierIndex) noexcept
{
    if (!keyTracked)
        return (double)fixedFrequency * fixedMultipliers[std::clamp(multiplierIndex, 0, 5)];

    // Coarse 0 stands for half the note's frequency. Vortex is an exponent that leaves the ratio
    // alone at 0.5: coarse 3 then gives 3, while vortex 0 flattens it to 1 and vortex 1 raises it
    // to 9. Helix stretches the result by up to 1.3, and 1200 cents double it.
    const double c = coarse > 0 ? (double)std::min(coarse, 48) : 0.5;
    return std::pow(c, 2.0 * vortex) * (1.0 + 0.3 * helix) * std::exp2(cents / 1200.0);
}

void FMVoice::resetSmoothers(Lane& note) noexcept
{
    for (int i = 0; i < NumSmoothers; ++i)
    {
        // The ramp time follows from the position in the smoother enum: entries before DriveValue
        // take 20 ms, DriveValue 10 ms and those after it 5 ms. Moving an enum entry across
        // DriveValue therefore changes how fast it reacts.
        const double seconds = i < DriveValue ? 0.02 : (i == DriveValue ? 0.01 : 0.005);
        note.smoothers[(size_t)i].reset((int)std::floor(seconds * sampleRate));
    }
}

void FMVoice::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    simd::kernels(); // the CPU's choice is made here, never first on the audio thread

    lfoPitch.rate = pitchLfoRate;
    lfoFilter.rate = filterLfoRate;
    lfoPitch.phase.store(0.0);
    lfoFilter.phase.store(0.0);
    lfoPitch.sampleRate = lfoFilter.sampleRate = sampleRate;
    // At 44100 Hz the fades are 220 samples out and 132 in. The lower limit of 1 keeps a very low
    // rate from making a fade or the tail buffers empty.
    fadeOutLength = std::max(1, (int)(0.005 * sampleRate));
    fadeInLength = std::max(1, (int)(0.003 * sampleRate));

    const double pole = dcBlockerPole(sampleRate);
    // Both lanes are set up alike, because either may be the next to render.
    for (Lane* each : { &lane, &stolenLane })
    {
        each->pitchLfoPhase = each->filterLfoPhase = 0.0;
        for (auto& o : each->osc)
        {
            o.phase = 0.0;
            o.wrapped = false;
            o.triangleState = 0.0;
            o.sampleRate = sampleRate;
        }
        for (auto& e : each->env)
            e.setSampleRate(sampleRate);

        for (size_t ch = 0; ch < 2; ++ch)
        {
            each->filter[ch].setSampleRate(sampleRate);
            each->filterState[ch] = {};
            each->dc[ch].clear();
            each->dc[ch].pole = pole;
            each->fold[ch].clear();
            each->fold[ch].pole = (float)pole;
        }

        resetSmoothers(*each);
        each->cachedCutoff = each->cachedResonance = -1.0f;
        each->fadeOutCount = each->fadeInCount = 0;
    }

    // Sized here to one whole fade, the longest piece renderStolenTail writes, so that stealing
    // needs no allocation on the audio thread.
    for (auto& channel : tail)
        channel.assign((size_t)fadeOutLength, 0.0f);
    tailPosition = tailLength = 0;
}

void FMVoice::applyEnvelopeSettings(Lane& note) noexcept
{
    // The time macro stretches attack, decay and release but not sustain, which is a level.
    const float t = timeScale.get(macroScale, readParam(engine.macroTime) + modulation(MacTime));

    struct Source
    {
        const std::atomic<float>*a, *d, *s, *r;
        LFODest ma, md, ms, mr;
    };
    // In the order of the lane's env array, which the loop below walks by the same index; a
    // swapped row would drive the wrong envelope.
    const Source sources[] = {
        { engine.env1A, engine.env1D, engine.env1S, engine.env1R, E1A, E1D, E1S, E1R },
        { engine.env2A, engine.env2D, engine.env2S, engine.env2R, E2A, E2D, E2S, E2R },
        { engine.env3A, engine.env3D, engine.env3S, engine.env3R, E3A, E3D, E3S, E3R },
        { engine.penvA, engine.penvD, engine.penvS, engine.penvR, PEA, PED, PES, PER },
    };

    for (size_t i = 0; i < note.env.size(); ++i)
    {
        const auto& src = sources[i];
        // Modulation is added before the macro scales the sum: an attack of 0.1 with modulation
        // 0.2 and a scale of 2 gives (0.1 + 1.0) * 2 = 2.2 seconds. Negative sums end at 0.
        const float attack = std::max((readParam(src.a) + 5.0f * modulation(src.ma)) * t, 0.0f);
        const float decay = std::max((readParam(src.d) + 5.0f * modulation(src.md)) * t, 0.0f);
        const float sustain = clamp01(readParam(src.s) + modulation(src.ms));
        const float release = std::max((readParam(src.r) + 8.0f * modulation(src.mr)) * t, 0.0f);
        Envelope::setParametersIfChanged(note.env[i], note.envelopeCache[i], attack, decay, sustain, release);
    }
}

// Sets only where the smoothers are heading; startNote snaps them there for a silent voice.
// Parameters and their modulation are smoothed apart.
void FMVoice::setSmootherTargets(Lane& note) noexcept
{
    const EngineParams& p = engine;

    const LFODest modDestinations[] = { Pitch,          Cutoff,         Res,
                                        Mod1Lvl,        Mod2Lvl,        LFODest::Volume,
                                        LFODest::Drive, LFODest::Noise, LFODest::Spread,
                                        LFODest::Fold };
    // Paired by position with the destinations above, so both lists have to change together.
    const Smoother modSmoothers[] = { PitchMod,  CutoffMod, ResonanceMod, Level1Mod, Level2Mod,
                                      VolumeMod, DriveMod,  NoiseMod,     SpreadMod, FoldMod };
    for (size_t i = 0; i < std::size(modDestinations); ++i)
        note.smoothers[(size_t)modSmoothers[i]].setTargetValue(modulation(modDestinations[i]));

    const float plasma =
        plasmaScale.get(macroScale, readParam(p.plasma, EngineParams::plasmaFallback) + modulation(Plasma));
    const bool mod1On = readSwitch(p.mod1On, EngineParams::mod1OnFallback);
    const bool mod2On = readSwitch(p.mod2On, EngineParams::mod2OnFallback);

    note.smoothers[VolumeValue].setTargetValue(readParam(p.volume));
    note.smoothers[CutoffValue].setTargetValue(readParam(p.filtCutoff));
    note.smoothers[ResonanceValue].setTargetValue(readParam(p.filtRes));
    // A modulator that is switched off gets the target 0 instead of being skipped, so its level
    // ramps down without a click. Plasma scales the level itself: 0.5 becomes 2.0 with the control
    // at its top, where the scale is 4.
    note.smoothers[Level1Target].setTargetValue((mod1On ? readParam(p.mod1Level) : 0.0f) * plasma);
    note.smoothers[Level2Target].setTargetValue((mod2On ? readParam(p.mod2Level) : 0.0f) * plasma);
    note.smoothers[NoiseValue].setTargetValue(readParam(p.carNoise));
    note.smoothers[SpreadValue].setTargetValue(readParam(p.carSpread));
    note.smoothers[DriveValue].setTargetValue(readParam(p.drive));
}

// Collects what stays constant for one block, and also moves the note on: it sets smoother
// targets, advances the fold smoother by numSamples and updates the oscillators and envelopes.
// Calling it twice for one block would therefore run the fold modulation ahead.
FMVoice::BlockSetup FMVoice::setUpBlock(Lane& note, int numSamples) noexcept
{
    BlockSetup s;
    const EngineParams& p = engine;

    const float vortex = clamp01(readParam(p.vortex, EngineParams::vortexFallback) + modulation(Vortex));
    const float helix = clamp01(readParam(p.helix) + modulation(Helix));

    s.mod1.keyTracked = readSwitch(p.mod1Kb);
    s.mod1.ratio =
        ratios[0].get(operatorRatio, vortex, helix, coarseOf(readParam(p.mod1Coarse), modulation(M1Coar)),
                      readParam(p.mod1Fine) + 100.0f * modulation(M1Fine), s.mod1.keyTracked,
                      readParam(p.mod1FixedFreq), readIndex(p.mod1Multi));
    s.mod2.keyTracked = readSwitch(p.mod2Kb);
    s.mod2.ratio =
        ratios[1].get(operatorRatio, vortex, helix, coarseOf(readParam(p.mod2Coarse), modulation(M2Coar)),
                      readParam(p.mod2Fine) + 100.0f * modulation(M2Fine), s.mod2.keyTracked,
                      readParam(p.mod2FixedFreq), readIndex(p.mod2Multi));
    s.carrier.keyTracked = readSwitch(p.carKb, EngineParams::carKbFallback);
    // The mod wheel reaches the carrier alone, as up to 100 cents, one semitone at full travel. In
    // fixed-frequency mode operatorRatio ignores the cents and so the wheel.
    s.carrier.ratio = ratios[2].get(
        operatorRatio, vortex, helix,
        coarseOf(readParam(p.carCoarse, (float)EngineParams::carCoarseFallback), modulation(CCoar)),
        readParam(p.carFine) + 100.0f * modulation(CarFine) + 100.0f * p.modWheel, s.carrier.keyTracked,
        readParam(p.carFixedFreq, EngineParams::carFixedFreqFallback),
        readIndex(p.carMulti, EngineParams::carMultiFallback));

    s.tremor = clamp01(readParam(p.tremor) + modulation(Tremor));
    s.vein = clamp01(readParam(p.vein) + modulation(Vein));
    s.flux = clamp01(readParam(p.flux) + modulation(Flux));

    setSmootherTargets(note);
    // Has to follow setSmootherTargets, which gives the fold smoother this block's target. One
    // value then serves the whole block.
    s.foldAmount = clamp01(readParam(p.dispAmt) + note.smoothers[FoldMod].skip(numSamples));

    s.xorOn = readSwitch(p.xorOn);
    note.xorMask = s.xorOn ? xorPattern : 0;
    s.sync = readSwitch(p.sync);
    s.algorithm = readIndex(p.fmAlgo);
    s.pitchEnvAmount = readSwitch(p.penvOn)
                           ? std::clamp(readParam(p.penvAmt) + 96.0f * modulation(PEnvAmt), -96.0f, 96.0f)
                           : 0.0f;
    s.filterOn = readSwitch(p.filtOn);
    s.filterType = std::clamp(readIndex(p.filtType), 0, 3);
    s.drift = clamp01(readParam(p.carDrift) + modulation(Drift));
    s.amp = note.velocity * p.expression;

    note.osc[0].waveType = readIndex(p.mod1Wave);
    note.osc[1].waveType = readIndex(p.mod2Wave);
    // Oscillators 2 and 3 are both carriers and share the wave and the drift amount.
    note.osc[2].waveType = note.osc[3].waveType = readIndex(p.carWave);
    note.osc[2].driftAmount = note.osc[3].driftAmount = s.drift;
    // In cycles per sample, from a rate in Hz.
    s.pitchLfoStep = lfoPitch.rate / sampleRate;
    s.filterLfoStep = lfoFilter.rate / sampleRate;

    applyEnvelopeSettings(note);
    return s;
}

// Resetting the envelopes is what marks the lane as silent: startNote tests Env3 to choose between
// a fresh start and carrying on.
void FMVoice::endFadeOut(Lane& note) noexcept
{
    for (auto& e : note.env)
        e.reset();
}

// A voice rendered alone goes through the group path as a group of one, so there is a single
// rendering path to maintain.
void FMVoice::renderNextBlock(juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    FMVoice* self = this;
    renderTogether(&self, 1, outputBuffer, startSample, numSamples);
}

// Frees the stolen lane for another note by rendering the rest of its fade at once into the tail
// buffers. startNote calls it when a steal comes while the previous stolen note is still fading.
void FMVoice::renderStolenTail() noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    // Whatever is left of an earlier tail moves to the front.
    const int remaining = tailLength - tailPosition;
    for (auto& channel : tail)
    {
        // The old and new places can overlap, which memmove allows and memcpy does not.
        std::memmove(channel.data(), channel.data() + tailPosition, sizeof(float) * (size_t)remaining);
        std::fill(channel.begin() + remaining, channel.end(), 0.0f);
    }
    tailPosition = 0;

    // The count left on the fade is all that remains to be heard; the buffer size limits it as
    // well.
    const int length = std::min(stolenLane.fadeOutCount, (int)tail[0].size());
    const int written = renderVoice(stolenLane, *runs[1], tail[0].data(), tail[1].data(), length);

    stolenLane.fadeOutCount = 0;
    endFadeOut(stolenLane);
    // The older tail and the new one both start at position 0, so the longer sets the end: 100
    // samples left over and 150 written give 150.
    tailLength = std::max(remaining, written);
}

// Plays the pre-rendered tail out over as many calls as it takes. A tail of 220 samples in blocks
// of 128 gives 128, then 92, then nothing.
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
    // startNote): the old note moves to the stolen lane and fades out there,
    // beside the new one, over the next render calls. The new note goes on
    // from the same filter, DC and fold memories: they are the voice's.
    if (lane.isFadingOut())
    {
        if (stolenLane.isFadingOut())
            renderStolenTail();
        // The copy takes the fade count and envelope levels along, so the old note carries on
        // fading from the gain it had reached.
        stolenLane = lane;
        lane.fadeOutCount = 0;
        // With its envelopes reset the lane counts as silent, so the new note takes the fresh
        // start below instead of inheriting the old note's levels.
        endFadeOut(lane);
    }

    // A silent voice has nothing to glide from: its smoothers start at the
    // patch as it is now, not at what it last played (or at zero when new).
    if (!lane.env[Env3].isActive())
    {
        setSmootherTargets(lane);
        for (auto& smoother : lane.smoothers)
            smoother.setCurrentAndTargetValue(smoother.getTargetValue());
    }

    lane.velocity = newVelocity;
    lane.fadeOutCount = 0;

    const EngineParams& p = engine;
    // Note 69 is 440 Hz and each octave step adds 12 notes: note 60 with octave 1 counts as 72,
    // about 523.25 Hz.
    lane.noteFrequency = 440.0 * std::exp2((midiNoteNumber + 12 * readIndex(p.octave) - 69) / 12.0);
    lane.glideTarget = lane.noteFrequency;

    const float glide = clamp01(readParam(p.porta) + modulation(Porta));
    const bool mono = readSwitch(p.mono);
    // The last frequency belongs to the engine, so a glide can start from a note that another
    // voice played. It is 0 before the first note, which then starts at its own pitch.
    lane.glideCurrent =
        mono && glide >= 0.001f && p.lastNoteFreq > 0.0f ? (double)p.lastNoteFreq : lane.noteFrequency;
    // Only after glideCurrent has read the previous value, or every glide would start at its own
    // target. Polyphonic notes store theirs too, so a switch to mono has something to glide from.
    engine.lastNoteFreq = (float)lane.noteFrequency;
    // A one-pole coefficient with a time constant of twice the glide setting in seconds: 0.5 gives
    // exp(-1 / sampleRate), one second.
    lane.glideCoef = glide > 0.001f ? std::exp(-1.0 / (glide * 2.0 * sampleRate)) : 0.0;

    pitchWheelMoved(currentPitchWheelPosition);

    // Polyphonic notes always restart their phases; mono notes do so only with retrigger on, and
    // otherwise run on through a legato change.
    if (readSwitch(p.retrig) || !mono)
    {
        for (auto& o : lane.osc)
        {
            o.phase = 0.0;
            o.triangleState = 0.0;
        }
        // Env3 may have ended while others are still releasing; the reset clears what they have
        // left. A note that still sounds keeps its levels, because dropping them to 0 would click.
        if (!lane.env[Env3].isActive())
            for (auto& e : lane.env)
                e.reset();
    }

    // The envelopes start with the patch as it is now, not as the last render
    // (possibly of another preset, or none at all) left them.
    applyEnvelopeSettings(lane);
    for (auto& e : lane.env)
        e.noteOn();

    lane.feedback = 0.0f;
    // A short fade-in covers the jump that restarted phases and cleared feedback can make.
    lane.fadeInCount = fadeInLength;
}

void FMVoice::stopNote(float, bool allowTailOff)
{
    if (allowTailOff)
    {
        // The pitch envelope is released together with the other three.
        for (auto& e : lane.env)
            e.noteOff();
        return;
    }

    // Without tail-off the 5 ms fade alone ends the note: releasing the
    // envelopes as well would cut it at once under a short release. A fade
    // already running keeps its gain, since restarting it would jump back up.
    if (lane.fadeOutCount == 0 && lane.env[Env3].isActive())
        lane.fadeOutCount = fadeOutLength;
}

void FMVoice::pitchWheelMoved(int newPitchWheelValue)
{
    // Two semitones either way of the centre 8192: 0 gives -2, and the top value 16383 just under
    // +2.
    lane.bendSemitones = (newPitchWheelValue - 8192) / 8192.0 * 2.0;
}

// Empty because the mod wheel and expression reach the voice through EngineParams, where
// setUpBlock reads them for each block.
void FMVoice::controllerMoved(int, int) {}

} // namespace tq
