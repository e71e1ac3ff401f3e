/*
 * Drives a small synthesiser offline and measures what it produces. The constructor points the
 * engine's parameters at the rig's own atomics; the event methods only queue, and render() moves
 * due events into each block's MIDI, appends the audio to left and right and advances the
 * position. That position carries over between render() calls, so event times count from the rig's
 * creation. The free functions measure such recordings over half-open sample ranges and leave it
 * to the caller to stay within the vector.
 */
#include "VoiceRig.h"

#include <cmath>
#include <utility>

namespace tq::test
{
namespace
{
using P = EngineParams;

// Every parameter the voice reads, with the parameter layout's default.
// clang-format off
const std::pair<VoiceRig::Member, float> parameterDefaults[] = {
    { &P::mod1On, 1 }, { &P::mod1Wave, 1 }, { &P::mod1Kb, 1 }, { &P::mod1Level, 0.5f }, { &P::mod1Coarse, 1 },
    { &P::mod1Fine, 0 }, { &P::mod1FixedFreq, 440 }, { &P::mod1Multi, 4 },
    { &P::env1A, 0.01f }, { &P::env1D, 0.3f }, { &P::env1S, 0.7f }, { &P::env1R, 0.3f },
    { &P::mod2On, 1 }, { &P::mod2Wave, 1 }, { &P::mod2Kb, 1 }, { &P::mod2Level, 0.5f }, { &P::mod2Coarse, 1 },
    { &P::mod2Fine, 0 }, { &P::mod2FixedFreq, 440 }, { &P::mod2Multi, 4 },
    { &P::env2A, 0.01f }, { &P::env2D, 0.3f }, { &P::env2S, 0.7f }, { &P::env2R, 0.3f },
    { &P::carWave, 0 }, { &P::carCoarse, 1 }, { &P::carFine, 0 }, { &P::carFixedFreq, 440 }, { &P::carMulti, 4 },
    { &P::carKb, 1 }, { &P::carNoise, 0 }, { &P::carSpread, 0 },
    { &P::env3A, 0.01f }, { &P::env3D, 0.3f }, { &P::env3S, 1 }, { &P::env3R, 0.3f },
    { &P::tremor, 0 }, { &P::vein, 0 }, { &P::flux, 0 }, { &P::xorOn, 0 }, { &P::sync, 0 }, { &P::fmAlgo, 0 },
    { &P::penvOn, 0 }, { &P::penvAmt, 0 }, { &P::penvA, 0.001f }, { &P::penvD, 0.15f }, { &P::penvS, 0 },
    { &P::penvR, 0.1f },
    { &P::filtOn, 1 }, { &P::filtCutoff, 20000 }, { &P::filtRes, 0 }, { &P::filtType, 0 },
    { &P::volume, 0.5f }, { &P::drive, 1 }, { &P::mono, 1 }, { &P::retrig, 1 }, { &P::porta, 0 },
    { &P::dispAmt, 0 }, { &P::carDrift, 0 }, { &P::vortex, 0.5f }, { &P::helix, 0 }, { &P::plasma, 0.5f },
    { &P::macroTime, 0.5f }, { &P::octave, 0 },
};
// clang-format on
static_assert(std::size(parameterDefaults) == 64);
} // namespace

VoiceRig::VoiceRig(double rate, int block)
    : sampleRate(rate)
    , blockSize(block)
{
    // Row i of the table owns values[i]. set() and get() dereference the engine's pointers, so
    // this wiring comes before anything else; the atomics also make the rig non-copyable, so the
    // pointers cannot end up aimed at another rig's values.
    for (size_t i = 0; i < std::size(parameterDefaults); ++i)
    {
        values[i].store(parameterDefaults[i].second);
        engine.*(parameterDefaults[i].first) = &values[i];
    }
    engine.mod1Wavetable = &wavetables[0];
    engine.mod2Wavetable = &wavetables[1];
    engine.carWavetable = &wavetables[2];

    SeedSequence seeds;
    // The synthesiser takes ownership of the voices and the sound. Only FMVoice objects are added,
    // which is what allows the static_cast further down.
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice(new FMVoice(engine, seeds));
    synth.addSound(new FMSound());
    synth.setNoteStealingEnabled(true);
    synth.setCurrentPlaybackSampleRate(sampleRate);
    for (int i = 0; i < numVoices; ++i)
        static_cast<FMVoice*>(synth.getVoice(i))->prepare(sampleRate);
}

// Changes only these seven values, so the result still depends on what else was set: carWave,
// volume and drive keep their current values.
void VoiceRig::usePlainSine()
{
    set(&P::mod1Level, 0.0f);
    set(&P::mod2Level, 0.0f);
    set(&P::filtOn, 0.0f);
    set(&P::env3A, 0.0f);
    set(&P::env3D, 0.0f);
    set(&P::env3S, 1.0f);
    set(&P::env3R, 0.0f);
}

void VoiceRig::noteOn(int atSample, int note, juce::uint8 velocity)
{
    pending.push_back({ atSample, juce::MidiMessage::noteOn(1, note, velocity) });
}

void VoiceRig::noteOff(int atSample, int note)
{
    pending.push_back({ atSample, juce::MidiMessage::noteOff(1, note) });
}

// The value is the 14-bit MIDI one, 0 to 16383 with 8192 as the centre.
void VoiceRig::pitchWheel(int atSample, int value)
{
    pending.push_back({ atSample, juce::MidiMessage::pitchWheel(1, value) });
}

// The message stays empty, as render() looks at the flag first and never sends it. The position
// only selects the block.
void VoiceRig::allNotesOffNow(int atSample)
{
    pending.push_back({ atSample, juce::MidiMessage(), true });
}

void VoiceRig::render(int numSamples)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    for (int done = 0; done < numSamples;)
    {
        // The last block may be shorter: 600 samples at a block size of 256 give 256, 256 and 88.
        // The next render() call then starts its blocks from sample 600.
        const int n = std::min(blockSize, numSamples - done);
        buffer.clear();
        if (beforeBlock)
            beforeBlock(position);

        juce::MidiBuffer midi;
        bool monoStopped = false;
        // Events may be queued in any order, so the whole queue is scanned for each block. Later
        // ones stay, and erase() hands back the next iterator.
        for (auto it = pending.begin(); it != pending.end();)
        {
            // With position 256 and n 256, an event at 511 plays at offset 255, while one at 512
            // waits for the next block.
            if (it->at >= position + n)
            {
                ++it;
                continue;
            }
            // An event queued for a time already rendered plays at the start of this block.
            const int offset = std::max(0, it->at - position);
            if (it->stopAllNow)
            {
                // A reset request acts at the block start, before any MIDI.
                synth.allNotesOff(0, false);
            }
            else
            {
                // The stop acts before the block is rendered, so sounding voices begin their
                // tail-off at the block start even if the note-on comes later in it. Once per
                // block is enough, since this block's own notes have not started yet. JUCE does
                // not count a note-on with velocity 0 here.
                if (it->message.isNoteOn() && get(&P::mono) > 0.5f && !monoStopped)
                {
                    synth.allNotesOff(0, true);
                    monoStopped = true;
                }
                midi.addEvent(it->message, offset);
            }
            it = pending.erase(it);
        }

        synth.renderNextBlock(buffer, midi, 0, n);
        left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
        right.insert(right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + n);
        position += n;
        done += n;
    }
}

