/*
 * Both builders work on whole step indices; the shaper gate stretches a short Euclidean pattern
 * over its 32 steps by repeating each pattern step 4 or 2 times.
 */
#include "generator/GatePatterns.h"

#include "generator/ValueDistributions.h"

#include <algorithm>

namespace tq
{

std::vector<bool> euclideanPattern(int pulses, int steps)
{
    steps = std::max(steps, 0);
    pulses = juce::jlimit(0, steps, pulses);

    std::vector<bool> pattern((size_t)steps, false);
    // A step is set where the running total gains a whole unit: for (3, 8) the totals run 0 0 1 1
    // 1 2 2 3.
    for (int i = 0; i < steps; ++i)
        pattern[(size_t)i] = (i + 1) * pulses / steps > i * pulses / steps;
    return pattern;
}

ShaperSteps randomGatePattern(juce::Random& random)
{
    const int patternSteps = random.nextBool() ? 8 : 16;
    const int pulses = random.nextInt(patternSteps - 1) + 1;
    auto pattern = euclideanPattern(pulses, patternSteps);

    if (random.nextFloat() < 0.35f)
    {
        const int first = random.nextInt(patternSteps);
        std::rotate(pattern.begin(), pattern.begin() + first, pattern.end());
    }

    const int length = VolumeShaper::numSteps / patternSteps;
    // Of 4 shaper steps 1 to 3 open, of 2 either 1 or 2.
    const int open = juce::jlimit(1, length, (int)roundHalfAway(length * (0.35 + 0.5 * random.nextFloat())));

    ShaperSteps steps{};
    for (int s = 0; s < patternSteps; ++s)
        for (int j = 0; j < length; ++j)
            steps[(size_t)(s * length + j)] = pattern[(size_t)s] && j < open ? 1.0f : 0.0f;
    return steps;
}

} // namespace tq
