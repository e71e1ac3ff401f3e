#pragma once

#include "engine/StateVariableFilter.h"

#include <array>

namespace tq
{

// One run of the voice filter for several notes side by side. Each lane is one
// note's stereo pair; the lanes share the filter type, and each has its own
// coefficients for every sample of the run.
struct FilterLanes
{
    static constexpr int maxLanes = 16;
    int count = 0;
    int type = 0; // StateVariableFilter::Type, limited to 0..3 as processSample does
    std::array<StateVariableFilter::State, 2>* states[maxLanes] = {};
    // Per lane, one entry per sample of the run.
    const double* a1[maxLanes] = {};
    const double* a2[maxLanes] = {};
    const double* a3[maxLanes] = {};
    const double* k[maxLanes] = {};
    float* left[maxLanes] = {};
    float* right[maxLanes] = {}; // filtered in place
};

} // namespace tq
