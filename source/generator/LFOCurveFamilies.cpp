/*
 * Builds point lists for an LFO cycle by drawing positions, levels and tensions from the caller's
 * random generator. A weighted draw picks one builder, and each builder hands its raw points to
 * finishCurve, which sorts, limits, spaces and closes them, so a builder only has to get the shape
 * right. The generator is the only state passed between the steps: adding, removing or reordering
 * a draw changes every curve that follows from the same seed.
 */
#include "generator/LFOCurveFamilies.h"

#include "engine/LFO.h"
#include "generator/GatePatterns.h"
#include "generator/ValueDistributions.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tq
{

namespace
{
constexpr int bend = CurvePoint::bendType;
constexpr int step = CurvePoint::stepType;
constexpr double gridStep = 0.001;
constexpr double gridSlack = 0.0001; // float rounding on grid positions
constexpr int sineWave = 0;

// Family weights, walked in order by a draw of nextInt(their sum).
constexpr int familyWeights[] = { 2, 2, 3, 2, 2, 3, 2, 1 };
// Must equal the sum of the table above. A larger value would give the surplus to the last family,
// a smaller one would take draws away from the families at the end.
constexpr int familyWeightSum = 17;

// Works in double and narrows only after limiting, so a draw at the very edge of a range cannot
// leave it through rounding.
float limitTension(double t)
{
    return (float)juce::jlimit(-(double)generatedTensionLimit, (double)generatedTensionLimit, t);
}

// A tension of 0.45..0.88 bending either way.
float randomSignedTension(juce::Random& random)
{
    const float sign = randSign(random);
    return sign * (0.45f + 0.43f * random.nextFloat());
}

std::vector<CurvePoint> finished(std::vector<CurvePoint> points)
{
    finishCurve(points);
    return points;
}

std::vector<CurvePoint> riseAndDropCurve(juce::Random& random)
{
    // The curve creeps to a low h (0.15..0.35) by 0.55..0.8 of the cycle, then climbs to 1 over
    // what is left. The drop to 0 takes the last grid step, 0.999 to 1.
    const float m = onCurveGrid(0.55 + 0.25 * random.nextFloat());
    const float h = 0.15f + 0.2f * random.nextFloat();
    const float t1 = limitTension(0.4 * random.nextFloat() - 0.3);
    const float t2 = limitTension(0.28 * random.nextFloat() - 0.88);
    return finished({ { 0.0f, 0.0f, t1, bend },
                      { m, h, t2, bend },
                      { 0.999f, 1.0f, 0.0f, bend },
                      { 1.0f, 0.0f, 0.0f, bend } });
}
} // namespace

std::vector<CurvePoint> randomLfoCurve(juce::Random& random)
{
    // Each weight is subtracted until r turns negative: r = 5 goes to 3, 1, then -2, which stops
    // at family 2. The loop ends before the last weight, so r = 16 uses up the first seven and
    // falls to the default case.
    int r = random.nextInt(familyWeightSum);
    int family = 0;
    for (; family < (int)std::size(familyWeights) - 1; ++family)
        if ((r -= familyWeights[family]) < 0)
            break;

    switch (family)
    {
        case 0:
            return rampCurve(random);
        case 1:
            return stairsCurve(random);
        case 2:
            return gateCurve(random);
        case 3:
            return randomStepsCurve(random);
        case 4:
            return envelopeCurve(random);
        case 5:
            return wobbleSineCurve(random);
        case 6:
            return riseAndDropCurve(random);
        default:
            return irregularCurve(random);
    }
}

std::vector<CurvePoint> rampCurve(juce::Random& random)
{
    const bool up = random.nextBool();
    const float low = 0.12f * random.nextFloat();
    const float high = 0.88f + 0.12f * random.nextFloat();
    const float start = up ? low : high;
    const float end = up ? high : low;

    std::vector<CurvePoint> points{ { 0.0f, start, randomSignedTension(random), bend } };
    if (random.nextBool())
    {
        const float x = onCurveGrid(0.3 + 0.4 * random.nextFloat());
        // The signed distance from start to end makes this work for rises and falls alike: the
        // middle point lies 30 to 70 percent of the way.
        const float y = start + (0.3f + 0.4f * random.nextFloat()) * (end - start);
        points.push_back({ x, y, randomSignedTension(random), bend });
    }
    // The ramp stops one grid step early, because the last point has to repeat the first one's
    // level and the return needs a segment of its own.
    points.push_back({ 0.999f, end, 0.0f, bend });
    points.push_back({ 1.0f, start, 0.0f, bend });
    return finished(std::move(points));
}

std::vector<CurvePoint> stairsCurve(juce::Random& random)
{
    const int count = random.nextInt(6) + 3;
    const int levels = random.nextInt(4) + 3;
    const bool falling = random.nextBool();

    std::vector<CurvePoint> points;
    for (int i = 0; i < count; ++i)
    {
        // Levels divide by count - 1 so that the first and last stairs reach both extremes, while
        // positions divide by count so that the last stair keeps its full width. With 4 stairs and
        // levels = 4, a rising curve has heights 0, 0.25, 0.75 and 1.
        const double f = (double)i / (count - 1);
        const float y =
            juce::jlimit(0.0f, 1.0f, roundHalfAway(levels * (falling ? 1.0 - f : f)) / (float)levels);
        points.push_back({ onCurveGrid((double)i / count), y, 0.0f, step });
    }
    points.push_back({ 1.0f, points.front().y, 0.0f, bend });
    return finished(std::move(points));
}

std::vector<CurvePoint> gateCurve(juce::Random& random)
{
    const int steps = random.nextBool() ? 8 : 16;
    // All 8 of 8 steps may be set and still pulse, since the duty stays below 1; of 16 steps at
    // most 11 are set.
    const int pulses = steps == 8 ? random.nextInt(8) + 1 : random.nextInt(11) + 1;
    const float duty = 0.25f + 0.5f * random.nextFloat();

    if (random.nextFloat() < 0.6f)
        return patternCurve(euclideanPattern(pulses, steps), duty);

    // Otherwise pulses distinct steps, picked by a partial shuffle.
    std::vector<int> positions((size_t)steps);
    std::iota(positions.begin(), positions.end(), 0);
    std::vector<bool> pattern((size_t)steps, false);
    // Slot i swaps with a random slot from i onwards, so a position already taken cannot be drawn
    // again. As pulses never exceeds steps, the range given to nextInt stays at least 1.
    for (int i = 0; i < pulses; ++i)
    {
        std::swap(positions[(size_t)i], positions[(size_t)(i + random.nextInt(steps - i))]);
        pattern[(size_t)positions[(size_t)i]] = true;
    }
    return patternCurve(pattern, duty);
}

std::vector<CurvePoint> randomStepsCurve(juce::Random& random)
{
    const int count = random.nextInt(13) + 4;
    std::vector<CurvePoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back({ onCurveGrid((double)i / count), random.nextFloat(), 0.0f, step });
    points.push_back({ 1.0f, points.front().y, 0.0f, bend });
    return finished(std::move(points));
}

std::vector<CurvePoint> envelopeCurve(juce::Random& random)
{
    // The ranges of x1 (0.03..0.12) and x2 (0.3..0.55) do not overlap, so the peak comes before
    // the knee whatever is drawn.
    const float x1 = onCurveGrid(0.03 + 0.09 * random.nextFloat());
    const float x2 = onCurveGrid(0.3 + 0.25 * random.nextFloat());
    const float y1 = 0.85f + 0.15f * random.nextFloat();
    const float y2 = 0.15f + 0.3f * random.nextFloat();
    const float t0 = limitTension(0.5 + 0.38 * random.nextFloat());
    const float t1 = limitTension(0.48 * random.nextFloat() - 0.88);
    const float t2 = limitTension(0.4 * random.nextFloat() - 0.6);
    return finished(
        { { 0.0f, 0.0f, t0, bend }, { x1, y1, t1, bend }, { x2, y2, t2, bend }, { 1.0f, 0.0f, 0.0f, bend } });
}

std::vector<CurvePoint> wobbleSineCurve(juce::Random& random)
{
    // The wave's default curve needs at least one point, since its ends are read below before
    // finishCurve could replace a short list.
    auto points = LFO::defaultCurveForWave(sineWave);
    for (auto& p : points)
    {
        p.y = juce::jlimit(0.0f, 1.0f, p.y + 0.3f * random.nextFloat() - 0.15f);
        p.tension = limitTension(p.tension + 0.6 * random.nextFloat() - 0.3);
    }
    // Both ends were nudged separately, so the last takes the first one's height again to keep the
    // cycle closed.
    points.back().y = points.front().y;
    return finished(std::move(points));
}

std::vector<CurvePoint> irregularCurve(juce::Random& random)
{
    const int count = random.nextInt(5) + 5;
    std::vector<double> widths((size_t)count);
    // Odd segments are narrow and become steps, even ones are wide and become bends. The widths
    // are relative; dividing by their total fits them to one cycle, and even the narrowest then
    // spans about 12 grid steps.
    for (int i = 0; i < count; ++i)
        widths[(size_t)i] = i % 2 == 1 ? 0.06 + 0.09 * random.nextFloat() : 0.25 + 0.6 * random.nextFloat();
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);

    std::vector<CurvePoint> points;
    double position = 0.0;
    for (int i = 0; i < count; ++i)
    {
        CurvePoint p{ i == 0 ? 0.0f : onCurveGrid(position / total), random.nextFloat(), 0.0f, step };
        if (i % 2 == 0)
        {
            const double sign = randSign(random);
            p.tension = limitTension(sign * (0.7 + 0.18 * random.nextFloat()));
            p.type = bend;
        }
        points.push_back(p);
        position += widths[(size_t)i];
    }
    points.push_back({ 1.0f, points.front().y, 0.0f, bend });
    return finished(std::move(points));
}

