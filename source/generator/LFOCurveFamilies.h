#pragma once

#include "engine/CurvePoint.h"

#include <juce_core/juce_core.h>

#include <vector>

// Random curves for an LFO's Custom wave. Every curve comes out closed and
// clean: x from 0 to 1 on the 0.001 grid in ascending order, y in 0..1,
// tensions in -0.88..0.88, the last point at the first point's y with no
// tension.
namespace tq
{

// The widest tension a generated curve uses; the editor allows up to 1, but
// beyond this a segment is all but a step.
constexpr float generatedTensionLimit = 0.88f;

// A curve of a family chosen by weight.
std::vector<CurvePoint> randomLfoCurve(juce::Random& random);

// A bent rise or fall over the cycle, dropping back at its end.
std::vector<CurvePoint> rampCurve(juce::Random& random);
// A staircase of 3..8 steps on 3..6 levels, rising or falling.
std::vector<CurvePoint> stairsCurve(juce::Random& random);
// A rhythmic on/off gate of 8 or 16 steps.
std::vector<CurvePoint> gateCurve(juce::Random& random);
// 4..16 steps at random levels.
std::vector<CurvePoint> randomStepsCurve(juce::Random& random);
// A fast rise and a bent decay back to 0.
std::vector<CurvePoint> envelopeCurve(juce::Random& random);
// The default sine with its points and tensions nudged.
std::vector<CurvePoint> wobbleSineCurve(juce::Random& random);
// Segments of uneven width, alternating steps and bent slopes.
std::vector<CurvePoint> irregularCurve(juce::Random& random);

// A gate curve from an on/off pattern: each set step is high for duty
// (limited to 0.1..0.9) of its length.
std::vector<CurvePoint> patternCurve(const std::vector<bool>& pattern, float duty);

// Sorts, limits and spaces the points so that the curve is closed and clean
// (see above); fewer than two points become the flat 0.5 line.
void finishCurve(std::vector<CurvePoint>& points);

} // namespace tq
