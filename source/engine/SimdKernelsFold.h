#pragma once

// The voice's DC blocker and wave folder for many notes side by side,
// included by SimdKernelsBody.h for each instruction set. A pack holds one
// channel of each of several notes (left and right of a note next to each
// other), so the per-sample recursions of several notes wait on their sines
// together instead of one after another.

#include "engine/FoldLanes.h"
#include "engine/SimdMath.h"

namespace tq::simd::TQ_SIMD_ARCH
{
namespace
{
namespace fold
{
constexpr int maxChannels = 2 * FoldLanes::maxLanes;
constexpr int maxGroups = maxChannels / Pack::size;
// Samples turned side by side at a time: the frame of all channels stays in
// the first-level cache.
constexpr int chunk = 64;

// A pack's channels as doubles, for the DC blocker, which stays the scalar
// one to the bit: (x - x1) + pole y1 rounded after each operation (the AVX2
// build is compiled without contraction into multiply-adds).
#if defined(__AVX2__) && defined(__FMA__)
using Half = __m256d;
constexpr int halfSize = 4;
inline Half add(Half a, Half b) noexcept
{
    return _mm256_add_pd(a, b);
}
inline Half sub(Half a, Half b) noexcept
{
    return _mm256_sub_pd(a, b);
}
inline Half mul(Half a, Half b) noexcept
{
    return _mm256_mul_pd(a, b);
}
inline Half loadHalf(const double* p) noexcept
{
    return _mm256_loadu_pd(p);
}
inline void storeHalf(Half a, double* p) noexcept
{
    _mm256_storeu_pd(p, a);
}
inline void widen(Pack x, Half& lo, Half& hi) noexcept
{
    lo = _mm256_cvtps_pd(_mm256_castps256_ps128(x.v));
    hi = _mm256_cvtps_pd(_mm256_extractf128_ps(x.v, 1));
}
inline Pack narrow(Half lo, Half hi) noexcept
{
    return { _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(lo)), _mm256_cvtpd_ps(hi), 1) };
}
#else
using Half = __m128d;
constexpr int halfSize = 2;
inline Half add(Half a, Half b) noexcept
{
    return _mm_add_pd(a, b);
}
inline Half sub(Half a, Half b) noexcept
{
    return _mm_sub_pd(a, b);
}
inline Half mul(Half a, Half b) noexcept
{
    return _mm_mul_pd(a, b);
}
inline Half loadHalf(const double* p) noexcept
{
    return _mm_loadu_pd(p);
}
inline void storeHalf(Half a, double* p) noexcept
{
    _mm_storeu_pd(p, a);
}
inline void widen(Pack x, Half& lo, Half& hi) noexcept
{
    lo = _mm_cvtps_pd(x.v);
    hi = _mm_cvtps_pd(_mm_movehl_ps(x.v, x.v));
}
inline Pack narrow(Half lo, Half hi) noexcept
{
    return { _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)) };
}
#endif

// fastTanh on packs, operation for operation (FastTanh.h gives the reasons).
inline Pack tanh(Pack x) noexcept
{
    const Ints absoluteBits = asInts(x) & broadcastInt(0x7fffffff);
    const Ints nanMask = shiftRight<31>(broadcastInt(0x7f800000) - absoluteBits);
    // The smaller of the bits and 9.0f's, in integers as the scalar limit is.
    const Ints over = broadcastInt(0x41100000) - absoluteBits;
    const Ints limitedBits = (absoluteBits + (over & shiftRight<31>(over))) | (absoluteBits & nanMask);
    const Pack y = Pack::broadcast(-2.0f) * asPack(limitedBits);

    const Pack roundingShift = Pack::broadcast(12582912.0f);
    const Pack shifted = y * Pack::broadcast(1.44269504088896341f) + roundingShift;
    const Pack nf = shifted - roundingShift;
    const Pack r = (y - nf * Pack::broadcast(0.693359375f)) + nf * Pack::broadcast(2.12194440e-4f);

    const Pack r2 = r * r;
    const Pack inner = (Pack::broadcast(0.5f) + r * Pack::broadcast(1.6666667e-1f)) +
                       r2 * ((Pack::broadcast(4.1666668e-2f) + r * Pack::broadcast(8.3333333e-3f)) +
                             r2 * (Pack::broadcast(1.3888889e-3f) + r * Pack::broadcast(1.9841270e-4f)));
    const Pack series = r + r2 * inner;

    const Ints powerBits = shiftLeft<23>(asInts(shifted) - asInts(roundingShift) + broadcastInt(127));
    const Pack power = asPack(powerBits);

    const Pack m = power * series + (power - Pack::broadcast(1.0f));
    const Ints sign = broadcastInt(-0x7fffffff - 1);
    const Pack magnitude = asPack(asInts(m) ^ sign) / (Pack::broadcast(2.0f) + m);
    return asPack((asInts(magnitude) & broadcastInt(0x7fffffff)) | (asInts(x) & sign));
}

