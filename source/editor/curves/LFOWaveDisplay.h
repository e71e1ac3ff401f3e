#pragma once

#include "editor/widgets/SharedTimer.h"
#include "engine/CurvePoint.h"
#include "engine/LFO.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The curve of one global LFO with its playing position, edited in place:
// points dragged (at a quarter of the mouse's speed), segments bent by a
// handle or switched to steps, points added and deleted by a double click, or
// the whole curve drawn freehand in pencil mode. The sound follows the mouse
// while a gesture runs; each finished gesture is reported once, as the point
// lists before and after, so that the owner can make it one undo step.
//
// Message thread only. The points are read as copies taken under the LFO's
// mutex and changed through tq::LFO::setCurvePoints, except the one tension a
// handle drag writes under that mutex.
class LFOWaveDisplay : public juce::Component, public SharedTimer
{
public:
    LFOWaveDisplay();

    std::function<void(std::vector<tq::CurvePoint> before, std::vector<tq::CurvePoint> after)> onCurveEdited;
    int gridDivisions = 0; // vertical grid and Ctrl snap; 0 = none
    int displayedWave = 0;
    float playheadPhase = 0.0f;
    tq::LFO* lfo = nullptr; // null shows the frame and playhead only

    void setDrawMode(bool on);
    bool isDrawMode() const { return drawMode; }

    float snapToGrid(float x, bool snap) const;
    void drawAt(juce::Point<float> position, juce::Rectangle<float> area);
    void showSegmentMenu(int segment);
    void applySegmentType(int segment, int menuResult);
    static float segmentMidValue(const std::vector<tq::CurvePoint>& points, int i);

    // The curve's drawing area: the bounds less 4 on each side, never negative.
    juce::Rectangle<float> curveArea() const;
    // Where a curve point sits on screen, and the handle of segment i.
    static juce::Point<float> pointPosition(juce::Rectangle<float> area, const tq::CurvePoint& p);
    static bool hasHandle(const std::vector<tq::CurvePoint>& points, int i);
    static juce::Point<float> handlePosition(juce::Rectangle<float> area,
                                             const std::vector<tq::CurvePoint>& points, int i);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void timerCallback() override;

private:
    std::vector<tq::CurvePoint> copyPoints() const;
    void reportIfChanged();
    void buildCurvePath(const std::vector<tq::CurvePoint>& points, juce::Rectangle<float> area);
    void dragPoint(const juce::MouseEvent& e, juce::Rectangle<float> area);
    void dragHandle(const juce::MouseEvent& e, juce::Rectangle<float> area);

    bool drawMode = false;
    bool drawing = false;
    int lastDrawnIndex = -1;
    std::vector<tq::CurvePoint> drawPoints;
    int lastWave = -1;
    float lastPhase = -1.0f, lastPeak = -1.0f;
    juce::Path curvePath, fillPath;
    int draggedPoint = -1;
    bool draggingPoint = false;
    int draggedHandle = -1;
    bool draggingHandle = false;
    std::vector<tq::CurvePoint> gestureStartPoints;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LFOWaveDisplay)
};
