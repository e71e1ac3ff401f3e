/*
 * Holds the display texts of the modulation destinations in one list, built on the first call and
 * shared by reference afterwards.
 */
#include "engine/LFODest.h"

namespace tq
{

const juce::StringArray& lfoDestinationNames()
{
    // A text's position is its LFODest value, so "Pitch" at index 1 names Pitch = 1; inserting or
    // moving an entry needs the same change in the enum.
    static const juce::StringArray names{
        "None",    "Pitch",   "Cutoff",  "Res",     "Mod1Lvl", "Mod2Lvl", "Volume",  "Drive",   "Noise",
        "Spread",  "Fold",    "M1Fine",  "M2Fine",  "Drift",   "CarFine", "DlyTime", "DlyFeed", "DlyMix",
        "RevSize", "RevMix",  "LiqDpth", "LiqMix",  "RubWarp", "RubMix",  "PEnvAmt", "RevDamp", "RevWdth",
        "RevPdly", "DlyDamp", "DlySprd", "LiqRate", "LiqTone", "LiqFeed", "RubTone", "RubStr",  "RubFeed",
        "Porta",   "E1A",     "E1D",     "E1S",     "E1R",     "E2A",     "E2D",     "E2S",     "E2R",
        "E3A",     "E3D",     "E3S",     "E3R",     "PEA",     "PED",     "PES",     "PER",     "ShpRate",
        "ShpDep",  "M1Coar",  "M2Coar",  "CCoar",   "Tremor",  "Vein",    "Flux",    "Vortex",  "Helix",
        "Plasma",  "MacTime"
    };
    // This checks only the count, so two swapped names would pass.
    jassert(names.size() == NumDestinations);
    return names;
}

} // namespace tq
