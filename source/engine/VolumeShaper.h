#pragma once

#include "engine/BlockTempo.h"
#include "engine/RelaxedAtomic.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tq
{

// A 32-step gain sequencer on the whole output, after the master effects. It
// cycles through the steps at a free or tempo-synced rate; the depth scales how
// far the gain may fall below 1, and every change is smoothed over 3 ms so that
// steps do not click. The caller only runs it while it is switched on: while off
// it holds its phase and gain, and picks up from there when switched on again.
class VolumeShaper
{
public:
    static constexpr int numSteps = 32;
    // Step gains 0..1, written by other threads and read here whole.
    using Steps = std::array<RelaxedAtomic<float>, numSteps>;

    // The shape of a state that carries no steps, and of a generated patch
    // without a gate: a fade in over the first steps and out over the last.
    static constexpr std::array<float, numSteps> defaultSteps{
        0.0f, 0.1f, 0.25f, 0.4f, 0.55f, 0.7f, 0.8f, 0.88f, 0.94f, 0.97f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
        1.0f, 1.0f, 1.0f,  1.0f, 1.0f,  1.0f, 1.0f, 1.0f,  1.0f,  1.0f,  1.0f, 1.0f, 1.0f, 1.0f, 0.8f, 0.4f
    };

    // Raw parameter values (SHAPER_RATE, SHAPER_SYNC, SHAPER_DEPTH).
    struct Controls
    {
        float rate = 4.0f; // Hz
        float sync = 0.0f; // choice index, 0 = "Free"
        float depth = 0.0f;
    };

    static constexpr float minRate = 0.1f;       // Hz, however far modulation pulls it down
    static constexpr float rateModScale = 20.0f; // Hz per unit of the ShpRate sum
    static constexpr double rampSeconds = 0.003;
    static constexpr float silenceBelow = 0.001f; // a gain under this is made exactly 0

    void prepare(double newSampleRate);

    // Restarts the cycle on step 0, keeping the gain where it is.
    void resetPhase() noexcept { phase = 0.0; }

    // The block's rate and depth. modulation: the 64 sums (element d-1 for
    // destination d); the tempo is only asked for when the rate is synced.
    void setBlockSettings(const Controls& controls, const float* modulation, BlockTempo& tempo);

    // Scales every channel in place. At sample retriggerPosition (-1: none) the
    // cycle restarts on step 0, to the sample.
    void process(float* const* channels, int numChannels, int numSamples, const Steps& steps,
                 int retriggerPosition) noexcept;

    double getPhase() const noexcept { return phase; }
    float getRate() const noexcept { return rate; }
    float getDepth() const noexcept { return depth; }
    float getGain() const noexcept { return gain.getCurrentValue(); }

private:
    double sampleRate = 44100.0;
    double phase = 0.0; // position in the 32-step cycle, [0, 1)
    float rate = 4.0f;  // Hz, after modulation
    float depth = 0.0f; // 0..1, after modulation
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain;
};

} // namespace tq
