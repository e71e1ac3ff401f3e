#pragma once

#include <juce_core/juce_core.h>

#include <utility>

// Scalar distributions the patch generator draws its values from. Each takes
// the generator's random source and draws from it in a fixed order, so a
// seeded source replays a generation exactly; none keeps state between calls.
namespace tq
{

// A random source started from a seed. juce::Random passes a seed straight
// into its generator, so small neighbouring seeds (0, 1, 2, ..) give first
// draws that are all small; the seed is scrambled first so that every seed
// starts somewhere unrelated, while the same seed still replays exactly.
juce::Random seededRandom(juce::int64 seed);

// A uniform value in [a, b); a itself, without a draw, when b <= a.
float randUniform(juce::Random& random, float a, float b);

// A value spread evenly over the decades between a and b (a is raised to at
// least 0.000001 and b to at least a). Always one draw.
float randLogUniform(juce::Random& random, float a, float b);

// A skewed value in 0..1: (a 1, b > 1) leans towards 0, (0.75, 0.75) is
// U-shaped. Shape values below 0.001 are raised to it. One draw.
float randKumaraswamy(juce::Random& random, float a, float b);

// Mostly exactly 0.5; otherwise somewhere in 0.35..0.65.
float randNearCentre(juce::Random& random);

// +1 or -1 by a fair coin. Signed tensions and amounts draw it before their
// magnitude; only the detune draws its sign last.
float randSign(juce::Random& random);

// An index chosen in proportion to its weight. Weights that are not finite
// or not positive never win; with no usable weight the result is 0. Always
// draws once, even for an empty table.
int randWeightedIndex(juce::Random& random, const float* weights, int count);

// An operator detune in cents: mostly 0, else a small detune (8..104) or a
// musical interval (200, 300, 400, 700, 1000), either sign.
float randDetuneCents(juce::Random& random);

// A filter cutoff in Hz (25..150 about a third of the time, else 300..18000)
// and a resonance in 0..1 that falls as the cutoff rises.
std::pair<float, float> randCutoff(juce::Random& random);

// v rounded to the nearest integer, halves away from zero.
float roundHalfAway(double v);
// v on the 0.001 grid that curve positions live on.
float onCurveGrid(double v);

} // namespace tq