// One pack of channels: the blockers' and folds' states and the fold's
// factors for the run, each lane's own.
struct Group
{
    Half dcPole[2], dcX1[2], dcY1[2];
    Pack pole, previous, u1, y1;
    Pack amount, drive, feedback, bias, second, third;
    Mask on, secondOn, thirdOn;
    bool anyOn, anySecond, anyThird;
};

inline Pack dcBlock(Group& g, Pack x) noexcept
{
    Half in[2];
    widen(x, in[0], in[1]);
    for (int h = 0; h < 2; ++h)
    {
        const Half y = add(sub(in[h], g.dcX1[h]), mul(g.dcPole[h], g.dcY1[h]));
        g.dcX1[h] = in[h];
        g.dcY1[h] = y;
    }
    return narrow(g.dcY1[0], g.dcY1[1]);
}

// FoldStage::process with the stages a lane's amount leaves off passed by.
inline Pack foldStep(Group& g, Pack x) noexcept
{
    const Pack pif = Pack::broadcast(3.14159265f);
    const Pack half = Pack::broadcast(0.5f);
    Pack u = sin(((g.drive * x + g.feedback * g.previous) + g.bias) * pif * half);
    if (g.anySecond)
        u = select(g.secondOn, u + (sin(u * pif) - u) * g.second * half, u);
    if (g.anyThird)
        u = select(g.thirdOn, u + (tanh(u * Pack::broadcast(2.5f)) - u) * g.third, u);

    g.previous = u;
    u = u - g.bias;

    const Pack y = g.pole * g.y1 + (u - g.u1);
    g.u1 = u;
    g.y1 = y;
    return select(g.on, x + (y - x) * g.amount, x);
}

// The lanes' states laid out channel by channel, and back. std::array's
// members are kept out of this file: a standard template instantiated here
// would be built for this instruction set.
struct Channels
{
    int count = 0;
    float* io[maxChannels] = {};
    DCBlocker* dc[maxChannels] = {};
    FoldStage* stage[maxChannels] = {};
    bool on[maxChannels] = {};
};

Channels channelsOf(const FoldLanes& lanes) noexcept
{
    Channels c;
    c.count = 2 * lanes.count;
    for (int l = 0; l < lanes.count; ++l)
        for (int side = 0; side < 2; ++side)
        {
            const int k = 2 * l + side;
            c.io[k] = side == 0 ? lanes.left[l] : lanes.right[l];
            c.dc[k] = reinterpret_cast<DCBlocker*>(lanes.dc[l]) + side;
            c.stage[k] = reinterpret_cast<FoldStage*>(lanes.fold[l]) + side;
            c.on[k] = !(lanes.amount[l] < FoldStage::minimumAmount);
        }
    return c;
}

