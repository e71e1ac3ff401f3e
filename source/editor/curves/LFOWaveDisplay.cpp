/*
 * Draws an LFO's curve and turns mouse gestures into new point lists for it. mouseDown picks the
 * gesture and keeps the curve as it was in gestureStartPoints; mouseDrag works from that copy, or
 * from drawPoints in pencil mode, and changes the LFO at once; mouseUp compares old and new and
 * reports a difference through onCurveEdited. Double clicks and the segment menu change and report
 * in one step. Painting and hit tests share pointPosition and handlePosition, so a mark is grabbed
 * where it is drawn. The timer polls the public fields and requests repaints.
 */
#include "editor/curves/LFOWaveDisplay.h"

#include "editor/TarquellLookAndFeel.h"
#include "editor/ThemePalette.h"
#include "editor/curves/LFOCurveEdit.h"
#include "engine/SafeLimit.h"

#include <cmath>

namespace
{
constexpr float hitRadius = 9.0f;
constexpr float tensionLimit = 0.88f;
// An odd count gives 32 equal steps, so index i sits at x = i / 32 and index 16 exactly in the
// middle.
constexpr int pencilPoints = 33;
constexpr int customWave = 5;

juce::Rectangle<float> frameOf(juce::Rectangle<float> bounds)
{
    return { bounds.getX() + 2.0f, bounds.getY() + 2.0f, std::max(bounds.getWidth() - 4.0f, 0.0f),
             std::max(bounds.getHeight() - 4.0f, 0.0f) };
}

// An edit needs an area to divide by: at a degenerate size no mouse position
// may turn into a NaN point.
bool canEditIn(juce::Rectangle<float> area)
{
    return area.getWidth() > 0.0f && area.getHeight() > 0.0f;
}
} // namespace

LFOWaveDisplay::LFOWaveDisplay()
{
    // An opaque component must cover all its pixels itself, which is why paint begins with a
    // fillAll: the rounded frame leaves the corners open.
    setOpaque(true);
    startTimerHz(30);
}

juce::Rectangle<float> LFOWaveDisplay::curveArea() const
{
    const auto bounds = getLocalBounds().toFloat();
    return { bounds.getX() + 4.0f, bounds.getY() + 4.0f, std::max(bounds.getWidth() - 8.0f, 0.0f),
             std::max(bounds.getHeight() - 8.0f, 0.0f) };
}

// Values grow upwards and pixels downwards, hence 1 - y. In an area at (4, 4) of 200 by 100, the
// point (0.25, 0.75) lands at (54, 29).
juce::Point<float> LFOWaveDisplay::pointPosition(juce::Rectangle<float> area, const tq::CurvePoint& p)
{
    return { area.getX() + p.x * area.getWidth(), area.getY() + (1.0f - p.y) * area.getHeight() };
}

// A step has no bend to set, a nearly level segment would look the same at any tension, and a very
// narrow one has no room for a handle. The last point starts no segment, so its index gives false.
bool LFOWaveDisplay::hasHandle(const std::vector<tq::CurvePoint>& points, int i)
{
    if (i < 0 || i >= (int)points.size() - 1)
        return false;
    const auto& a = points[(size_t)i];
    const auto& b = points[(size_t)i + 1];
    return a.type != tq::CurvePoint::stepType && std::abs(b.y - a.y) >= 1.0e-4f &&
           std::abs(b.x - a.x) >= 0.005f;
}

// Reads points i and i + 1 unchecked, so callers ask hasHandle first. The height is the bent
// curve's value halfway along, not the mean of the two ends.
juce::Point<float> LFOWaveDisplay::handlePosition(juce::Rectangle<float> area,
                                                  const std::vector<tq::CurvePoint>& points, int i)
{
    const float x = 0.5f * (points[(size_t)i].x + points[(size_t)i + 1].x);
    return pointPosition(area, { x, segmentMidValue(points, i), 0.0f, tq::CurvePoint::bendType });
}

