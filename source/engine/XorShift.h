#pragma once

#include <cstdint>

namespace tq
{

// The engine's one random generator: a 32-bit xorshift (13, 17, 5). Every
// random process seeds it from a fixed value or a counter, so a render is
// reproducible for a given sample rate and parameter history.
constexpr std::uint32_t xorshift32(std::uint32_t x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// The seed that replaces a zero state: zero is the generator's fixed point.
constexpr std::uint32_t xorshiftZeroReplacement = 0x12345678u;

// Advances a state in place and never lets it lock at zero.
inline std::uint32_t advanceXorshift(std::uint32_t& state) noexcept
{
    state = xorshift32(state);
    if (state == 0)
        state = xorshiftZeroReplacement;
    return state;
}

} // namespace tq
