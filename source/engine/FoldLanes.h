#pragma once

#include "engine/ShapingStages.h"

#include <array>

namespace tq
{
// One run of the DC blocker and fold for several notes side by side. Each
// lane is one note's stereo pair with its own fold amount for the run; lanes
// past maxLanes are left alone.
struct FoldLanes
{
    static constexpr int maxLanes = 16;
    int count = 0;
    std::array<DCBlocker, 2>* dc[maxLanes] = {};
    std::array<FoldStage, 2>* fold[maxLanes] = {};
    float amount[maxLanes] = {};
    float* left[maxLanes] = {};
    float* right[maxLanes] = {}; // in place
};
} // namespace tq
