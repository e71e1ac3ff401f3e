#pragma once

#include "engine/BlockTempo.h"
#include "engine/EngineParams.h"
#include "engine/LFO.h"
#include "engine/LFORouting.h"

#include <array>

namespace tq
{

constexpr int numGlobalLFOs = 3;

// Advances the three global LFOs by one block and publishes what they modulate:
// the 64 modulation sums and the peak of each LFO's table, in `params`.
//
// Each LFO is sampled once, at the phase the block starts with, so its
// modulation is constant for the block. An LFO that drives no destination is
// left alone (phase, rate and wave frozen) and reports a peak of 1. The sums are
// not limited: every reader limits the parameter and its sum together.
//
// Audio thread only. Reads the curve tables lock-free and never takes an LFO's
// mutex, so a wave change is only recorded here (waveIndex); rebuilding the
// curve is the business of the thread that changed the wave. The tempo is asked
// for only when an active LFO is synced.
void advanceGlobalLFOs(std::array<LFO, numGlobalLFOs>& lfos,
                       const std::array<LFORouting, numGlobalLFOs>& routing, EngineParams& params,
                       int numSamples, BlockTempo& tempo);

} // namespace tq
