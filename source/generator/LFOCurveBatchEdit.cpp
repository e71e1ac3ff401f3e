#include "generator/LFOCurveBatchEdit.h"

#include <cstdint>

std::vector<tq::CurvePoint> copyCurvePoints(const tq::LFO& lfo)
{
    return lfo.getCurvePoints();
}

namespace tq
{

LFOCurveBatchEdit::LFOCurveBatchEdit(const LFOs& lfosToEdit, int actionPhase, Curves curvesToApply)
    : lfos(lfosToEdit)
    , phase(actionPhase)
    , curves(std::move(curvesToApply))
{
}

bool LFOCurveBatchEdit::perform()
{
    if (phase == afterPhase)
        applyBatchCurves();
    return true;
}

bool LFOCurveBatchEdit::undo()
{
    if (phase == beforePhase)
        applyBatchCurves();
    return true;
}

int LFOCurveBatchEdit::getSizeInUnits()
{
    // A point counts as its four 32-bit fields, whatever padding a compiler adds.
    constexpr size_t bytesPerPoint = 4 * sizeof(std::int32_t);

    size_t bytes = sizeof(*this);
    for (const auto& curve : curves)
        if (curve.has_value())
            bytes += curve->size() * bytesPerPoint;
    return (int)bytes;
}

void LFOCurveBatchEdit::applyBatchCurves()
{
    // One LFO at a time, each under its own mutex inside setCurvePoints, which
    // also gives the curve its ends, limits and closed cycle.
    for (size_t i = 0; i < lfos.size(); ++i)
        if (lfos[i] != nullptr && curves[i].has_value())
            lfos[i]->setCurvePoints(*curves[i]);
}

} // namespace tq
