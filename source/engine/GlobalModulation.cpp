/*
 * Adds up the contributions of the LFOs per destination for one block. The sums gather in a local
 * array across LFOs and slots and are stored in params only at the end, so a half-added sum is
 * never stored.
 */
#include "engine/GlobalModulation.h"

#include "engine/ParamRead.h"
#include "engine/SyncBeatTable.h"

namespace tq
{

namespace
{
int destinationOf(const LFORouting& routing, size_t slot) noexcept
{
    return readIndex(routing.dest[slot]);
}

// Amounts are not looked at: a slot with a destination and an amount of 0 still keeps its LFO
// running.
bool drivesAnything(const LFORouting& routing) noexcept
{
    for (size_t slot = 0; slot < (size_t)LFORouting::numSlots; ++slot)
        if (destinationOf(routing, slot) > 0)
            return true;
    return false;
}

float rateOf(const LFORouting& routing, BlockTempo& tempo)
{
    const int sync = readIndex(routing.sync);
    return sync > 0 ? lfoSyncRateHz(sync, tempo.get()) : readParam(routing.rate);
}
} // namespace

void advanceGlobalLFOs(std::array<LFO, numGlobalLFOs>& lfos,
                       const std::array<LFORouting, numGlobalLFOs>& routing, EngineParams& params,
                       int numSamples, BlockTempo& tempo)
{
    // Index d holds destination d; index 0 ("None") is never added to.
    std::array<float, NumDestinations> sums{};

    for (size_t n = 0; n < (size_t)numGlobalLFOs; ++n)
    {
        auto& lfo = lfos[n];
        const auto& r = routing[n];

        if (!drivesAnything(r))
        {
            params.lfoPeak[n].store(1.0f);
            continue;
        }

        lfo.rate = (double)rateOf(r, tempo);
        lfo.waveIndex.store(readIndex(r.wave));

        float value = 0.0f;
        {
            // Peak and value come from one view of the table, so they belong to the same curve.
            const auto table = lfo.readTable();
            params.lfoPeak[n].store(table[LFO::peakIndex]);
            value = LFO::interpolate(table.data(), lfo.phase.load());
        }
        lfo.advance(numSamples);

        for (size_t slot = 0; slot < (size_t)LFORouting::numSlots; ++slot)
        {
            const int d = destinationOf(r, slot);
            // Guards the index into sums; slots or LFOs sharing a destination add up there.
            if (d >= 1 && d < NumDestinations)
                sums[(size_t)d] += readParam(r.amt[slot]) * value;
        }
    }

    // Destination 1 lands in modulation[0]. Zeros are stored too, which clears a destination no
    // longer routed.
    for (size_t d = 1; d < sums.size(); ++d)
        params.modulation[d - 1].store(sums[d]);
}

} // namespace tq
