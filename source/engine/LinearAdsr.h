#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tq
{

// JUCE's linear ADSR with the same arithmetic, sample for sample, plus a run
// renderer: a held note spends nearly all its samples in sustain (and a free
// voice in idle), where a run is a fill instead of a stage switch per sample.
class LinearAdsr
{
public:
    using Parameters = juce::ADSR::Parameters;

    LinearAdsr() noexcept { recalculateRates(); }

    void setParameters(const Parameters& newParameters) noexcept
    {
        parameters = newParameters;
        recalculateRates();
    }
    const Parameters& getParameters() const noexcept { return parameters; }

    // Takes effect at the next setParameters, as JUCE's does.
    void setSampleRate(double newSampleRate) noexcept { sampleRate = newSampleRate; }

    bool isActive() const noexcept { return state != State::idle; }

    void reset() noexcept
    {
        envelopeVal = 0.0f;
        state = State::idle;
    }

    void noteOn() noexcept;
    void noteOff() noexcept;

    float getNextSample() noexcept;

    // The next numSamples samples, as many getNextSample calls would give.
    void render(float* out, int numSamples) noexcept;

private:
    enum class State
    {
        idle,
        attack,
        decay,
        sustain,
        release
    };

    // One sample of a ramping stage.
    void attackStep() noexcept;
    void decayStep() noexcept;
    void releaseStep() noexcept;
    // Steps the current stage until it ends or the run does; returns where.
    template <typename Step>
    int ramp(Step step, float* out, int i, int numSamples) noexcept;

    void recalculateRates() noexcept;
    void goToNextState() noexcept;

    State state = State::idle;
    Parameters parameters;
    double sampleRate = 44100.0;
    float envelopeVal = 0.0f, attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f;
};

} // namespace tq
