#pragma once

namespace tq
{

// One point of an LFO curve. The segment that starts here runs to the next
// point, either bent by `tension` or, for a step, holding `y` until then.
struct CurvePoint
{
    static constexpr int bendType = 0;
    static constexpr int stepType = 1;

    float x = 0.0f;       // position in the cycle, 0..1
    float y = 0.0f;       // value, 0..1
    float tension = 0.0f; // -1..1, positive bends the segment up
    int type = bendType;
};

} // namespace tq
