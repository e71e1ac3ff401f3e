#pragma once

#include <array>
#include <atomic>

namespace tq
{

// The parameter values that drive one global LFO: its rate and wave, its tempo
// sync and retrigger switch, and eight slots each adding amount x LFO value to
// one modulation destination. Filled once by the processor's pointer cache.
struct LFORouting
{
    static constexpr int numSlots = 8;

    std::atomic<float>* rate = nullptr;               // Hz
    std::atomic<float>* wave = nullptr;               // wave choice index
    std::atomic<float>* sync = nullptr;               // 0 free, else an LFO row of syncBeatTable
    std::atomic<float>* retrig = nullptr;             // switch
    std::array<std::atomic<float>*, numSlots> dest{}; // LFODest values 0..64
    std::array<std::atomic<float>*, numSlots> amt{};  // -1..1
};

} // namespace tq
