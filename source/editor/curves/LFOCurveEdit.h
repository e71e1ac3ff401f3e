#pragma once

#include "engine/CurvePoint.h"
#include "engine/LFO.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace tq
{

// One change of an LFO's curve made in the editor: a finished gesture on the
// wave display, a reset, or the default curve a wave change put in place of
// the one before. Curves are not parameters, so the state tree's undo cannot
// restore them; this action holds both point lists.
class LFOCurveEdit : public juce::UndoableAction
{
public:
    LFOCurveEdit(LFO* lfoToEdit, std::vector<CurvePoint> pointsBefore, std::vector<CurvePoint> pointsAfter);

    // The undo manager performs an action at once, when the curve after is
    // usually in place already: setting it again changes nothing.
    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

    // False when the lists have the same length and every pair agrees in x, y
    // and tension within 1e-6 and in type exactly.
    static bool differ(const std::vector<CurvePoint>& a, const std::vector<CurvePoint>& b);

private:
    LFO* lfo;
    std::vector<CurvePoint> before, after;
};

} // namespace tq
