#pragma once

// The voice's DC blocker and wave folder for many notes side by side,
// included by SimdKernelsBody.h for each instruction set. A pack holds one
// channel of each of several notes (left and right of a note next to each
// other), so the per-sample recursions of several notes wait on their sines
// together instead of one after another.

#include "engine/FoldLanes.h"
#include "engine/SimdDoubles.h"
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

// A pack's channels as doubles (two packs of Doubles), for the DC blocker,
// which stays the scalar one to the bit: (x - x1) + pole y1 rounded after
// each operation (the kernels are compiled without contraction into
// multiply-adds).
static_assert(2 * Doubles::size == Pack::size);
#if defined(__AVX2__) && defined(__FMA__)
inline void widen(Pack x, Doubles& lo, Doubles& hi) noexcept
{
    lo = fromFloats(_mm256_castps256_ps128(x.v));
    hi = fromFloats(_mm256_extractf128_ps(x.v, 1));
}
inline Pack narrow(Doubles lo, Doubles hi) noexcept
{
    return { _mm256_insertf128_ps(_mm256_castps128_ps256(toFloats(lo)), toFloats(hi), 1) };
}

// Turns eight packs of eight samples of a channel into eight packs of one
// sample of eight channels, and back.
inline void transpose(Pack* p) noexcept
{
    const __m256 t0 = _mm256_unpacklo_ps(p[0].v, p[1].v), t1 = _mm256_unpackhi_ps(p[0].v, p[1].v);
    const __m256 t2 = _mm256_unpacklo_ps(p[2].v, p[3].v), t3 = _mm256_unpackhi_ps(p[2].v, p[3].v);
    const __m256 t4 = _mm256_unpacklo_ps(p[4].v, p[5].v), t5 = _mm256_unpackhi_ps(p[4].v, p[5].v);
    const __m256 t6 = _mm256_unpacklo_ps(p[6].v, p[7].v), t7 = _mm256_unpackhi_ps(p[6].v, p[7].v);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    p[0].v = _mm256_permute2f128_ps(s0, s4, 0x20);
    p[1].v = _mm256_permute2f128_ps(s1, s5, 0x20);
    p[2].v = _mm256_permute2f128_ps(s2, s6, 0x20);
    p[3].v = _mm256_permute2f128_ps(s3, s7, 0x20);
    p[4].v = _mm256_permute2f128_ps(s0, s4, 0x31);
    p[5].v = _mm256_permute2f128_ps(s1, s5, 0x31);
    p[6].v = _mm256_permute2f128_ps(s2, s6, 0x31);
    p[7].v = _mm256_permute2f128_ps(s3, s7, 0x31);
}
#else
inline void widen(Pack x, Doubles& lo, Doubles& hi) noexcept
{
    lo = fromFloats(x.v);
    hi = fromFloats(_mm_movehl_ps(x.v, x.v));
}
inline Pack narrow(Doubles lo, Doubles hi) noexcept
{
    return { _mm_movelh_ps(toFloats(lo), toFloats(hi)) };
}

inline void transpose(Pack* p) noexcept
{
    _MM_TRANSPOSE4_PS(p[0].v, p[1].v, p[2].v, p[3].v);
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
    Doubles dcPole[2], dcX1[2], dcY1[2];
    Pack pole, previous, u1, y1;
    Pack amount, drive, feedback, bias, second, third;
    Mask on, secondOn, thirdOn;
    bool anyOn, anySecond, anyThird;
};

// The blockers of one pack of channels over a chunk of the frame, the
// state in registers: without the fold's waits there is nothing to overlap.
void dcBlockRun(Group& g, float* frame, int width, int length) noexcept
{
    Doubles x1[2] = { g.dcX1[0], g.dcX1[1] }, y1[2] = { g.dcY1[0], g.dcY1[1] };
    for (int i = 0; i < length; ++i)
    {
        float* at = frame + i * width;
        Doubles in[2];
        widen(Pack::load(at), in[0], in[1]);
        for (int h = 0; h < 2; ++h)
        {
            y1[h] = (in[h] - x1[h]) + g.dcPole[h] * y1[h];
            x1[h] = in[h];
        }
        narrow(y1[0], y1[1]).store(at);
    }
    for (int h = 0; h < 2; ++h)
    {
        g.dcX1[h] = x1[h];
        g.dcY1[h] = y1[h];
    }
}

// FoldStage::process in steps, with the stages a lane's amount leaves off
// passed by. Each step runs over every pack of a sample before the next
// begins, so that the packs' chains of sines overlap instead of queueing.
inline Pack firstFold(const Group& g, Pack x) noexcept
{
    return sin(((g.drive * x + g.feedback * g.previous) + g.bias) * Pack::broadcast(3.14159265f) *
               Pack::broadcast(0.5f));
}

