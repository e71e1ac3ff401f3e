#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace tq
{

// Beats per cycle of every tempo-sync choice. Row 0 of each column is "Free"
// (not synced) and is never looked up; it holds 0.
struct SyncBeatTable
{
    // "8 bar", "4 bar", "2 bar", "1 bar", "1/2", "1/4", "1/8", "1/16", "1/32", "1/4T", "1/8T", "1/16T"
    std::array<float, 13> lfo;
    // "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/4T", "1/8T", "1/16T"
    std::array<float, 10> delay;
    std::array<float, 10> shaper;
};

inline constexpr SyncBeatTable syncBeatTable{
    { 0.0f, 32.0f, 16.0f, 8.0f, 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f, 2.0f / 3.0f, 1.0f / 3.0f,
      1.0f / 6.0f },
    { 0.0f, 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f, 2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 6.0f },
    { 0.0f, 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f, 2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 6.0f },
};

// Tempo assumed when the host reports none.
constexpr float defaultSyncTempo = 120.0f;

// The host's tempo in beats per minute, or the default when it reports none.
// A tempo that is not a positive number counts as none, so that synced times
// stay finite.
float hostTempoOrDefault(const juce::Optional<double>& hostBpm);

// Cycles per second of a cycle lasting `beats` at `tempo`.
inline float syncRateHz(float beats, float tempo)
{
    return tempo / (beats * 60.0f);
}

// Seconds of `beats` at `tempo`.
inline float syncSeconds(float beats, float tempo)
{
    return beats * 60.0f / tempo;
}

// Column lookups. An index outside the synced rows is limited to them.
float lfoSyncBeats(int syncIndex);
float delaySyncBeats(int syncIndex);
float shaperSyncBeats(int syncIndex);

inline float lfoSyncRateHz(int syncIndex, float tempo)
{
    return syncRateHz(lfoSyncBeats(syncIndex), tempo);
}
inline float delaySyncSeconds(int syncIndex, float tempo)
{
    return syncSeconds(delaySyncBeats(syncIndex), tempo);
}
inline float shaperSyncRateHz(int syncIndex, float tempo)
{
    return syncRateHz(shaperSyncBeats(syncIndex), tempo);
}

} // namespace tq
