#pragma once

#include "engine/EffectIdleGate.h"

#include <vector>

namespace tq
{

// Stereo delay of the master chain: free or tempo-synced time, a longer right
// channel ("spread"), damping inside the feedback path and ping-pong feedback.
// The lines hold two seconds and are sized once in prepare.
class DelayEffect
{
public:
    // Raw parameter values in the processor's cached order (DLY_TIME .. DLY_SPREAD;
    // DLY_ON is the processor's switch).
    struct Controls
    {
        float time = 0.3f; // seconds
        float sync = 0.0f; // choice index, 0 = "Free"
        float feedback = 0.3f;
        float damp = 0.3f;
        float mix = 0.5f;
        float ping = 0.0f; // switch
        float spread = 0.0f;
    };

    // What one block runs with.
    struct Settings
    {
        double timeSeconds = 0.1; // 0.01..2
        float feedback = 0.3f;    // 0..0.9
        float mix = 0.0f;
        float damping = 0.3f;
        float spread = 0.0f;
        bool pingPong = false;
    };

    static constexpr double maxSeconds = 2.0;

    // modulation: the 64 modulation sums (element d-1 for destination d);
    // tempo: the host's tempo in beats per minute, or the default when it has none.
    static Settings settingsFrom(const Controls& controls, const float* modulation, float tempo);

    void prepare(double newSampleRate);
    void reset();
    void setSettings(const Settings& settings);

    // Runs in place on two channels.
    void process(float* left, float* right, int numSamples);

    double getDelayLeft() const { return delayLeft; }
    double getDelayRight() const { return delayRight; }
    float getFeedback() const { return feedback; }
    int getLength() const { return length; }
    EffectIdleGate& idleGate() { return idle; }

private:
    float tapAt(const std::vector<float>& buffer, double delay) const;

    double sampleRate = 44100.0;
    int length = 88200;
    std::vector<float> bufferLeft, bufferRight;
    int writeIndex = 0;
    double delayLeft = 4410.0, delayRight = 4410.0;
    float feedback = 0.3f;
    float mix = 0.0f;
    float damping = 0.3f;
    bool pingPong = false;
    float dampLeft = 0.0f, dampRight = 0.0f;
    // Rests once the whole line has been written quietly: a longer time set
    // meanwhile reads nothing louder than what it has just written.
    EffectIdleGate idle;
};

} // namespace tq
