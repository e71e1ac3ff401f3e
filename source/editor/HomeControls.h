#pragma once

#include "core/processor/ParameterIds.h"
#include "engine/LFODest.h"

// The home page's controls: six knobs on an ellipse around the visualiser and
// four effect switches with mix knobs on a wider one below it. Angles are in
// degrees, counter-clockwise from the right.
struct HomeKnobSpec
{
    const char* parameter;
    const char* label;
    tq::LFODest destination;
    float angleDegrees;
};

inline constexpr HomeKnobSpec homeKnobSpecs[] = {
    { tq::paramIds::volume, "Volume", tq::Volume, 330.0f },
    { tq::paramIds::drive, "Drive", tq::Drive, 30.0f },
    { tq::paramIds::vortex, "Vortex", tq::Vortex, 150.0f },
    { tq::paramIds::plasma, "Plasma", tq::Plasma, 210.0f },
    { tq::paramIds::dispAmt, "Fold", tq::Fold, 0.0f },
    { tq::paramIds::helix, "Helix", tq::Helix, 180.0f },
};

struct EffectSwitchSpec
{
    const char* onParameter;
    const char* mixParameter;
    const char* name;
    tq::LFODest destination;
    float angleDegrees;
};

inline constexpr EffectSwitchSpec effectSwitchSpecs[] = {
    { tq::paramIds::dlyOn, tq::paramIds::dlyMix, "Delay", tq::DlyMix, 252.0f },
    { tq::paramIds::revOn, tq::paramIds::revMix, "Reverb", tq::RevMix, 264.0f },
    { tq::paramIds::liqOn, tq::paramIds::liqMix, "Liquid", tq::LiqMix, 276.0f },
    { tq::paramIds::rubOn, tq::paramIds::rubMix, "Rubber", tq::RubMix, 288.0f },
};
