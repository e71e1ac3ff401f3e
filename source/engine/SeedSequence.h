#pragma once

#include <cstdint>

namespace tq
{

// The random seeds a synthesiser's oscillators draw, one after another as
// they are built, so that its oscillators differ from each other. Every
// synthesiser owns a sequence of its own starting from the same value: a
// plug-in instance then sounds the same whatever the process built before it.
class SeedSequence
{
public:
    static constexpr std::uint32_t firstSeed = 0x12345678u;
    static constexpr std::uint32_t step = 0x9E3779B9u; // the golden ratio's 32-bit fraction

    // The next seed; the sequence moves on by one step.
    std::uint32_t next() noexcept
    {
        const std::uint32_t seed = value;
        value += step;
        return seed;
    }

private:
    std::uint32_t value = firstSeed;
};

} // namespace tq