std::vector<CurvePoint> patternCurve(const std::vector<bool>& pattern, float duty)
{
    duty = juce::jlimit(0.1f, 0.9f, duty);
    const double n = (double)pattern.size();
    // An empty pattern gives a flat curve at 0: the loop below does not run, so nothing is divided
    // by its zero size.
    const float firstLevel = !pattern.empty() && pattern.front() ? 1.0f : 0.0f;

    std::vector<CurvePoint> points{ { 0.0f, firstLevel, 0.0f, step } };
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        if (!pattern[i])
            continue;
        // Step 0 has its rising point already, as the curve's first point; another at x = 0 would
        // be pushed off its place by the spacing.
        if (i > 0)
            points.push_back({ onCurveGrid((double)i / n), 1.0f, 0.0f, step });
        // With 8 steps and a duty of 0.4, step 2 rises at 0.25 and falls at 2.4 / 8 = 0.3.
        points.push_back({ onCurveGrid(((double)i + duty) / n), 0.0f, 0.0f, step });
    }
    points.push_back({ 1.0f, firstLevel, 0.0f, bend });
    return finished(std::move(points));
}

void finishCurve(std::vector<CurvePoint>& points)
{
    // Comes first because the code below reads both ends and counts down from count - 1.
    if (points.size() < 2)
        points = { { 0.0f, 0.5f, 0.0f, bend }, { 1.0f, 0.5f, 0.0f, bend } };

    // A position that is not a number would break the sort's ordering.
    for (auto& p : points)
    {
        if (!std::isfinite(p.x))
            p.x = 0.0f;
        if (!std::isfinite(p.y))
            p.y = 0.0f;
        if (!std::isfinite(p.tension))
            p.tension = 0.0f;
    }

    // The sort is not stable: points that share an x may come out in either order, so a builder
    // should not rely on the order of duplicates.
    std::sort(points.begin(), points.end(),
              [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });
    // Set after the sort, so the outermost points span the whole cycle even when the input covers
    // only part of it.
    points.front().x = 0.0f;
    points.back().x = 1.0f;

    for (auto& p : points)
    {
        p.x = onCurveGrid(juce::jlimit(0.0f, 1.0f, p.x));
        p.y = juce::jlimit(0.0f, 1.0f, p.y);
        p.tension = limitTension(p.tension);
    }

    // Keep neighbours at least one grid step apart, first pushing forwards,
    // then pulling back from the end that must stay at 1.
    const size_t count = points.size();
    // Points at 0.5, 0.5 and 0.5 become 0.5, 0.501 and 0.502.
    for (size_t i = 1; i < count; ++i)
        if (points[i].x < points[i - 1].x + gridStep - gridSlack)
            points[i].x = onCurveGrid(points[i - 1].x + gridStep);
    // The forward pass may have pushed the end past 1. For 0, 0.999, 0.999, 1 the end returns to 1
    // and the pass below moves the middle two to 0.998 and 0.999.
    points.back().x = 1.0f;
    for (size_t i = count - 1; i >= 1; --i)
        if (points[i - 1].x > points[i].x - gridStep + gridSlack)
            points[i - 1].x = onCurveGrid(points[i].x - gridStep);

    // The grid has room for 1001 points; with more, the pull back would carry the first one below
    // 0.
    points.front().x = 0.0f;
    // The last point's own level is discarded here, and its tension has no segment left to bend.
    points.back().y = points.front().y;
    points.back().tension = 0.0f;
}

} // namespace tq
