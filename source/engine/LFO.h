#pragma once

#include "engine/CurvePoint.h"
#include "engine/PublishedTable.h"
#include "engine/RelaxedAtomic.h"
#include "engine/SafeLimit.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace tq
{

// A drawable LFO curve and the 128-point table the audio thread plays.
//
// The points belong to whoever holds `mutex`: the message-thread writers
// (editor, state and preset loads, patch generator) and the readers that copy
// them. Every locked change renders the curve into a fresh table and publishes
// it; the audio thread only reads the published table and never locks.
class LFO
{
public:
    static constexpr int tableSize = 128; // samples of the curve at x = i / 127
    static constexpr int peakIndex = 128; // the slot after them holds the table's peak
    using Table = PublishedTable<tableSize + 1>;

    LFO();

    double sampleRate = 44100.0;
    double rate = 1.0; // Hz
    // Cycles in [0, 1); advanced by the audio thread, read by the editor's displays.
    RelaxedAtomic<double> phase{ 0.0 };
    // The wave choice last applied by the global advance.
    RelaxedAtomic<int> waveIndex{ 0 };

private:
    Table tables;

public:
    mutable std::mutex mutex;
    std::vector<CurvePoint> points; // guarded by mutex, sorted by x

    // ---- Curve maths -------------------------------------------------------

    // a in 0..1 bent by tension t: positive bends up, negative down, the ends stay put.
    static float bend(float a, float t);

    // The curve value at x of a list of points. evaluateCurve(x) does the same
    // on this LFO's points; the caller holds `mutex`.
    static float evaluateCurve(const std::vector<CurvePoint>& curve, float x);
    float evaluateCurve(float x) const { return evaluateCurve(points, x); }

    // Sets the 128 samples of a table to one value, leaving its peak slot alone.
    static void fillTable(float* table, float value);

    // ---- Writers -----------------------------------------------------------

    // Renders the points into a new table and publishes it; the caller holds `mutex`.
    void rebuildTable();

    // Replaces the curve. The points are sorted by x, the ends moved to x 0 and 1,
    // values and tensions limited, and the last point made to close the cycle
    // on the first (same y, no tension).
    void setCurvePoints(const std::vector<CurvePoint>& newPoints);

    // The flat line at 0.5.
    void resetCurve();

    // Gives every segment the tension whose bend best follows a smooth spline
    // through its neighbours, for curves that arrive without tensions.
    void fitTensions();

    // The curve as stored in states and presets, and back.
    void setCurveFromString(const juce::String& text);
    juce::String getCurveString() const;
    static juce::String curveToString(const std::vector<CurvePoint>& curve);

    // Old states stored a table instead of a curve: the table is played as
    // given while the points stay as they were until the next curve change.
    void setTableFromString(const juce::String& text);

    // A copy of the points, taken under the mutex.
    std::vector<CurvePoint> getCurvePoints() const;

    // The curve that belongs to an LFO wave choice.
    static std::vector<CurvePoint> defaultCurveForWave(int waveIndex);

    // ---- Audio-side readers (never lock) ------------------------------------

    // The published table, pinned while the view lives: 128 samples and the peak.
    Table::View readTable() const noexcept { return tables.read(); }

    // The table value at a phase: linear between neighbouring samples, the
    // last sample not interpolated past.
    static float interpolate(const float* table, double atPhase) noexcept
    {
        const float x = clamp01((float)atPhase) * 127.0f;
        const int i = (int)x;
        const float f = x - (float)i;
        return (1.0f - f) * table[i] + f * table[std::min(i + 1, tableSize - 1)];
    }

    // Moves the phase on by a number of samples at the current rate, wrapped to [0, 1).
    void advance(int numSamples) noexcept;

private:
    // Normalises the points, optionally fits their tensions, and rebuilds the
    // table, all in one step; the caller holds `mutex`.
    void applyCurve(std::vector<CurvePoint> newPoints, bool withFittedTensions);
    static void fitTensionsOf(std::vector<CurvePoint>& curve);

    // Publishes sampleAt(i) for the 128 samples, with their peak.
    template <typename SampleAt>
    void publishSamples(SampleAt&& sampleAt)
    {
        tables.publish(
            [&sampleAt](float* table)
            {
                float largest = 0.0f;
                for (int i = 0; i < tableSize; ++i)
                {
                    table[i] = sampleAt(i);
                    largest = i == 0 ? table[i] : std::max(largest, table[i]);
                }
                table[peakIndex] = std::max(0.0f, largest);
            });
    }
};

} // namespace tq
