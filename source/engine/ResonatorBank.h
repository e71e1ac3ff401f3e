#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tq
{

// A frequency band, in Hz, that one resonator stage wanders inside.
struct ResonatorBand
{
    float low, high;
};

// A random wait of (u x spread + offset) / divisor seconds, u drawn in 0..1.
struct RandomWait
{
    float spread, offset;
};

// The shared core of Liquid and Rubber: eight band-pass stages per channel whose
// centre frequencies wander randomly and glide to each new target, the right
// channel's stages detuned against the left's, an input envelope follower and
// the per-channel feedback memory. The effects own the generator and decide
// what the stages are fed and how their outputs are mixed.
struct ResonatorBank
{
    static constexpr int numStages = 8;
    using Bands = std::array<ResonatorBand, numStages>;

    // Below this mix the effects pass their input untouched and stand still.
    static constexpr float bypassMix = 0.0001f;

    float sampleRate = 44100.0f;
    std::array<float, 2> envelope{};
    float envAttack = 0.0f, envRelease = 0.0f;
    std::array<std::array<std::array<float, 2>, numStages>, 2> filterState{};
    std::array<float, numStages> frequency{};
    std::array<float, numStages> target{};
    std::array<int, numStages> retuneCount{};
    float glide = 0.0f;
    std::array<float, 2> feedbackState{};

    // Per-sample filter coefficients of each channel's stages.
    std::array<std::array<float, numStages>, 2> g{};
    std::array<std::array<float, numStages>, 2> a1{};

    // The next u of a generator: its value with the top bit cleared, times 2^-31.
    static float nextUnit(uint32_t& random) noexcept;
    int samplesFor(RandomWait wait, float divisor, float u) const noexcept;

    static float decayCoefficient(float seconds, float rate) noexcept;

    // Sets the rate and the follower's attack and release, and clears the states.
    void prepare(double newSampleRate, float attackSeconds, float releaseSeconds) noexcept;

    // Per-block: the follower's release and the glide speed of the frequencies.
    void setMotion(float releaseSeconds, float glideHz) noexcept;

    // Envelopes, feedback memory and filter states back to silence; the random
    // walks and their counters carry on.
    void clearStates() noexcept;

    // Draws a stage's starting frequency and its first retune wait.
    void seedStage(int stage, ResonatorBand band, RandomWait firstWait, float divisor,
                   uint32_t& random) noexcept;

    // Counts down the stage's wait, draws a new target inside the band scaled
    // by tone when it runs out, and glides the frequency toward the target.
    void advanceStage(int stage, ResonatorBand band, float tone, RandomWait wait, float divisor,
                      uint32_t& random) noexcept;

    // Once per sample after the stages moved. detune is the right channel's
    // relative offset, down on even stages and up on odd ones; k = 1 / resonance.
    void updateCoefficients(float detune, float k) noexcept;

    float follow(int channel, float input) noexcept;
    float bandPass(int channel, int stage, float input) noexcept;
    void fadeStage(int channel, int stage) noexcept;

    // Remembers the wet sample for the channel's feedback (gated by the input
    // envelope) and returns the dry/wet blend.
    float emit(int channel, float dry, float wet, float mix) noexcept;
};

} // namespace tq
