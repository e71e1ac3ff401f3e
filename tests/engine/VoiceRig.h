#pragma once

#include "engine/EngineParams.h"
#include "engine/FMSound.h"
#include "engine/FMVoice.h"
#include "engine/HarmonicWavetable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <deque>
#include <vector>

namespace tq::test
{

// Eight FM voices under a juce::Synthesiser with one FMSound and note stealing
// on, reading an EngineParams whose pointers point at this rig's own values
// (the parameter layout's defaults). Blocks are rendered the way the audio
// callback renders them: cleared, mono note-ons first stop the sounding
// voices with tail-off, then the synthesiser adds its voices.
class VoiceRig
{
public:
    using Member = std::atomic<float>* EngineParams::*;

    static constexpr int numVoices = 8;

    explicit VoiceRig(double sampleRate = 48000.0, int blockSize = 256);

    void set(Member member, float value) { (engine.*member)->store(value); }
    float get(Member member) const { return (engine.*member)->load(); }
    void setModulation(LFODest destination, float sum)
    {
        engine.modulation[(size_t)destination - 1].store(sum);
    }

    // The patch most tests start from: a plain sine carrier (both modulators
    // at level 0), no filter, instant attack and release.
    void usePlainSine();

    // Events at absolute sample positions, played by the next renders.
    void noteOn(int atSample, int note, juce::uint8 velocity = 127);
    void noteOff(int atSample, int note);
    void pitchWheel(int atSample, int value);
    // Stops every voice without tail-off, as a reset request does.
    void allNotesOffNow(int atSample);

    // Called before each block, e.g. to vary modulation per block.
    std::function<void(int blockStart)> beforeBlock;

    // Renders the next numSamples samples and appends them to left/right.
    void render(int numSamples);

    int activeVoices() const;

    double sampleRate;
    int blockSize;
    EngineParams engine;
    std::array<HarmonicWavetable, 3> wavetables;
    juce::Synthesiser synth;
    std::vector<float> left, right;

private:
    struct Event
    {
        int at;
        juce::MidiMessage message;
        bool stopAllNow = false;
    };

    std::array<std::atomic<float>, 64> values;
    std::deque<Event> pending;
    int position = 0;
};

// Signal measures shared by the voice tests.
double rms(const std::vector<float>& x, int from, int to);
double peak(const std::vector<float>& x, int from, int to);
// Largest sample-to-sample step in [from, to).
double largestStep(const std::vector<float>& x, int from, int to);
// Positions of the rising zero crossings in [from, to), interpolated between samples.
std::vector<double> risingZeroCrossings(const std::vector<float>& x, int from, int to);
// Mean frequency from the rising zero crossings in [from, to), interpolated
// between samples.
double zeroCrossingFrequency(const std::vector<float>& x, int from, int to, double sampleRate);
// The drive stage's input, recovered from an output written at the given volume.
std::vector<float> undoDrive(const std::vector<float>& x, float volume);

} // namespace tq::test
