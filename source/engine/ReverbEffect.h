#pragma once

#include "engine/DelayLine.h"
#include "engine/EffectIdleGate.h"

#include <array>

namespace tq
{

// Stereo plate reverb of the figure-eight tank kind: pre-delay, four input
// diffusers per channel, two cross-coupled tank halves (a sine-modulated
// allpass, a delay, damping, an allpass and a delay each) and twelve output
// taps. Lengths are designed at 29761 Hz and scaled to the sample rate.
class ReverbEffect
{
public:
    // Raw parameter values in the processor's cached order (REV_SIZE .. REV_PDLY;
    // REV_ON is the processor's switch).
    struct Controls
    {
        float size = 0.3f;
        float damp = 0.5f;
        float mix = 0.5f;
        float width = 1.0f;
        float preDelayMs = 0.0f;
    };

    struct Settings
    {
        float decay = 0.5f;   // 0.3..0.85
        float damping = 0.3f; // one-pole coefficient of the tank, 0.05 (dark) ..0.75 (bright)
        float mix = 0.0f;
        float width = 1.0f;
        float preDelayMs = 0.0f; // 0..200
    };

    static constexpr double designRate = 29761.0;

    // Output taps at the design rate: six for the left output, six for the right.
    static constexpr std::array<int, 12> designTaps{ 266, 2974, 1913, 1996, 1990, 187,
                                                     353, 3627, 1228, 2058, 2641, 163 };
    static constexpr double maxPreDelaySeconds = 0.2;

    // modulation: the 64 modulation sums (element d-1 for destination d).
    static Settings settingsFrom(const Controls& controls, const float* modulation);

    void prepare(double newSampleRate);
    void reset();
    void setSettings(const Settings& settings);

    // Runs in place on two channels.
    void process(float* left, float* right, int numSamples);

    int getPreDelay() const { return preDelay; }
    float getDecay() const { return decay; }
    float getDamping() const { return damping; }
    EffectIdleGate& idleGate() { return idle; }

private:
    enum Line
    {
        diffuserL1,
        diffuserL2,
        diffuserL3,
        diffuserL4,
        diffuserR1,
        diffuserR2,
        diffuserR3,
        diffuserR4,
        modAllpassL,
        allpassL,
        modAllpassR,
        allpassR,
        delayL1,
        delayL2,
        delayR1,
        delayR2,
        numLines
    };

    float diffuse(float input, int firstDiffuser);
    void updateModulationOffset();
    float runTankHalf(float input, int modulationOffset, Line modAllpass, Line delay1, float& dampState,
                      Line allpass, Line delay2);

    double sampleRate = 44100.0;
    std::array<DelayLine, numLines> lines;
    float leftTankOut = 0.0f, rightTankOut = 0.0f;
    float dampLeft = 0.0f, dampRight = 0.0f;
    double lfoPhase = 0.0;
    double lfoIncrement = 1.0 / 44100.0;
    // The modulation moves the tank reads in whole samples: the current offset
    // and how many more samples it certainly holds (-1: work it out anew).
    int tankOffset = 0;
    int offsetHolds = -1;
    float decay = 0.5f;
    float damping = 0.3f;
    float diffusion1 = 0.75f, diffusion2 = 0.625f;
    float mix = 0.0f;
    float width = 1.0f;
    int preDelay = 0;
    DelayLine preDelayLeft, preDelayRight;
    std::array<int, 12> taps = designTaps;
    // Rests once every line has been written quietly; the tank's modulation
    // keeps its phase meanwhile, so the reverb resumes where it would be.
    EffectIdleGate idle;
};

} // namespace tq