inline Pack secondFold(const Group& g, Pack u) noexcept
{
    const Pack folded = u + (sin(u * Pack::broadcast(3.14159265f)) - u) * g.second * Pack::broadcast(0.5f);
    return select(g.secondOn, folded, u);
}

inline Pack saturate(const Group& g, Pack u) noexcept
{
    return select(g.thirdOn, u + (tanh(u * Pack::broadcast(2.5f)) - u) * g.third, u);
}

inline Pack finishFold(Group& g, Pack x, Pack u) noexcept
{
    g.previous = u;
    u = u - g.bias;

    const Pack y = g.pole * g.y1 + (u - g.u1);
    g.u1 = u;
    g.y1 = y;
    return select(g.on, x + (y - x) * g.amount, x);
}

// One sample of the folding packs, in place.
void foldSample(Group* groups, int groupCount, float* row) noexcept
{
    Pack x[maxGroups], u[maxGroups];
    for (int gi = 0; gi < groupCount; ++gi)
        if (groups[gi].anyOn)
        {
            x[gi] = Pack::load(row + gi * Pack::size);
            u[gi] = firstFold(groups[gi], x[gi]);
        }
    for (int gi = 0; gi < groupCount; ++gi)
        if (groups[gi].anySecond)
            u[gi] = secondFold(groups[gi], u[gi]);
    for (int gi = 0; gi < groupCount; ++gi)
        if (groups[gi].anyThird)
            u[gi] = saturate(groups[gi], u[gi]);
    for (int gi = 0; gi < groupCount; ++gi)
        if (groups[gi].anyOn)
            finishFold(groups[gi], x[gi], u[gi]).store(row + gi * Pack::size);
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
    const int count = lanes.count < FoldLanes::maxLanes ? lanes.count : FoldLanes::maxLanes;
    c.count = 2 * count;
    for (int l = 0; l < count; ++l)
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

// The frame holds a chunk sample by sample, the channels side by side (the
// channels past the last lane zero). The chunk goes into the frame or back
// out of it to the lanes; whole packs of samples are turned round in
// registers.
void turn(const Channels& c, int groupCount, int start, int length, float* frame, bool intoFrame) noexcept
{
    const int width = groupCount * Pack::size;
    for (int gi = 0; gi < groupCount; ++gi)
    {
        const int first = gi * Pack::size;
        const int channels = c.count - first < Pack::size ? c.count - first : Pack::size;
        int i = 0;
        for (; i + Pack::size <= length; i += Pack::size)
        {
            Pack p[Pack::size];
            for (int j = 0; j < Pack::size; ++j)
                p[j] = intoFrame
                           ? (j < channels ? Pack::load(c.io[first + j] + start + i) : Pack::broadcast(0.0f))
                           : Pack::load(frame + (i + j) * width + first);
            transpose(p);
            for (int j = 0; j < Pack::size; ++j)
                if (intoFrame)
                    p[j].store(frame + (i + j) * width + first);
                else if (j < channels)
                    p[j].store(c.io[first + j] + start + i);
        }
        for (; i < length; ++i)
            for (int j = 0; j < Pack::size; ++j)
            {
                float& framed = frame[i * width + first + j];
                if (intoFrame)
                    framed = j < channels ? c.io[first + j][start + i] : 0.0f;
                else if (j < channels)
                    c.io[first + j][start + i] = framed;
            }
    }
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
            g.dcPole[h] = Doubles::load(dcPole + first + h * Doubles::size);
            g.dcX1[h] = Doubles::load(dcX1 + first + h * Doubles::size);
            g.dcY1[h] = Doubles::load(dcY1 + first + h * Doubles::size);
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
            g.dcX1[h].store(dcX1 + first + h * Doubles::size);
            g.dcY1[h].store(dcY1 + first + h * Doubles::size);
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
    bool anyFold = false;
    for (int gi = 0; gi < groupCount; ++gi)
        anyFold = anyFold || groups[gi].anyOn;

    alignas(32) float frame[fold::chunk * fold::maxChannels];
    for (int start = 0; start < n; start += fold::chunk)
    {
        const int length = n - start < fold::chunk ? n - start : fold::chunk;
        fold::turn(c, groupCount, start, length, frame, true);
        for (int gi = 0; gi < groupCount; ++gi)
            fold::dcBlockRun(groups[gi], frame + gi * Pack::size, width, length);
        if (anyFold)
            for (int i = 0; i < length; ++i)
                fold::foldSample(groups, groupCount, frame + i * width);
        fold::turn(c, groupCount, start, length, frame, false);
    }

    fold::storeGroups(c, groups, groupCount);
}
} // namespace
} // namespace tq::simd::TQ_SIMD_ARCH
