/*
 * Supplies the point list for each wave choice; the constructor takes index 0 without passing
 * through applyCurve, so every list must already be sorted from x 0 to 1 and end on its starting
 * value.
 */
#include "engine/LFO.h"

namespace tq
{

std::vector<CurvePoint> LFO::defaultCurveForWave(int waveIndex)
{
    // Jumps are segments 0.001 wide, so every wave is an ordinary curve.
    switch (waveIndex)
    {
        case 0: // "Sine"
            // Halfway up the first segment, tension 0.418 bends 0.5 to 0.709, giving about 0.855
            // where a true sine has 0.854. evaluateCurve negates it on falling segments.
            return { { 0.0f, 0.5f, 0.418f, 0 },
                     { 0.25f, 1.0f, 0.418f, 0 },
                     { 0.5f, 0.5f, -0.418f, 0 },
                     { 0.75f, 0.0f, -0.418f, 0 },
                     { 1.0f, 0.5f, 0.0f, 0 } };
        case 1: // "Tri"
            return { { 0.0f, 0.5f }, { 0.25f, 1.0f }, { 0.5f, 0.5f }, { 0.75f, 0.0f }, { 1.0f, 0.5f } };
        case 2: // "Saw"
            return { { 0.0f, 0.0f }, { 0.999f, 1.0f }, { 1.0f, 0.0f } };
        case 3: // "Sq"
            return { { 0.0f, 1.0f }, { 0.499f, 1.0f }, { 0.5f, 0.0f }, { 0.999f, 0.0f }, { 1.0f, 1.0f } };
        case 4: // "S&H"
            return { { 0.0f, 0.2f },   { 0.249f, 0.2f }, { 0.25f, 0.8f },  { 0.499f, 0.8f }, { 0.5f, 0.4f },
                     { 0.749f, 0.4f }, { 0.75f, 0.6f },  { 0.999f, 0.6f }, { 1.0f, 0.2f } };
        case 6: // "SawDn"
            return { { 0.0f, 1.0f }, { 0.999f, 0.0f }, { 1.0f, 1.0f } };
        case 5: // "Custom" starts flat
        default:
            return { { 0.0f, 0.5f }, { 1.0f, 0.5f } };
    }
}

} // namespace tq
