#include <gtest/gtest.h>

#include "engine/XorShiftJump.h"

#include <cstdint>

// A jump leaves the generator where as many single draws would, for short and
// long jumps, from states whose bits differ widely.
TEST(XorShiftJump, LandsWhereTheDrawsOneByOneWould)
{
    for (const uint32_t seed : { 1u, 77777u, 12345u, 0x80000000u, 0xffffffffu, 0x12345678u })
        for (const unsigned steps : { 0u, 1u, 2u, 3u, 64u, 255u, 256u, 257u, 511u, 512u, 1024u, 5001u })
        {
            uint32_t drawn = seed;
            for (unsigned i = 0; i < steps; ++i)
                tq::advanceXorshift(drawn);
            uint32_t jumped = seed;
            tq::jumpXorshift(jumped, steps);
            EXPECT_EQ(jumped, drawn) << "seed " << seed << ", " << steps << " steps";
        }
}
