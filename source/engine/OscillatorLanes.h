#pragma once

#include "engine/Oscillator.h"

namespace tq
{

// One run of the phase stepping of several oscillators side by side (one
// operator of every sounding note, or both carriers of each). Each lane
// advances as Oscillator::advanceRun would advance it, to the bit; the waves
// are then made from the positions lane by lane.
struct OscillatorLanes
{
    static constexpr int maxLanes = 32;
    int count = 0;
    double inverseRate = 1.0 / 44100.0; // shared: every oscillator runs at the processor's rate

    Oscillator* osc[maxLanes] = {};
    // Per lane, one entry per sample of the run; pm, restart and wraps may be
    // null, as in Oscillator::Run, and increments too where the wave does
    // not read them (Oscillator::readsIncrements).
    const double* frequency[maxLanes] = {};
    const float* pm[maxLanes] = {};
    const double* restart[maxLanes] = {};
    double* wraps[maxLanes] = {};
    double* positions[maxLanes] = {};
    double* increments[maxLanes] = {};
};

} // namespace tq
