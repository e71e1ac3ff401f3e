#pragma once

#include "engine/EffectIdleGate.h"
#include "engine/ResonatorBank.h"

#include <cstdint>

namespace tq
{

// The input driven through a saturator into eight wandering band-pass
// resonators that always sound together; warp speeds the wandering up and
// drives harder.
class RubberEffect
{
public:
    // Raw parameter values in the processor's cached order (RUB_TONE .. RUB_FEED;
    // RUB_ON is the processor's switch).
    struct Controls
    {
        float tone = 0.5f;
        float stretch = 0.3f;
        float warp = 0.0f;
        float mix = 0.6f;
        float feedback = 0.0f;
    };

    struct Settings
    {
        float warp = 0.0f;      // 0..1
        float tone = 1.0f;      // band scale 0.3..2.5
        float resonance = 4.0f; // Q of every stage
        float feedback = 0.0f;
        float drive = 1.0f;
        float rate = 0.3f; // warp x 3 + 0.3
        float mix = 0.0f;
    };

    static constexpr uint32_t seed = 12345;
    static const ResonatorBank::Bands bands;

    // modulation: the 64 modulation sums (element d-1 for destination d).
    static Settings settingsFrom(const Controls& controls, const float* modulation);

    // Re-seeds the generator: every preparation restarts the same sequence.
    void prepare(double newSampleRate);
    void clearStates() noexcept
    {
        resonators.clearStates();
        idle.wake();
    }
    void setSettings(const Settings& newSettings);

    // Runs in place on two channels; a mix below 0.0001 leaves everything untouched.
    void process(float* left, float* right, int numSamples);

    const ResonatorBank& getResonators() const { return resonators; }
    EffectIdleGate& idleGate() { return idle; }

private:
    ResonatorBank resonators;
    Settings settings;
    uint32_t random = seed;
    // While it rests the stages' random motion goes on and only the filtering
    // stops, so the effect resumes with the tuning it would have had.
    EffectIdleGate idle;
};

} // namespace tq
