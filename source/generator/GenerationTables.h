#pragma once

#include "engine/LFODest.h"

#include <array>

// The tables a random patch is drawn from: weights of the operator waves,
// ratios, algorithms and filter types, the LFO destinations a random slot may
// take, and per envelope archetype (0 and 1 short, 3 sustained, 2 and 4 slow)
// the envelope ranges, the motion of reverb and LFOs and the recipe chances.
namespace tq::generation
{

struct Range
{
    float lo, hi;
};

// ---- Weight tables -------------------------------------------------------

inline constexpr float operatorWaveWeights[] = { 48, 6, 4, 4, 3, 35, 0 }; // Noise never
inline constexpr float algorithmWeights[] = { 40, 7, 1.5f, 17, 1.5f, 33 };
inline constexpr float filterTypeWeights[] = { 78, 5, 17, 0 }; // Notch never
inline constexpr int numCoarse = 49;

// Ratios 0.5 and 1 dominate; the inharmonic high ratios share a thin tail.
inline const std::array<float, numCoarse>& modulatorCoarseWeights()
{
    static const auto weights = []
    {
        std::array<float, numCoarse> w{};
        const float head[] = { 22, 35, 15, 2, 4, 1, 1, 1, 4 };
        for (int i = 0; i < 9; ++i)
            w[(size_t)i] = head[i];
        for (int i = 9; i <= 40; ++i)
            w[(size_t)i] = 15.0f / 32.0f;
        return w;
    }();
    return weights;
}

inline const std::array<float, numCoarse>& carrierCoarseWeights()
{
    static const auto weights = []
    {
        std::array<float, numCoarse> w{};
        const float head[] = { 30, 34, 12, 8, 8 };
        for (int i = 0; i < 5; ++i)
            w[(size_t)i] = head[i];
        for (int i = 5; i <= 16; ++i)
            w[(size_t)i] = 2.0f / 3.0f;
        return w;
    }();
    return weights;
}

inline constexpr int randomLfoDestinations[] = {
    tq::LFODest::Cutoff, tq::LFODest::Res,    tq::LFODest::Mod1Lvl, tq::LFODest::Mod2Lvl,
    tq::LFODest::Drive,  tq::LFODest::Noise,  tq::LFODest::Spread,  tq::LFODest::Fold,
    tq::LFODest::M1Fine, tq::LFODest::M2Fine, tq::LFODest::Drift,   tq::LFODest::CarFine,
    tq::LFODest::Vortex, tq::LFODest::Helix,  tq::LFODest::Plasma
};

// ---- Archetype tables ----------------------------------------------------

inline constexpr int numArchetypes = 5;

// Modulator envelopes: attack, decay, sustain, release.
inline constexpr Range modulatorEnvelope[numArchetypes][4] = {
    { { 0.0f, 0.005f }, { 0.02f, 0.25f }, { 0.0f, 0.15f }, { 0.01f, 0.15f } },
    { { 0.0f, 0.01f }, { 0.05f, 0.4f }, { 0.0f, 0.3f }, { 0.05f, 0.3f } },
    { { 0.1f, 1.5f }, { 0.2f, 1.0f }, { 0.5f, 1.0f }, { 0.3f, 2.0f } },
    { { 0.0f, 0.02f }, { 0.05f, 0.5f }, { 0.3f, 0.9f }, { 0.05f, 0.5f } },
    { { 0.3f, 2.0f }, { 0.5f, 2.0f }, { 0.2f, 0.8f }, { 0.5f, 3.0f } },
};

enum class Sustain
{
    zero,
    full,
    mixed
};

struct CarrierEnvelope
{
    Range attack, decay;
    Sustain sustain;
    Range release;
    bool skewedRelease; // a Kumaraswamy-skewed release held within the range, else uniform
};

inline constexpr CarrierEnvelope carrierEnvelope[numArchetypes] = {
    { { 0.0f, 0.003f }, { 0.05f, 0.4f }, Sustain::zero, { 0.01f, 0.1f }, true },
    { { 0.0f, 0.005f }, { 0.08f, 0.5f }, Sustain::mixed, { 0.05f, 0.3f }, true },
    { { 0.15f, 1.5f }, { 0.3f, 1.5f }, Sustain::full, { 0.5f, 3.0f }, false },
    { { 0.0f, 0.01f }, { 0.1f, 0.6f }, Sustain::mixed, { 0.1f, 0.6f }, true },
    { { 0.5f, 3.0f }, { 1.0f, 3.0f }, Sustain::mixed, { 1.0f, 5.0f }, false },
};

struct Motion
{
    float reverbChance;
    Range reverbMix;
    Range lfoRate;
    const int* lfoSyncs;
    int numLfoSyncs;
};

inline constexpr int fastSyncs[] = { 6, 7, 8, 9, 10, 11, 12 }; // 1/4 .. 1/16T
inline constexpr int slowSyncs[] = { 1, 2, 3, 4, 5 };          // 8 bar .. 1/2
inline constexpr int steadySyncs[] = { 5, 6, 7, 8, 11 };       // 1/2, 1/4, 1/8, 1/16, 1/8T

inline constexpr Motion motion[numArchetypes] = {
    { 0.85f, { 0.1f, 0.3f }, { 2.0f, 14.0f }, fastSyncs, 7 },
    { 0.7f, { 0.08f, 0.28f }, { 1.5f, 10.0f }, fastSyncs, 7 },
    { 0.3f, { 0.1f, 0.4f }, { 0.1f, 2.5f }, slowSyncs, 5 },
    { 0.3f, { 0.1f, 0.4f }, { 0.8f, 7.0f }, steadySyncs, 5 },
    { 0.3f, { 0.1f, 0.4f }, { 0.05f, 1.2f }, slowSyncs, 5 },
};

// Recipe chances in percent per archetype; the rest of each row is no recipe.
struct RecipeChance
{
    int id;
    float percent;
};

inline constexpr RecipeChance recipeChances[numArchetypes][4] = {
    { { 2, 12 }, { 4, 8 } },
    { { 1, 12 }, { 3, 12 }, { 2, 8 } },
    { { 6, 22 }, { 4, 12 }, { 7, 10 } },
    { { 1, 8 }, { 3, 12 }, { 4, 10 }, { 7, 8 } },
    { { 6, 18 }, { 7, 14 }, { 1, 8 } },
};

} // namespace tq::generation
