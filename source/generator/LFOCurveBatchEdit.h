#pragma once

#include "engine/CurvePoint.h"
#include "engine/LFO.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <optional>
#include <vector>

// A copy of an LFO's curve points, taken under its mutex.
std::vector<tq::CurvePoint> copyCurvePoints(const tq::LFO& lfo);

namespace tq
{

// One half of the bracket around the LFO curve changes of a generated patch.
//
// Curves are not parameters, so the state tree's undo cannot restore them. A
// transaction that changes curves therefore starts with a "before" action
// holding the old curves, which acts only when undone, and ends with an
// "after" action holding the new ones, which acts only when performed: undo
// runs the transaction backwards and ends on the old curves, redo runs it
// forwards and ends on the new ones.
class LFOCurveBatchEdit : public juce::UndoableAction
{
public:
    using LFOs = std::array<LFO*, 3>;
    // An empty entry leaves that LFO alone.
    using Curves = std::array<std::optional<std::vector<CurvePoint>>, 3>;

    static constexpr int beforePhase = 0;
    static constexpr int afterPhase = 1;

    LFOCurveBatchEdit(const LFOs& lfosToEdit, int actionPhase, Curves curvesToApply);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

private:
    void applyBatchCurves();

    LFOs lfos;
    int phase;
    Curves curves;
};

} // namespace tq
