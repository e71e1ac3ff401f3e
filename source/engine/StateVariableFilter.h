#pragma once

namespace tq
{

// Trapezoidal (zero-delay-feedback) state-variable filter coefficients for one
// channel. The integrator states live with the caller, next to the record.
class StateVariableFilter
{
public:
    enum Type
    {
        LowPass = 0,
        HighPass,
        BandPass,
        Notch
    };

    struct State
    {
        double ic1 = 0.0, ic2 = 0.0;
    };

    void setSampleRate(double newSampleRate) noexcept { sampleRate = newSampleRate; }
    void setCutoffAndResonance(float fc, float res) noexcept;

    // One sample of the given type (limited to the four types).
    double processSample(double x, int type, State& state) const noexcept;

    double sampleRate = 44100.0;
    double g = 0.0, k = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
};

// Maps the smoothed cutoff (Hz) and its modulation onto the filter's cutoff in
// a perceptual space, then applies the filter LFO's wobble: v is the LFO value
// (0..1), vein its depth (0..1). Limited to 20..20000 Hz.
float modulatedCutoff(float cutoffHz, float modulation, float v, float vein) noexcept;

} // namespace tq
