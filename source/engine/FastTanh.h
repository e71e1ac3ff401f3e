#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tq
{

// tanh of a float to within a few float roundings, without branches or
// library calls, so that loops over it vectorise: the library's tanh goes
// through expm1 and costs more than whole stages around it. The drive, the
// fold and the resonator effects' feedback all saturate through it; the
// operations are grouped so that the dependent chain stays short where it
// sits inside a feedback loop.
inline float fastTanh(float x) noexcept
{
    // tanh |x| = -m / (2 + m) with m = expm1(-2 |x|). Beyond |x| = 9 it rounds
    // to 1, so |x| is limited to 9. The limit works on the bit patterns, which
    // order like the values for non-negative floats, and without selects: the
    // compiler turns a select into branches around its constant side, and
    // branches keep loops over fastTanh from vectorising. A NaN's bits are
    // put back over the limit, so that NaN runs through and comes out as NaN.
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const uint32_t absoluteBits = bits & 0x7fffffffu;
    const auto nanMask = static_cast<uint32_t>(static_cast<int32_t>(0x7f800000u - absoluteBits) >> 31);
    const uint32_t limitedBits = std::min(absoluteBits, 0x41100000u) | (absoluteBits & nanMask); // 9.0f
    float magnitude;
    std::memcpy(&magnitude, &limitedBits, sizeof magnitude);
    const float y = -2.0f * magnitude;

    // expm1(y) = 2^n (expm1(r) + 1) - 1 with y = n ln 2 + r, |r| <= ln 2 / 2.
    // Adding 1.5 x 2^23 rounds y / ln 2 to a whole n, left in the low bits;
    // ln 2 is taken off in two parts so that r keeps its precision.
    constexpr float roundingShift = 12582912.0f;
    const float shifted = y * 1.44269504088896341f + roundingShift;
    const float nf = shifted - roundingShift;
    const float r = (y - nf * 0.693359375f) + nf * 2.12194440e-4f;

    // expm1(r) from its series to r^7, grouped in pairs to shorten the chain.
    const float r2 = r * r;
    const float inner = (0.5f + r * 1.6666667e-1f) +
                        r2 * ((4.1666668e-2f + r * 8.3333333e-3f) + r2 * (1.3888889e-3f + r * 1.9841270e-4f));
    const float series = r + r2 * inner;

    // 2^n from its exponent bits; n lies in -26..0, and the unsigned sums
    // keep NaN's arbitrary bits from overflowing.
    uint32_t shiftedBits, offsetBits;
    std::memcpy(&shiftedBits, &shifted, sizeof shiftedBits);
    std::memcpy(&offsetBits, &roundingShift, sizeof offsetBits);
    const uint32_t powerBits = (shiftedBits - offsetBits + 127u) << 23;
    float power;
    std::memcpy(&power, &powerBits, sizeof power);

    const float m = power * series + (power - 1.0f);
    return std::copysign(-m / (2.0f + m), x);
}

} // namespace tq
