#pragma once

#include "engine/EffectIdleGate.h"
#include "engine/ResonatorBank.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tq
{

// Eight wandering band-pass resonators gated randomly on and off, excited by
// the input plus noise that follows the input's envelope, and mixed back.
class LiquidEffect
{
public:
    // Raw parameter values in the processor's cached order (LIQ_RATE .. LIQ_MIX;
    // LIQ_ON is the processor's switch).
    struct Controls
    {
        float rate = 0.5f;
        float depth = 0.5f;
        float tone = 0.5f;
        float feedback = 0.2f;
        float mix = 0.6f;
    };

    struct Settings
    {
        float rate = 0.0f;      // 0..1
        float depth = 0.0f;     // 0..1
        float tone = 1.0f;      // band scale 0.3..2.5
        float resonance = 8.0f; // Q of every stage
        float feedback = 0.0f;
        float noise = 0.0f;
        float mix = 0.0f;
    };

    static constexpr uint32_t seed = 77777;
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
    float getStageGain(int stage) const { return gain[static_cast<size_t>(stage)]; }

private:
    // The retunes, gates and their waits that run out in the current sample.
    void drawWhatIsDue(float waitDivisor, float openChance) noexcept;
    // A skipped block: the stages move on as if it had been played.
    void rest(int numSamples, float waitDivisor, float openChance) noexcept;

    ResonatorBank resonators;
    std::array<float, ResonatorBank::numStages> gain{};
    std::array<float, ResonatorBank::numStages> gate{};
    std::array<int, ResonatorBank::numStages> gateCount{};
    // The noise draws of each sample of the current chunk.
    std::array<std::array<float, 2>, ResonatorBank::chunkSize> white{};
    float gainAttack = 0.0f, gainRelease = 0.0f;
    Settings settings;
    uint32_t random = seed;
    // While it rests the stages' random motion goes on and only the filtering
    // stops, so the effect resumes with the tuning it would have had.
    EffectIdleGate idle;
};

} // namespace tq
