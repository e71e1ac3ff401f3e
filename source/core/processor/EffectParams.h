/*
 * Holds pointers to the live parameter values and turns them into the plain settings structs the
 * effects take. The processor fills each group once by position, and the audio callback then
 * checks the switch and calls controls() for an effect that is to run. Pointers start null, so a
 * group exists before it is filled.
 */
#pragma once

#include "engine/DelayEffect.h"
#include "engine/LiquidEffect.h"
#include "engine/ParamRead.h"
#include "engine/ReverbEffect.h"
#include "engine/RubberEffect.h"

#include <atomic>

// Cached value pointers of each master effect's parameters, and what the audio
// callback reads from them once per block.

struct DelayParams
{
    // The order is part of the contract: cacheParameterPointers() assigns the group from a braced
    // list, and since all members share one type, a swapped pair would still compile.
    std::atomic<float>*on = nullptr, *time = nullptr, *sync = nullptr, *feed = nullptr, *damp = nullptr,
    *mix = nullptr, *ping = nullptr, *spread = nullptr;

    tq::DelayEffect::Controls controls() const noexcept
    {
        return { tq::readParam(time, 0.3f), tq::readParam(sync),      tq::readParam(feed, 0.3f),
                 tq::readParam(damp, 0.3f), tq::readParam(mix, 0.5f), tq::readParam(ping),
                 tq::readParam(spread) };
    }
};

struct ReverbParams
{
    std::atomic<float>*on = nullptr, *size = nullptr, *damp = nullptr, *mix = nullptr, *width = nullptr,
    *preDelay = nullptr;

    // Each value is loaded separately, so a change arriving midway may show partly in this block
    // and fully in the next.
    tq::ReverbEffect::Controls controls() const noexcept
    {
        return { tq::readParam(size, 0.3f), tq::readParam(damp, 0.5f), tq::readParam(mix, 0.5f),
                 tq::readParam(width, 1.0f), tq::readParam(preDelay) };
    }
};

struct LiquidParams
{
    std::atomic<float>*on = nullptr, *rate = nullptr, *depth = nullptr, *tone = nullptr, *feed = nullptr,
    *mix = nullptr;

    tq::LiquidEffect::Controls controls() const noexcept
    {
        return { tq::readParam(rate, 0.5f), tq::readParam(depth, 0.5f), tq::readParam(tone, 0.5f),
                 tq::readParam(feed, 0.2f), tq::readParam(mix, 0.6f) };
    }
};

struct RubberParams
{
    // Here mix precedes feed, the reverse of LiquidParams.
    std::atomic<float>*on = nullptr, *tone = nullptr, *stretch = nullptr, *warp = nullptr, *mix = nullptr,
    *feed = nullptr;

    tq::RubberEffect::Controls controls() const noexcept
    {
        return { tq::readParam(tone, 0.5f), tq::readParam(stretch, 0.3f), tq::readParam(warp),
                 tq::readParam(mix, 0.6f), tq::readParam(feed) };
    }
};

struct ShaperParams
{
    std::atomic<float>*on = nullptr, *sync = nullptr, *rate = nullptr, *depth = nullptr, *retrig = nullptr;
};
