/*
 * Looks up the beats of a sync choice and settles the tempo to time them by.
 */
#include "engine/SyncBeatTable.h"

#include <cmath>

namespace tq
{

namespace
{
template <std::size_t N>
float syncedRow(const std::array<float, N>& column, int syncIndex)
{
    // Index 0 or below reads row 1, so lfo gives 32 beats, not 0.
    return column[(std::size_t)juce::jlimit(1, (int)N - 1, syncIndex)];
}
} // namespace

float hostTempoOrDefault(const juce::Optional<double>& hostBpm)
{
    if (hostBpm.hasValue())
    {
        const auto bpm = (float)*hostBpm;
        // Tested after narrowing, as a huge double can become infinite.
        if (std::isfinite(bpm) && bpm > 0.0f)
            return bpm;
    }
    return defaultSyncTempo;
}

float lfoSyncBeats(int syncIndex)
{
    return syncedRow(syncBeatTable.lfo, syncIndex);
}
float delaySyncBeats(int syncIndex)
{
    return syncedRow(syncBeatTable.delay, syncIndex);
}
float shaperSyncBeats(int syncIndex)
{
    return syncedRow(syncBeatTable.shaper, syncIndex);
}

} // namespace tq
