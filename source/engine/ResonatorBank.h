#pragma once

#include "engine/FastTanh.h"
#include "engine/XorShift.h"

#include <algorithm>
#include <array>
#include <cmath>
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
//
// The effects run in chunks: the stage motion, which never depends on the
// audio, runs ahead over a chunk and records each sample's frequencies; the
// filter coefficients of the whole chunk are then computed in one pass, where
// they vectorise; then the audio follows sample by sample.
struct ResonatorBank
{
    static constexpr int numStages = 8;
    static constexpr int chunkSize = 32;
    using Bands = std::array<ResonatorBand, numStages>;
    using StageValues = std::array<float, numStages>;

    // Below this mix the effects pass their input untouched and stand still.
    static constexpr float bypassMix = 0.0001f;

    // A stage whose gain is below this rings out slowly (its states fade by
    // 0.999 per sample) and adds nothing until its gain rises again.
    static constexpr float closedGain = 0.001f;

    // A value per stage for each sample of a chunk, at [sample x numStages + stage].
    using ChunkValues = std::array<float, chunkSize * numStages>;

    // How gated stages run in each sample of the chunk: their new states are
    // pass x the filtered ones + fade x the old ones, and they add weight x
    // their band output.
    struct StageMix
    {
        ChunkValues pass, fade, weight;
    };

    float sampleRate = 44100.0f;
    std::array<float, 2> envelope{};
    float envAttack = 0.0f, envRelease = 0.0f;
    // Per channel, the two integrator states, each across the stages, so that
    // one sample of all stages runs as a few vector operations.
    std::array<std::array<StageValues, 2>, 2> filterState{};
    StageValues frequency{};
    StageValues target{};
    std::array<int, numStages> retuneCount{};
    float glide = 0.0f;
    std::array<float, 2> feedbackState{};

    // The current chunk: each sample's frequencies, the filter coefficients of
    // each channel from them and, for gated stages, how each stage runs.
    ChunkValues frequencyTrack{};
    std::array<ChunkValues, 2> g{}, a1{};
    StageMix stageMix{};

    // The next u of a generator: its value with the top bit cleared, times 2^-31.
    static float nextUnit(uint32_t& random) noexcept
    {
        return static_cast<float>(advanceXorshift(random) & 0x7fffffffu) * 4.656612873077392578125e-10f;
    }

    int samplesFor(RandomWait wait, float divisor, float u) const noexcept;

    static float decayCoefficient(float seconds, float rate) noexcept;

    // Sets the rate and the follower's attack and release, and clears the states.
    void prepare(double newSampleRate, float attackSeconds, float releaseSeconds) noexcept;

    // Per-block: the follower's release and the glide speed of the frequencies.
    void setMotion(float releaseSeconds, float glideHz) noexcept;

    // Envelopes, feedback memory and filter states back to silence; the random
    // walks and their counters carry on.
    void clearStates() noexcept;

    // The largest magnitude among the states a silent input would still hear:
    // a stage gated shut keeps its states without adding them to the output.
    float statePeak() const noexcept;

    // Draws a stage's starting frequency and its first retune wait.
    void seedStage(int stage, ResonatorBand band, RandomWait firstWait, float divisor,
                   uint32_t& random) noexcept;

    // Walks the stage motion through the chunk's first `length` samples (or,
    // while the effect rests, through a whole block that records nothing). The
    // retune waits and, when given, the stages' other waits count down one per
    // sample, and a wait runs out in the sample in which it falls below 1. In
    // each such sample `due()` first draws whatever ran out (the generator's
    // order is the caller's); `move(first, samples)` then moves the stages
    // through a stretch of samples, all of them at once between such samples.
    template <typename Due, typename Move>
    void walkChunk(int length, std::array<int, numStages>* otherWaits, Due&& due, Move&& move)
    {
        auto countDown = [this, otherWaits](int samples)
        {
            for (auto* waits : { &retuneCount, otherWaits })
                if (waits != nullptr)
                    for (auto& wait : *waits)
                        wait -= samples;
        };

        for (int i = 0; i < length;)
        {
            int calm = length - i;
            for (const auto* waits : { &retuneCount, otherWaits })
                if (waits != nullptr)
                    calm = std::clamp(*std::min_element(waits->begin(), waits->end()) - 1, 0, calm);
            countDown(calm);
            move(i, calm);
            i += calm;
            if (i < length)
            {
                countDown(1);
                due();
                move(i, 1);
                ++i;
            }
        }
    }

    // When the stage's wait has run out, draws a new target inside the band
    // scaled by tone and the next wait.
    void retuneIfDue(int stage, ResonatorBand band, float tone, RandomWait wait, float divisor,
                     uint32_t& random) noexcept
    {
        if (retuneCount[static_cast<size_t>(stage)] < 1)
            drawTarget(stage, band, tone, wait, divisor, random);
    }

    // The chunk's samples first .. first + samples - 1 after their retunes:
    // every frequency glides toward its target and is recorded for the
    // coefficients.
    void glideFrequencies(int first, int samples) noexcept;

    // The coefficients of the chunk's first `length` samples. detune is the
    // right channel's relative offset, down on even stages and up on odd ones;
    // k = 1 / resonance.
    void computeCoefficients(int length, float detune, float k) noexcept;

    float follow(int channel, float input) noexcept
    {
        auto& e = envelope[static_cast<size_t>(channel)];
        const float level = std::abs(input);
        const float z = e < level ? envAttack : envRelease;
        e = (1.0f - z) * level + e * z;
        return e;
    }

    // While the effect rests: the frequencies and, in the second form, the
    // gated gains move through `samples` samples to the values glideFrequencies
    // and gateStages would leave, with nothing recorded for a chunk.
    void coast(int samples) noexcept;
    void coast(int samples, StageValues& gains, const StageValues& gates, float attack,
               float release) noexcept;

    // For gated stages, in the chunk's samples first .. first + samples - 1:
    // each gain moves toward its gate (0 or 1) at the attack or release rate,
    // and the stages run at the new gains, closed below closedGain.
    void gateStages(int first, int samples, StageValues& gains, const StageValues& gates, float attack,
                    float release) noexcept;

    // The chunk's sample i through the channel's stages: the sum of their band
    // outputs, weighted as the stage mix says when gated, else all at 1.
    float resonate(int i, int channel, float input, bool gated) noexcept;

    // Remembers the wet sample for the channel's feedback (gated by the input
    // envelope) and returns the dry/wet blend.
    float emit(int channel, float dry, float wet, float mix) noexcept
    {
        const auto c = static_cast<size_t>(channel);
        feedbackState[c] = std::min(1.0f, envelope[c] * 20.0f) * wet;
        return (1.0f - mix) * dry + wet * mix;
    }

private:
    template <bool gated>
    float resonateStages(int i, int channel, float input) noexcept;

    void drawTarget(int stage, ResonatorBand band, float tone, RandomWait wait, float divisor,
                    uint32_t& random) noexcept;
};

} // namespace tq
