#pragma once

#include <algorithm>
#include <cmath>

namespace tq
{

// Lets a master effect rest while it has nothing to do: once its input has
// been silent, and its own wet signal below the same level, for longer than
// the effect can hold sound, it skips its processing until a block of input
// that is not silent arrives. Whatever the effect still holds is then far
// below -120 dB, so resting changes its output by less than that, and it
// resumes from its own states without a click.
class EffectIdleGate
{
public:
    // -140 dB: a recirculating effect holds at most a few times this.
    static constexpr float silence = 1.0e-7f;

    // Enough for the slowest resonator of the filter-bank effects to have
    // rung below the silence level once its output has.
    static constexpr double resonatorQuietSeconds = 0.1;

    // How many quiet samples the effect needs before it may rest.
    void setMemory(int samples) noexcept { memory = std::max(1, samples); }

    // Called before a block: true when the effect may skip it. The input of a
    // skipped block is left as it is, which differs from the effect's output
    // by less than the silence level.
    bool skipBlock(const float* left, const float* right, int numSamples) noexcept
    {
        inputSilent = isSilent(left, numSamples) && isSilent(right, numSamples);
        if (resting && inputSilent && enabled)
            return true;
        if (resting)
            wake();
        return false;
    }

    // Called after a processed block with the largest wet sample (or state)
    // it produced; true when the effect has just come to rest.
    bool afterBlock(float wetPeak, int numSamples) noexcept
    {
        quiet = inputSilent && wetPeak <= silence ? std::min(memory, quiet + numSamples) : 0;
        const bool wasResting = resting;
        resting = quiet >= memory;
        return resting && !wasResting;
    }

    void wake() noexcept
    {
        resting = false;
        quiet = 0;
    }

    bool isResting() const noexcept { return resting; }

    // Tests compare against an effect that never rests.
    void setEnabled(bool shouldRest) noexcept { enabled = shouldRest; }

    static float peakOf(float a, float b) noexcept { return std::max(std::abs(a), std::abs(b)); }

private:
    static bool isSilent(const float* samples, int numSamples) noexcept
    {
        // Counted rather than searched for the peak, so that the scan
        // vectorises: every effect scans each block. A NaN counts as quiet,
        // as it always has.
        int loud = 0;
        for (int i = 0; i < numSamples; ++i)
            loud |= std::abs(samples[i]) > silence ? 1 : 0;
        return loud == 0;
    }

    int memory = 1, quiet = 0;
    bool resting = false, inputSilent = false, enabled = true;
};

} // namespace tq
