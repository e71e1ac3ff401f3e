#pragma once

#include <array>

// The stock shapes of the volume shaper's shape list, in list order (item id
// = index + 1): a name and the 32 step levels 0..1.
struct ShaperShape
{
    const char* name;
    std::array<float, 32> steps;
};

inline constexpr int numShaperShapes = 15;

extern const std::array<ShaperShape, numShaperShapes> shaperShapePresets;