int VoiceRig::activeVoices() const
{
    int count = 0;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        count += synth.getVoice(i)->isVoiceActive() ? 1 : 0;
    return count;
}

// An empty range gives 0, because the divisor is at least 1.
double rms(const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double)x[(size_t)i] * x[(size_t)i];
    return std::sqrt(sum / std::max(1, to - from));
}

double peak(const std::vector<float>& x, int from, int to)
{
    double p = 0.0;
    for (int i = from; i < to; ++i)
        p = std::max(p, (double)std::abs(x[(size_t)i]));
    return p;
}

double largestStep(const std::vector<float>& x, int from, int to)
{
    double step = 0.0;
    // Each step looks back one sample, so index 0 is skipped. For from = 100 the first step
    // measured is the one from sample 99 to sample 100.
    for (int i = std::max(from, 1); i < to; ++i)
        step = std::max(step, (double)std::abs(x[(size_t)i] - x[(size_t)i - 1]));
    return step;
}

std::vector<double> risingZeroCrossings(const std::vector<float>& x, int from, int to)
{
    std::vector<double> crossings;
    for (int i = std::max(from, 0) + 1; i < to; ++i)
    {
        const double a = x[(size_t)i - 1], b = x[(size_t)i];
        // A sample of exactly 0 ends a crossing but cannot begin one, so it is not counted twice.
        // With -0.25 at sample 9 and 0.75 at sample 10, the crossing lies at 9 + 0.25 = 9.25.
        if (a < 0.0 && b >= 0.0)
            crossings.push_back((i - 1) + a / (a - b));
    }
    return crossings;
}

double zeroCrossingFrequency(const std::vector<float>& x, int from, int to, double sampleRate)
{
    const auto crossings = risingZeroCrossings(x, from, to);
    if (crossings.size() < 2)
        return 0.0;
    // N crossings enclose N - 1 cycles: 11 crossings from 100 to 1100 at 48 kHz give 10 * 48000 /
    // 1000 = 480 Hz.
    return (double)(crossings.size() - 1) * sampleRate / (crossings.back() - crossings.front());
}

// Inverts y = volume * tanh(u), so volume must not be 0. The clamp keeps atanh finite, which
// limits the recovered value to about 7.25 either way.
std::vector<float> undoDrive(const std::vector<float>& x, float volume)
{
    std::vector<float> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = std::atanh(std::clamp(x[i] / volume, -0.999999f, 0.999999f));
    return out;
}

} // namespace tq::test
