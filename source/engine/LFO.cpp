#include "engine/LFO.h"

#include "engine/SafeLimit.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
constexpr int fitSamples = 8; // spline targets inside each segment when fitting tensions

std::vector<CurvePoint> flatCurve()
{
    return { { 0.0f, 0.5f, 0.0f, 0 }, { 1.0f, 0.5f, 0.0f, 0 } };
}

// The first segment i (from point i to i + 1) that `matches`, else the last one.
template <typename Matches>
int findSegment(const std::vector<CurvePoint>& curve, Matches&& matches)
{
    const int last = (int)curve.size() - 2;
    for (int i = 0; i < last; ++i)
        if (matches(curve[(size_t)i], curve[(size_t)i + 1]))
            return i;
    return last;
}

// Catmull-Rom spline through the points' values, the target shape that fitted
// tensions imitate.
float splineAt(const std::vector<CurvePoint>& curve, float x)
{
    const int count = (int)curve.size();
    if (count < 2)
        return 0.5f;

    x = clamp01(x);
    // The first segment that holds x, found by halving: fitting asks this for
    // every segment, and a search from the start made long curves quadratic.
    // The points are sorted by x, so the first point from 1 on at or after x
    // ends that segment, and no earlier segment can hold x.
    const auto after = std::lower_bound(curve.begin() + 1, curve.end(), x,
                                        [](const CurvePoint& p, float v) { return p.x < v; });
    int k = (int)(after - curve.begin()) - 1;
    if (k > count - 3 || curve[(size_t)k].x > x)
        k = count - 2;

    const float width = curve[(size_t)k + 1].x - curve[(size_t)k].x;
    const float r = clamp01(width > 1e-6f ? (x - curve[(size_t)k].x) / width : 0.0f);
    const float p0 = curve[(size_t)std::max(k - 1, 0)].y;
    const float p1 = curve[(size_t)k].y;
    const float p2 = curve[(size_t)std::min(k + 1, count - 1)].y;
    const float p3 = curve[(size_t)std::min(k + 2, count - 1)].y;
    const float value = 0.5f * (2.0f * p1 + (p2 - p0) * r + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * r * r +
                                (3.0f * p1 - p0 - 3.0f * p2 + p3) * r * r * r);
    return clamp01(value);
}
} // namespace

LFO::LFO()
{
    tables.initialiseAll(
        [](float* table)
        {
            fillTable(table, 0.5f);
            table[peakIndex] = 0.5f;
        });
    points = defaultCurveForWave(0);
    rebuildTable();
}

float LFO::bend(float a, float t)
{
    t = limitOrZero(t, -1.0f, 1.0f);
    if (std::abs(t) < 1e-6f)
        return a;

    const float e = juce::jlimit(0.0001f, 0.9999f, t * 0.5f + 0.5f);
    return a / ((1.0f / e - 2.0f) * (1.0f - a) + 1.0f);
}

float LFO::evaluateCurve(const std::vector<CurvePoint>& curve, float x)
{
    const int count = (int)curve.size();
    if (count < 2)
        return 0.5f;

    x = clamp01(x);
    const int s = findSegment(curve, [x](const CurvePoint&, const CurvePoint& b) { return b.x >= x; });

    const auto& from = curve[(size_t)s];
    const auto& to = curve[(size_t)s + 1];
    if (from.type == CurvePoint::stepType)
        return clamp01(from.y);
    if (to.x - from.x < 1e-6f)
        return clamp01(to.y);

    const float u = clamp01((x - from.x) / (to.x - from.x));
    // Falling segments take the tension mirrored, so a positive tension bulges
    // the same visual way whichever direction the segment runs.
    const float t = to.y < from.y ? -from.tension : from.tension;
    return clamp01(bend(u, t) * (to.y - from.y) + from.y);
}

void LFO::fillTable(float* table, float value)
{
    std::fill(table, table + tableSize, value);
}

void LFO::rebuildTable()
{
    publishSamples([this](int i) { return evaluateCurve((float)i / 127.0f); });
}

void LFO::setCurvePoints(const std::vector<CurvePoint>& newPoints)
{
    const std::lock_guard<std::mutex> lock(mutex);
    applyCurve(newPoints, false);
}

void LFO::resetCurve()
{
    const std::lock_guard<std::mutex> lock(mutex);
    points = flatCurve();
    rebuildTable();
}

void LFO::fitTensions()
{
    const std::lock_guard<std::mutex> lock(mutex);
    fitTensionsOf(points);
    rebuildTable();
}

std::vector<CurvePoint> LFO::getCurvePoints() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return points;
}

void LFO::applyCurve(std::vector<CurvePoint> newPoints, bool withFittedTensions)
{
    // x is limited before sorting so that NaN cannot break the ordering and an
    // inner point cannot lie outside the ends once they are moved to 0 and 1.
    for (auto& p : newPoints)
        p.x = clamp01(p.x);

    std::stable_sort(newPoints.begin(), newPoints.end(),
                     [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });

    if (newPoints.empty())
        newPoints = flatCurve();

    newPoints.front().x = 0.0f;
    newPoints.back().x = 1.0f;
    for (auto& p : newPoints)
    {
        p.y = clamp01(p.y);
        p.tension = limitOrZero(p.tension, -1.0f, 1.0f);
    }
    // The cycle closes on itself.
    newPoints.back().y = newPoints.front().y;
    newPoints.back().tension = 0.0f;

    if (withFittedTensions)
        fitTensionsOf(newPoints);

    points = std::move(newPoints);
    rebuildTable();
}

void LFO::fitTensionsOf(std::vector<CurvePoint>& curve)
{
    for (size_t s = 0; s + 1 < curve.size(); ++s)
    {
        const float x0 = curve[s].x, y0 = curve[s].y;
        const float x1 = curve[s + 1].x, y1 = curve[s + 1].y;

        if (std::abs(y1 - y0) < 1e-4f)
        {
            curve[s].tension = 0.0f;
            continue;
        }

        float targets[fitSamples];
        for (int j = 1; j <= fitSamples; ++j)
            targets[j - 1] = splineAt(curve, x0 + (float)j / 9.0f * (x1 - x0));

        const auto error = [&](float h)
        {
            const float t = y1 < y0 ? -h : h;
            float sum = 0.0f;
            for (int j = 1; j <= fitSamples; ++j)
            {
                const float d = bend((float)j / 9.0f, t) * (y1 - y0) + y0 - targets[j - 1];
                sum += d * d;
            }
            return sum;
        };

        float best = -0.99f;
        float bestError = error(best);
        for (int k = 1; k <= 80; ++k)
        {
            const float h = (float)k * 1.98f / 80.0f - 0.99f;
            const float e = error(h);
            if (e < bestError)
            {
                best = h;
                bestError = e;
            }
        }

        // Refine around the coarse winner; the centre moves as it improves.
        for (int l = -10; l <= 10; ++l)
        {
            const float h = juce::jlimit(-0.99f, 0.99f, best + 0.005f * (float)l);
            const float e = error(h);
            if (e < bestError)
            {
                best = h;
                bestError = e;
            }
        }

        curve[s].tension = best;
    }
}

void LFO::advance(int numSamples) noexcept
{
    double next = phase.load() + (double)numSamples * rate / sampleRate;
    next -= std::floor(next);
    // A rate or sample rate that is not a number must not stop the LFO for good.
    phase.store(std::isfinite(next) ? next : 0.0);
}

} // namespace tq