float LFOWaveDisplay::segmentMidValue(const std::vector<tq::CurvePoint>& points, int i)
{
    if (i < 0 || i >= (int)points.size() - 1)
        return 0.5f;
    const float a = points[(size_t)i].y;
    const float b = points[(size_t)i + 1].y;
    // A falling segment bends with its tension negated. dragHandle applies the same rule in both
    // directions; changing it in one place only would make the handle jump when grabbed.
    const float t = a > b ? -points[(size_t)i].tension : points[(size_t)i].tension;
    return tq::clamp01(a + tq::LFO::bend(0.5f, t) * (b - a));
}

std::vector<tq::CurvePoint> LFOWaveDisplay::copyPoints() const
{
    return lfo != nullptr ? lfo->getCurvePoints() : std::vector<tq::CurvePoint>{};
}

// Switching the mode does not end a stroke in progress: mouseDrag and mouseUp go by drawing, not
// by drawMode.
void LFOWaveDisplay::setDrawMode(bool on)
{
    drawMode = on;
    setMouseCursor(on ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

float LFOWaveDisplay::snapToGrid(float x, bool snap) const
{
    if (!snap || gridDivisions <= 0)
        return x;
    // With 8 divisions, 0.3 becomes 2.4, rounds to 2 and returns 0.25.
    return (float)std::round((double)gridDivisions * x) / (float)gridDivisions;
}

// ---- Painting ---------------------------------------------------------------

void LFOWaveDisplay::buildCurvePath(const std::vector<tq::CurvePoint>& points, juce::Rectangle<float> area)
{
    curvePath.clear();
    if (points.empty())
        return;

    auto pixelY = [area](float y) { return area.getY() + (1.0f - tq::clamp01(y)) * area.getHeight(); };
    auto pixelX = [area](float x) { return area.getX() + x * area.getWidth(); };
    // One pixel in curve units, 0.005 at a width of 200; the fixed value avoids dividing by a
    // width near zero.
    const float onePixel = area.getWidth() > 1.0f ? 1.0f / area.getWidth() : 0.01f;

    curvePath.startNewSubPath(pixelX(points[0].x), pixelY(points[0].y));
    for (size_t i = 1; i < points.size(); ++i)
    {
        const auto& q = points[i - 1];
        const auto& p = points[i];
        // A step holds the left point's value up to the next x, and the lineTo after the branch
        // adds the vertical jump. Segments narrower than a pixel go the same way, as no bend would
        // show in them.
        if (q.type == tq::CurvePoint::stepType || p.x - q.x < onePixel || area.getWidth() <= 0.0f)
        {
            curvePath.lineTo(pixelX(p.x), pixelY(q.y));
        }
        else
        {
            // One evaluation per pixel column of a bent segment.
            const int first = (int)std::ceil(pixelX(q.x));
            const int last = (int)std::floor(pixelX(p.x));
            // Only whole columns inside the segment are sampled: from 10.4 to 14.7 these are 11 to
            // 14. The exact ends come from the points themselves, so corners stay sharp.
            for (int c = first; c <= last; ++c)
            {
                const float x = ((float)c - area.getX()) / area.getWidth();
                curvePath.lineTo((float)c, pixelY(tq::LFO::evaluateCurve(points, x)));
            }
        }
        curvePath.lineTo(pixelX(p.x), pixelY(p.y));
    }
}

void LFOWaveDisplay::paint(juce::Graphics& g)
{
    // What is drawn now needs no repaint from the timer.
    lastWave = displayedWave;
    lastPhase = playheadPhase;
    // Taken for the custom wave only, like the comparison in timerCallback. Changing to that wave
    // causes a repaint by itself, and the peak is picked up here.
    if (lfo != nullptr && displayedWave == customWave)
        lastPeak = lfo->readTable()[tq::LFO::peakIndex];

    g.fillAll(themeColour(0));
    const auto frame = frameOf(getLocalBounds().toFloat());
    const auto area = curveArea();

    g.setColour(themeColour(9));
    g.fillRoundedRectangle(frame, 3.0f);
    juce::Path clip;
    clip.addRoundedRectangle(frame, 3.0f);
    // Keeps the curve, the point marks and the playhead inside the rounded corners.
    g.reduceClipRegion(clip);

    const auto accent = themeColour(5);
    if (lfo != nullptr)
    {
        if (gridDivisions > 0)
        {
            g.setColour(accent.withAlpha(0.22f));
            for (int i = 1; i < gridDivisions; ++i)
                g.drawVerticalLine((int)(area.getX() + area.getWidth() * (float)i / (float)gridDivisions),
                                   area.getY(), area.getBottom());
        }

        g.setColour(themeColour(11).withAlpha(0.15f));
        g.drawHorizontalLine((int)(area.getY() + area.getHeight() / 2.0f), area.getX(), area.getRight());

        buildCurvePath(copyPoints(), area);
        // The fill needs a closed shape down to the bottom edge, while the stroke needs the open
        // curve; closing a copy keeps the stroke from running along the bottom and sides.
        fillPath = curvePath;
        fillPath.lineTo(area.getRight(), area.getBottom());
        fillPath.lineTo(area.getX(), area.getBottom());
        fillPath.closeSubPath();
        g.setColour(accent.withAlpha(0.15f));
        g.fillPath(fillPath);
        g.setColour(accent.withAlpha(0.85f));
        g.strokePath(curvePath, juce::PathStrokeType(1.5f));

        const auto points = copyPoints();
        for (size_t i = 0; i < points.size(); ++i)
        {
            // The index still fits the current list during a drag because dragging moves points
            // without adding or removing any.
            const bool dragged = draggingPoint && (int)i == draggedPoint;
            const float radius = dragged ? 3.9f : 3.0f;
            g.setColour(accent.withAlpha(dragged ? 1.0f : 0.9f));
            const auto centre = pointPosition(area, points[i]);
            g.fillEllipse(centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
        }

        for (int i = 0; i + 1 < (int)points.size(); ++i)
        {
            if (!hasHandle(points, i))
                continue;
            const auto centre = handlePosition(area, points, i);
            const bool dragged = draggingHandle && i == draggedHandle;
            const float radius = dragged ? 3.25f : 2.5f;
            const juce::Rectangle<float> circle(centre.x - radius, centre.y - radius, 2.0f * radius,
                                                2.0f * radius);
            // Handles are hollow rings, to tell them from the solid points; only the one being
            // dragged is tinted inside.
            if (dragged)
            {
                g.setColour(accent.withAlpha(0.35f));
                g.fillEllipse(circle);
            }
            g.setColour(accent.withAlpha(0.85f));
            g.drawEllipse(circle, 1.0f);
        }
    }

    const float playheadX = frame.getX() + playheadPhase * frame.getWidth();
    g.setColour(themeColour(11).withAlpha(0.6f));
    g.drawLine(playheadX, frame.getY(), playheadX, frame.getBottom(), 1.0f);

    g.setColour(themeColour(7));
    g.drawRoundedRectangle(frame, 3.0f, 1.0f);
}

// ---- Gestures -----------------------------------------------------------------

void LFOWaveDisplay::mouseDown(const juce::MouseEvent& e)
{
    const auto area = curveArea();
    if (lfo == nullptr || !canEditIn(area))
        return;

    // The right button is let through, so the segment menu still opens in pencil mode.
    if (drawMode && !e.mods.isRightButtonDown())
    {
        // Taken before the curve is resampled, so an undo brings back the original points and
        // tensions, not their pencil version.
        gestureStartPoints = copyPoints();
        drawPoints.clear();
        // The stroke starts from the present shape: the parts the pencil does not touch keep their
        // sampled values, joined by segments of zero tension.
        for (int i = 0; i < pencilPoints; ++i)
        {
            const float x = (float)i / (float)(pencilPoints - 1);
            drawPoints.push_back(
                { x, tq::LFO::evaluateCurve(gestureStartPoints, x), 0.0f, tq::CurvePoint::bendType });
        }
        drawing = true;
        // No previous index yet, so the first drawAt sets a single point and does not draw a line
        // from an earlier stroke.
        lastDrawnIndex = -1;
        drawAt(e.position, area);
        // A click without movement already installs the resampled list, so mouseUp usually has a
        // change to report even then.
        lfo->setCurvePoints(drawPoints);
        repaint();
        return;
    }

    const auto points = copyPoints();
    const int n = (int)points.size();
    auto near = [&e](juce::Point<float> p) { return p.getDistanceFrom(e.position) <= hitRadius; };

    if (e.mods.isLeftButtonDown() || e.mods.isMiddleButtonDown())
    {
        // Points are tried before handles, so a point wins where both are in reach, and among
        // points the lowest index wins. The flags in the loop conditions stop the search at the
        // first hit.
        for (int i = 0; i < n && !draggingPoint; ++i)
            if (near(pointPosition(area, points[(size_t)i])))
            {
                draggedPoint = i;
                draggingPoint = true;
            }
        for (int i = 0; i + 1 < n && !draggingPoint && !draggingHandle; ++i)
            if (hasHandle(points, i) && near(handlePosition(area, points, i)))
            {
                draggedHandle = i;
                draggingHandle = true;
            }
        if (draggingPoint || draggingHandle)
        {
            // The drag methods compute from this copy, and mouseUp compares the result with it.
            gestureStartPoints = points;
            repaint();
        }
    }
    else if (e.mods.isRightButtonDown())
    {
        // A right click on a point means the segment that starts there, so the last point is left
        // out.
        for (int i = 0; i + 1 < n; ++i)
            if (near(pointPosition(area, points[(size_t)i])))
            {
                showSegmentMenu(i);
                break;
            }
    }
}

void LFOWaveDisplay::drawAt(juce::Point<float> position, juce::Rectangle<float> area)
{
    if (drawPoints.empty() || !canEditIn(area))
        return;

    const int n = (int)drawPoints.size();
    // Rounds to the nearest index and clamps, so a pointer beyond the area draws at its edge. 83
    // pixels into a width of 320 give 8.3, hence index 8.
    const int c = juce::jlimit(
        0, n - 1, (int)std::lround((position.x - area.getX()) / area.getWidth() * (float)(n - 1)));
    const int d = lastDrawnIndex < 0 ? c : lastDrawnIndex;
    const float start = drawPoints[(size_t)d].y;
    const float v = tq::clamp01(1.0f - (position.y - area.getY()) / area.getHeight());

    // A fast stroke skips indices: they are filled in a straight line.
    const int step = c >= d ? 1 : -1;
    // Runs from the previous index to the new one inclusive, in either direction. From index 4 at
    // 0.2 to index 8 at 0.6, the indices 5, 6 and 7 get 0.3, 0.4 and 0.5. On a single index t is
    // 1, which avoids 0 / 0 and takes the pointer's value.
    for (int h = d;; h += step)
    {
        const float t = c == d ? 1.0f : (float)(h - d) / (float)(c - d);
        drawPoints[(size_t)h].y = start + (v - start) * t;
        if (h == c)
            break;
    }
    lastDrawnIndex = c;
}

void LFOWaveDisplay::mouseDrag(const juce::MouseEvent& e)
{
    const auto area = curveArea();
    if (lfo == nullptr || !canEditIn(area))
        return;

    if (drawing)
    {
        drawAt(e.position, area);
        lfo->setCurvePoints(drawPoints);
        repaint();
    }
    else if (draggingPoint)
    {
        dragPoint(e, area);
    }
    else if (draggingHandle)
    {
        dragHandle(e, area);
    }
}

void LFOWaveDisplay::dragPoint(const juce::MouseEvent& e, juce::Rectangle<float> area)
{
    const int n = (int)gestureStartPoints.size();
    const int i = draggedPoint;
    if (n == 0 || i < 0 || i >= n)
        return;

    // Each call starts again from the curve at mouse down and the whole distance moved, so
    // rounding does not add up and returning the mouse restores the point.
    auto points = gestureStartPoints;
    const auto& start = gestureStartPoints[(size_t)i];
    const float dx = (float)(e.x - e.getMouseDownX());
    const float dy = (float)(e.y - e.getMouseDownY());

    // A quarter of the mouse's distance, for fine control.
    auto& point = points[(size_t)i];
    // In an area 100 high, moving up by 40 pixels raises the value by 0.1.
    point.y = tq::clamp01(start.y - 0.25f * dy / area.getHeight());
    // The two ends keep their x and share one y, so the cycle repeats without a jump.
    if (i == 0)
    {
        points.back().y = point.y;
    }
    else if (i == n - 1)
    {
        points.front().y = point.y;
    }
    else
    {
        // Snapping comes before the limits, so a grid line beyond a neighbour cannot pull the
        // point past it.
        const float x = snapToGrid(start.x + 0.25f * dx / area.getWidth(), e.mods.isCtrlDown());
        const float lower = points[(size_t)i - 1].x + 0.001f;
        const float upper = points[(size_t)i + 1].x - 0.001f;
        // Written out because jlimit asserts that its limits are in order, and neighbours less
        // than 0.002 apart make lower exceed upper.
        point.x = x < lower ? lower : std::min(x, upper);
    }

    lfo->setCurvePoints(points);
    repaint();
}

void LFOWaveDisplay::dragHandle(const juce::MouseEvent& e, juce::Rectangle<float> area)
{
    const int i = draggedHandle;
    if (gestureStartPoints.empty() || i < 0 || i >= (int)gestureStartPoints.size() - 1)
        return;

    const float a = gestureStartPoints[(size_t)i].y;
    const float b = gestureStartPoints[(size_t)i + 1].y;
    const float t = a > b ? -gestureStartPoints[(size_t)i].tension : gestureStartPoints[(size_t)i].tension;
    const float dy = (float)(e.y - e.getMouseDownY());

    // The handle follows the mouse one to one.
    const float m = tq::clamp01(a + tq::LFO::bend(0.5f, t) * (b - a) - dy / area.getHeight());
    float tension = 0.0f;
    if (std::abs(b - a) >= 1.0e-4f)
    {
        // Turns the height m back into a tension: from 0.2 to 0.6 with m = 0.5 the fraction is
        // 0.75 and the tension 0.5. From 0.6 to 0.2 the same m gives 0.25 and -0.5, negated below
        // to 0.5, so a positive stored tension bows the curve upwards either way.
        tension = juce::jlimit(-tensionLimit, tensionLimit, 2.0f * tq::clamp01((m - a) / (b - a)) - 1.0f);
        if (a > b)
            tension = -tension;
    }

    {
        const std::lock_guard<std::mutex> lock(lfo->mutex);
        // The live list may have been replaced since the mouse went down, so the index is checked
        // again, under the lock.
        if (i < (int)lfo->points.size() - 1)
        {
            lfo->points[(size_t)i].tension = juce::jlimit(-tensionLimit, tensionLimit, tension);
            // Runs with the mutex held, so it must not lock it again: a std::mutex is not
            // recursive.
            lfo->rebuildTable();
        }
    }
    repaint();
}

void LFOWaveDisplay::reportIfChanged()
{
    // Reads the curve back from the LFO, so the report holds what was really stored. Callers check
    // lfo first: without one this list is empty and would pass for a change.
    const auto now = copyPoints();
    if (onCurveEdited && !gestureStartPoints.empty() && tq::LFOCurveEdit::differ(gestureStartPoints, now))
        onCurveEdited(gestureStartPoints, now);
}

void LFOWaveDisplay::mouseUp(const juce::MouseEvent&)
{
    if (drawing)
    {
        if (lfo != nullptr)
            reportIfChanged();
        gestureStartPoints.clear();
        drawing = false;
        lastDrawnIndex = -1;
        repaint();
        return;
    }

    // Reporting must come before the clear below, which discards the list to compare with. A click
    // that moved nothing is not reported.
    if ((draggingPoint || draggingHandle) && lfo != nullptr)
        reportIfChanged();
    gestureStartPoints.clear();
    draggingPoint = draggingHandle = false;
    draggedPoint = draggedHandle = -1;
    repaint();
}

void LFOWaveDisplay::mouseDoubleClick(const juce::MouseEvent& e)
{
    const auto area = curveArea();
    if (lfo == nullptr || drawMode || !canEditIn(area))
        return;

    // JUCE calls this after the second click's mouseUp, so no drag is under way and the change is
    // reported here.
    const auto before = copyPoints();
    auto work = before;
    const int n = (int)work.size();

    // The end points are never deleted, so a curve keeps at least two.
    if (n >= 3)
    {
        for (int i = 1; i <= n - 2; ++i)
        {
            if (pointPosition(area, work[(size_t)i]).getDistanceFrom(e.position) <= hitRadius)
            {
                // Returning after one deletion keeps the loop off the shortened list and the same
                // double click from adding a point.
                work.erase(work.begin() + i);
                lfo->setCurvePoints(work);
                if (onCurveEdited)
                    onCurveEdited(before, copyPoints());
                repaint();
                return;
            }
        }
    }

    // Clamping puts a double click in the margin on the nearest edge of the curve.
    float x = tq::clamp01((e.position.x - area.getX()) / area.getWidth());
    const float y = tq::clamp01(1.0f - (e.position.y - area.getY()) / area.getHeight());
    if (e.mods.isCtrlDown() && gridDivisions > 0)
        x = snapToGrid(x, true);
    work.push_back({ x, y, 0.0f, tq::CurvePoint::bendType });
    lfo->setCurvePoints(work); // sorts the new point into place
    if (onCurveEdited)
        onCurveEdited(before, copyPoints());
    repaint();
}

// ---- Segment menu ---------------------------------------------------------------

void LFOWaveDisplay::showSegmentMenu(int segment)
{
    const auto points = copyPoints();
    if (segment < 0 || segment >= (int)points.size() - 1)
        return;

    const bool step = points[(size_t)segment].type == tq::CurvePoint::stepType;
    juce::PopupMenu menu;
    menu.addItem(1, "Curve", true, !step);
    menu.addItem(2, "Step", true, step);
    // The menu returns at once and answers later, when the display may be gone; the SafePointer is
    // null then.
    menu.showMenuAsync(TarquellLookAndFeel::popupOptionsFor(*this, false),
                       [display = juce::Component::SafePointer<LFOWaveDisplay>(this), segment](int result)
                       {
                           if (display != nullptr)
                               display->applySegmentType(segment, result);
                       });
}

void LFOWaveDisplay::applySegmentType(int segment, int menuResult)
{
    // JUCE passes 0 when the menu is dismissed without a choice.
    if (menuResult == 0 || lfo == nullptr)
        return;

    const auto old = copyPoints();
    // The curve may have changed while the menu was open, so the segment's index is checked
    // against the current list.
    if (segment < 0 || segment >= (int)old.size() - 1)
        return;
    auto changed = old;
    changed[(size_t)segment].type = menuResult == 2 ? tq::CurvePoint::stepType : tq::CurvePoint::bendType;
    // Choosing the item already ticked changes nothing and must not produce an undo step.
    if (!tq::LFOCurveEdit::differ(old, changed))
        return;

    lfo->setCurvePoints(changed);
    if (onCurveEdited)
        onCurveEdited(old, copyPoints());
    repaint();
}

// ---- Refresh ---------------------------------------------------------------------

void LFOWaveDisplay::timerCallback()
{
    bool changed = false;
    if (displayedWave != lastWave)
    {
        lastWave = displayedWave;
        changed = true;
    }
    // lastPhase moves only when the threshold is passed, so a slow playhead adds up its small
    // steps until they show instead of being ignored.
    if (std::abs(playheadPhase - lastPhase) > 0.002f)
    {
        lastPhase = playheadPhase;
        changed = true;
    }

    // A curve changed elsewhere (an undo, a preset, the patch generator)
    // usually changes the table's peak.
    if (lfo != nullptr && displayedWave == customWave)
    {
        const float peak = lfo->readTable()[tq::LFO::peakIndex];
        if (std::abs(peak - lastPeak) > 1.0e-4f)
        {
            lastPeak = peak;
            repaint();
            // The wave and phase seen above are already stored, so leaving early loses no change.
            return;
        }
    }

    if (changed || draggingPoint)
        repaint();
}
