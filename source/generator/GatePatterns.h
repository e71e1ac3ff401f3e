#pragma once

#include "engine/VolumeShaper.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// Rhythmic on/off patterns for gates: LFO gate curves and the volume shaper.
namespace tq
{

using ShaperSteps = std::array<float, VolumeShaper::numSteps>;

// pulses set steps spread as evenly as integers allow over steps steps (none
// when steps < 0; pulses limited to 0..steps). The last step is always set
// when any is: (3, 8) sets steps 2, 5 and 7.
std::vector<bool> euclideanPattern(int pulses, int steps);

// The volume shaper's 32 steps as a rhythmic gate: an 8- or 16-step
// Euclidean pattern, sometimes rotated, each set step opening for part of
// its length.
ShaperSteps randomGatePattern(juce::Random& random);

} // namespace tq
