#pragma once

#include "engine/SimdPack.h"

// Sine, tangent, powers of two and powers for the packs, written once on the
// pack operations and so built for each instruction set. Each is within a
// few float roundings of the standard library's over the range it documents:
// far inside the -100 dB the voice's output keeps to, without the standard
// functions' general range handling.

namespace tq::simd::TQ_SIMD_ARCH
{
namespace detail
{
// The sine and cosine of x reduced to a quarter turn r in [-pi/4, pi/4] and
// the quarter turns q taken off. pi/2 is taken off in three parts, the first
// two short enough that their products with q stay exact for |x| < 1e5.
struct Reduced
{
    Pack sine, cosine;
    Ints quarter;
};

inline Reduced reduce(Pack x) noexcept
{
    const Ints q = roundToInts(x * Pack::broadcast(0.636619772367581f)); // 2 / pi
    const Pack qf = toPack(q);
    Pack r = x - qf * Pack::broadcast(1.5703125f);
    r = r - qf * Pack::broadcast(4.837512969970703125e-4f);
    r = r - qf * Pack::broadcast(7.54978995489188216e-8f);

    const Pack z = r * r;
    Pack s = fma(z, Pack::broadcast(-1.9515295891e-4f), Pack::broadcast(8.3321608736e-3f));
    s = fma(s, z, Pack::broadcast(-1.6666654611e-1f));
    s = fma(s * z, r, r);

    Pack c = fma(z, Pack::broadcast(2.443315711809948e-5f), Pack::broadcast(-1.388731625493765e-3f));
    c = fma(c, z, Pack::broadcast(4.166664568298827e-2f));
    c = fma(c * z, z, Pack::broadcast(1.0f) - Pack::broadcast(0.5f) * z);
    return { s, c, q };
}

} // namespace detail

// sin(x) for |x| < 1e5 radians, within 2e-7 of std::sin.
inline Pack sin(Pack x) noexcept
{
    const auto [s, c, q] = detail::reduce(x);
    const Ints zero = broadcastInt(0);
    // Odd quarters swap sine and cosine; the second half turn flips the sign.
    const Pack value = select(equal(q & broadcastInt(1), zero), s, c);
    const Ints sign = shiftLeft<30>(q & broadcastInt(2)); // bit 1 of q to the sign bit
    return asPack(asInts(value) ^ sign);
}

// tan(x) for |x| < 1e5 radians away from its poles, within 1e-6 of std::tan
// relative to its value.
inline Pack tan(Pack x) noexcept
{
    const auto [s, c, q] = detail::reduce(x);
    const Mask even = equal(q & broadcastInt(1), broadcastInt(0));
    // tan(r + q pi/2) is tan r for even q and -cot r for odd q.
    const Pack numerator = select(even, s, Pack::broadcast(0.0f) - c);
    const Pack denominator = select(even, c, s);
    return numerator / denominator;
}

// 2^x, within 2 float roundings of std::exp2; x is limited to the normal
// floats' exponents, -126..127.
inline Pack exp2(Pack x) noexcept
{
    x = min(max(x, Pack::broadcast(-126.0f)), Pack::broadcast(127.0f));
    const Ints n = roundToInts(x);
    const Pack f = x - toPack(n); // -0.5..0.5

    // 2^f = e^(f ln 2) by its series to the seventh power: the next term is
    // below 6e-9 there.
    Pack p = Pack::broadcast(1.525273380405984e-5f);
    p = fma(p, f, Pack::broadcast(1.540353039338161e-4f));
    p = fma(p, f, Pack::broadcast(1.333355814642844e-3f));
    p = fma(p, f, Pack::broadcast(9.618129107628477e-3f));
    p = fma(p, f, Pack::broadcast(5.550410866482158e-2f));
    p = fma(p, f, Pack::broadcast(2.402265069591007e-1f));
    p = fma(p, f, Pack::broadcast(6.931471805599453e-1f));
    p = fma(p, f, Pack::broadcast(1.0f));

    const Pack scale = asPack(shiftLeft<23>(n + broadcastInt(127)));
    return p * scale;
}

// log2(x) of positive normal floats, within 2e-7 of std::log2.
inline Pack log2(Pack x) noexcept
{
    const Ints bitsOfX = asInts(x);
    Ints exponent = shiftRight<23>(bitsOfX) - broadcastInt(127);
    Pack m = asPack((bitsOfX & broadcastInt(0x007fffff)) | broadcastInt(0x3f800000)); // 1..2

    // Mantissas past sqrt 2 are halved, so that m lies around 1.
    const Mask high = m > Pack::broadcast(1.41421356f);
    m = select(high, m * Pack::broadcast(0.5f), m);
    exponent = exponent + (asInts(Pack{ high.v }) & broadcastInt(1));

    // log2 m = 2 / ln 2 (t + t^3/3 + t^5/5 + ...) with t = (m-1)/(m+1), |t| < 0.172.
    const Pack t = (m - Pack::broadcast(1.0f)) / (m + Pack::broadcast(1.0f));
    const Pack z = t * t;
    Pack p = Pack::broadcast(1.0f / 9.0f);
    p = fma(p, z, Pack::broadcast(1.0f / 7.0f));
    p = fma(p, z, Pack::broadcast(1.0f / 5.0f));
    p = fma(p, z, Pack::broadcast(1.0f / 3.0f));
    p = fma(p, z, Pack::broadcast(1.0f));
    return fma(p * t, Pack::broadcast(2.8853900817779268f), toPack(exponent)); // 2 / ln 2
}

// x^y for positive normal x and |y log2 x| <= 126, within 2e-7 |y log2 x|
// of std::pow relative to its value; 0 for x <= 0.
inline Pack pow(Pack x, Pack y) noexcept
{
    const Mask positive = x > Pack::broadcast(0.0f);
    const Pack safe = select(positive, x, Pack::broadcast(1.0f));
    return select(positive, exp2(y * log2(safe)), Pack::broadcast(0.0f));
}

} // namespace tq::simd::TQ_SIMD_ARCH
