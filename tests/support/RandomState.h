#pragma once

#include "core/processor/PluginProcessor.h"

namespace tq::test
{

// Sets every parameter, table, curve and preset-context value of a processor
// at random, the way a long editing session might leave it. Tables lie on the
// grid their attributes store (3 decimals for steps, 4 for amplitudes) and
// curve tensions within the +-0.99 the curve text keeps.
void randomiseState(TarquellProcessor& processor, juce::Random& random);

} // namespace tq::test