void loadGroups(const FoldLanes& lanes, const Channels& c, Group* groups, int groupCount) noexcept
{
    // Channels past the last lane stay zero: silent and passed by.
    alignas(32) double dcPole[maxChannels] = {}, dcX1[maxChannels] = {}, dcY1[maxChannels] = {};
    alignas(32) float pole[maxChannels] = {}, previous[maxChannels] = {}, u1[maxChannels] = {},
                      y1[maxChannels] = {}, amount[maxChannels] = {}, on[maxChannels] = {};
    for (int k = 0; k < c.count; ++k)
    {
        dcPole[k] = c.dc[k]->pole;
        dcX1[k] = c.dc[k]->x1;
        dcY1[k] = c.dc[k]->y1;
        pole[k] = c.stage[k]->pole;
        previous[k] = c.stage[k]->previous;
        u1[k] = c.stage[k]->u1;
        y1[k] = c.stage[k]->y1;
        amount[k] = lanes.amount[k / 2];
        on[k] = c.on[k] ? 1.0f : 0.0f;
    }

    for (int gi = 0; gi < groupCount; ++gi)
    {
        Group& g = groups[gi];
        const int first = gi * Pack::size;
        for (int h = 0; h < 2; ++h)
        {
            g.dcPole[h] = loadHalf(dcPole + first + h * halfSize);
            g.dcX1[h] = loadHalf(dcX1 + first + h * halfSize);
            g.dcY1[h] = loadHalf(dcY1 + first + h * halfSize);
        }
        g.pole = Pack::load(pole + first);
        g.previous = Pack::load(previous + first);
        g.u1 = Pack::load(u1 + first);
        g.y1 = Pack::load(y1 + first);

        // The factors as FoldStage::process forms them from the amount.
        const Pack s = Pack::load(amount + first);
        const Pack s2 = s * s;
        g.amount = s;
        g.drive = s2 * Pack::broadcast(15.0f) + Pack::broadcast(1.0f);
        g.feedback = s2 * Pack::broadcast(0.35f);
        g.bias = s * Pack::broadcast(0.15f);
        g.second = (s - Pack::broadcast(0.3f)) * Pack::broadcast(1.4285715f);
        g.third = (s - Pack::broadcast(0.6f)) * Pack::broadcast(2.5f);
        g.on = Pack::load(on + first) > Pack::broadcast(0.5f);
        g.secondOn = g.on & (s > Pack::broadcast(0.3f));
        g.thirdOn = g.on & (s > Pack::broadcast(0.6f));
        g.anyOn = bits(g.on) != 0;
        g.anySecond = bits(g.secondOn) != 0;
        g.anyThird = bits(g.thirdOn) != 0;
    }
}

void storeGroups(const Channels& c, const Group* groups, int groupCount) noexcept
{
    alignas(32) double dcX1[maxChannels], dcY1[maxChannels];
    alignas(32) float previous[maxChannels], u1[maxChannels], y1[maxChannels];
    for (int gi = 0; gi < groupCount; ++gi)
    {
        const Group& g = groups[gi];
        const int first = gi * Pack::size;
        for (int h = 0; h < 2; ++h)
        {
            storeHalf(g.dcX1[h], dcX1 + first + h * halfSize);
            storeHalf(g.dcY1[h], dcY1 + first + h * halfSize);
        }
        g.previous.store(previous + first);
        g.u1.store(u1 + first);
        g.y1.store(y1 + first);
    }
    for (int k = 0; k < c.count; ++k)
    {
        c.dc[k]->x1 = dcX1[k];
        c.dc[k]->y1 = dcY1[k];
        if (c.on[k]) // a passed-by stage keeps its state
        {
            c.stage[k]->previous = previous[k];
            c.stage[k]->u1 = u1[k];
            c.stage[k]->y1 = y1[k];
        }
    }
}
} // namespace fold

void foldLanesKernel(const FoldLanes& lanes, int n) noexcept
{
    if (lanes.count <= 0 || n <= 0)
        return;
    const fold::Channels c = fold::channelsOf(lanes);
    const int groupCount = (c.count + Pack::size - 1) / Pack::size;
    const int width = groupCount * Pack::size;

    fold::Group groups[fold::maxGroups];
    fold::loadGroups(lanes, c, groups, groupCount);

    // Sample by sample with the channels side by side.
    alignas(32) float frame[fold::chunk * fold::maxChannels];
    for (int start = 0; start < n; start += fold::chunk)
    {
        const int length = n - start < fold::chunk ? n - start : fold::chunk;
        for (int k = 0; k < width; ++k)
        {
            const float* in = c.io[k];
            for (int i = 0; i < length; ++i)
                frame[i * width + k] = k < c.count ? in[start + i] : 0.0f;
        }

        for (int i = 0; i < length; ++i)
            for (int gi = 0; gi < groupCount; ++gi)
            {
                fold::Group& g = groups[gi];
                float* at = frame + i * width + gi * Pack::size;
                const Pack x = fold::dcBlock(g, Pack::load(at));
                (g.anyOn ? fold::foldStep(g, x) : x).store(at);
            }

        for (int k = 0; k < c.count; ++k)
        {
            float* out = c.io[k];
            for (int i = 0; i < length; ++i)
                out[start + i] = frame[i * width + k];
        }
    }

    fold::storeGroups(c, groups, groupCount);
}
} // namespace
} // namespace tq::simd::TQ_SIMD_ARCH
