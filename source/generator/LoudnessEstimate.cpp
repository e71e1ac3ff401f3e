/*
 * The estimate is a sum of weighted contributions on top of 1, and the volume is a base level
 * divided by it.
 */
#include "generator/LoudnessEstimate.h"

#include <algorithm>
#include <cmath>

namespace tq
{

float estimateLoudness(const LoudnessInputs& in)
{
    // Drive counts per doubling, so 4 adds 0.4, and below 1 it adds nothing.
    float estimate = 1.0f + 0.35f * (in.mod1Level + in.mod2Level) +
                     0.2f * std::log2(std::max(in.drive, 1.0f)) + 0.35f * in.dispAmt +
                     0.15f * (std::abs(in.vortex - 0.5f) + std::abs(in.plasma - 0.5f) + in.helix);
    if (in.xorOn)
        estimate += 0.25f;
    if (in.delayOn)
        estimate += 0.2f * in.delayMix;
    if (in.reverbOn)
        estimate += 0.3f * in.reverbMix;
    if (!in.filterOn)
        estimate += 0.15f;
    return estimate;
}

float balancedVolume(int archetype, float estimate)
{
    // Archetype 0 with an estimate of 2 gets 0.4.
    const float base = archetype == 0 ? 0.8f : archetype == 1 ? 0.75f : 0.65f;
    const float g = base / estimate;
    // Written as "not at least" so that a NaN estimate lands on the floor too.
    if (!(g >= 0.15f))
        return 0.15f;
    return std::min(g, 0.85f);
}

} // namespace tq
