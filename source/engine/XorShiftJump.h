#pragma once

#include "engine/XorShift.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tq
{

// Moving the engine's generator on by many draws at once, to the state the
// draws one by one would leave. A xorshift step is linear over the state's
// bits, so 2^k steps are one 32 x 32 bit matrix, kept as eight nibble tables:
// applying it costs eight look-ups. A state that is not zero never becomes
// zero, so the zero replacement plays no part.
namespace xorshiftjump
{
using Columns = std::array<uint32_t, 32>;     // the image of each single bit
using Nibbles = std::array<uint32_t, 8 * 16>; // [nibble x 16 + value]

// Jumps of up to 2^(maxPower + 1) - 1 steps take one matrix per set bit;
// longer ones repeat the largest.
constexpr int maxPower = 8;

constexpr uint32_t times(const Columns& columns, uint32_t state) noexcept
{
    uint32_t result = 0;
    for (size_t b = 0; b < columns.size(); ++b)
        if (((state >> b) & 1u) != 0)
            result ^= columns[b];
    return result;
}

constexpr uint32_t times(const Nibbles& table, uint32_t state) noexcept
{
    uint32_t result = 0;
    for (size_t n = 0; n < 8; ++n)
        result ^= table[n * 16 + ((state >> (4 * n)) & 15u)];
    return result;
}

constexpr std::array<Nibbles, maxPower + 1> makeTables() noexcept
{
    std::array<Nibbles, maxPower + 1> tables{};
    Columns power{};
    for (size_t b = 0; b < power.size(); ++b)
        power[b] = xorshift32(1u << b);
    for (auto& table : tables)
    {
        for (size_t n = 0; n < 8; ++n)
            for (uint32_t v = 0; v < 16; ++v)
                table[n * 16 + v] = times(power, v << (4 * n));
        Columns squared{};
        for (size_t b = 0; b < power.size(); ++b)
            squared[b] = times(power, power[b]);
        power = squared;
    }
    return tables;
}

inline constexpr std::array<Nibbles, maxPower + 1> tables = makeTables();
} // namespace xorshiftjump

// The state `steps` draws of advanceXorshift would leave.
inline void jumpXorshift(uint32_t& state, unsigned steps) noexcept
{
    using namespace xorshiftjump;
    constexpr unsigned largest = 1u << maxPower;
    for (; steps > 2 * largest - 1; steps -= largest)
        state = times(tables[maxPower], state);
    for (size_t k = 0; steps != 0; ++k, steps >>= 1)
        if ((steps & 1u) != 0)
            state = times(tables[k], state);
}

} // namespace tq
