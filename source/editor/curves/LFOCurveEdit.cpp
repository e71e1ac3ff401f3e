/*
 * Swaps an LFO between two complete point lists: perform installs the later one and undo the
 * earlier, both through setCurvePoints, and without an LFO both still report success. The wave
 * display calls differ first, so that a gesture which left the curve as it was yields no edit.
 */
#include "editor/curves/LFOCurveEdit.h"

#include <cmath>

namespace tq
{

LFOCurveEdit::LFOCurveEdit(LFO* lfoToEdit, std::vector<CurvePoint> pointsBefore,
                           std::vector<CurvePoint> pointsAfter)
    : lfo(lfoToEdit)
    , before(std::move(pointsBefore))
    , after(std::move(pointsAfter))
{
}

bool LFOCurveEdit::perform()
{
    if (lfo != nullptr)
        lfo->setCurvePoints(after);
    return true;
}

bool LFOCurveEdit::undo()
{
    if (lfo != nullptr)
        lfo->setCurvePoints(before);
    return true;
}

int LFOCurveEdit::getSizeInUnits()
{
    // Sixteen bytes a point, and a fixed 64 for the action itself.
    return 16 * (int)(before.size() + after.size() + 4);
}

bool LFOCurveEdit::differ(const std::vector<CurvePoint>& a, const std::vector<CurvePoint>& b)
{
    if (a.size() != b.size())
        return true;
    constexpr float tolerance = 1.0e-6f;
    // The sizes match by now, so one index is valid in both lists.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].x - b[i].x) >= tolerance || std::abs(a[i].y - b[i].y) >= tolerance ||
            std::abs(a[i].tension - b[i].tension) >= tolerance || a[i].type != b[i].type)
            return true;
    return false;
}

} // namespace tq
