#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// Modulation destinations of the LFO slots. The value is the index of the
// slot's destination choice; element d-1 of EngineParams::modulation is the
// sum for destination d.
// Ten destinations a row, as the display names are grouped.
// clang-format off
enum LFODest : int
{
    None = 0,
    Pitch, Cutoff, Res, Mod1Lvl, Mod2Lvl, Volume, Drive, Noise, Spread, Fold,
    M1Fine, M2Fine, Drift, CarFine, DlyTime, DlyFeed, DlyMix, RevSize, RevMix, LiqDpth,
    LiqMix, RubWarp, RubMix, PEnvAmt, RevDamp, RevWdth, RevPdly, DlyDamp, DlySprd, LiqRate,
    LiqTone, LiqFeed, RubTone, RubStr, RubFeed, Porta, E1A, E1D, E1S, E1R,
    E2A, E2D, E2S, E2R, E3A, E3D, E3S, E3R, PEA, PED,
    PES, PER, ShpRate, ShpDep, M1Coar, M2Coar, CCoar, Tremor, Vein, Flux,
    Vortex, Helix, Plasma, MacTime,
    NumDestinations // 65, including None
};
// clang-format on

constexpr int numModTargets = NumDestinations - 1;

// The display names in value order: the choice texts of the slot destinations.
const juce::StringArray& lfoDestinationNames();

} // namespace tq
