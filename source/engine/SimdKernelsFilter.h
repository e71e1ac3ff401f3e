#pragma once

// The voice filter's per-sample recursion for several notes at once, included
// by SimdKernelsBody.h for each instruction set. A note's two channels sit
// side by side in a register (with AVX2, two notes share one), and every
// register of a chunk of notes is stepped within one sample loop, so that the
// recursions of different notes overlap instead of waiting on each other.
//
// Each channel does StateVariableFilter::processSample's arithmetic in its
// order with no fused multiply-adds, so the samples are the same to the bit.
// Intrinsics alone do not ensure the latter: GCC fuses a product written with
// them into the sum that takes it, so every product passes through an empty
// asm statement that hands it over as a finished register.

#include "engine/FilterLanes.h"
#include "engine/SimdPack.h"

namespace tq::simd::TQ_SIMD_ARCH
{
namespace
{
namespace filter
{
using Channels = std::array<StateVariableFilter::State, 2>;
static_assert(sizeof(Channels) == 4 * sizeof(double), "a lane's states are four doubles");

// A lane's states as the doubles of its record: left ic1, ic2, right ic1, ic2.
// Read this way rather than through std::array's members, whose instantiation
// here would be built for this instruction set and could be picked at link
// time for the baseline's callers.
inline double* stateWords(Channels* states) noexcept
{
    return reinterpret_cast<double*>(states);
}

inline __m128d add(__m128d a, __m128d b) noexcept
{
    return _mm_add_pd(a, b);
}
inline __m128d sub(__m128d a, __m128d b) noexcept
{
    return _mm_sub_pd(a, b);
}
inline __m128d mul(__m128d a, __m128d b) noexcept
{
    __m128d product = _mm_mul_pd(a, b);
    asm("" : "+x"(product));
    return product;
}
// processSample's flush: magnitudes below 1e-18 become +0, NaN stays.
inline __m128d flushTiny(__m128d v) noexcept
{
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
    return _mm_andnot_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(1e-18)), v);
}

#if defined(__AVX2__)
inline __m256d add(__m256d a, __m256d b) noexcept
{
    return _mm256_add_pd(a, b);
}
inline __m256d sub(__m256d a, __m256d b) noexcept
{
    return _mm256_sub_pd(a, b);
}
inline __m256d mul(__m256d a, __m256d b) noexcept
{
    __m256d product = _mm256_mul_pd(a, b);
    asm("" : "+x"(product));
    return product;
}
inline __m256d flushTiny(__m256d v) noexcept
{
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    return _mm256_andnot_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(1e-18), _CMP_LT_OQ), v);
}
#endif

// One sample of processSample for every channel in the register. k is only
// read by the types that use it.
template <int type, typename V, typename K>
inline V step(V x, V& ic1, V& ic2, V a1, V a2, V a3, K k, V two) noexcept
{
    const V d = sub(x, ic2);
    const V band = add(mul(a1, ic1), mul(a2, d));
    const V low = add(add(ic2, mul(a2, ic1)), mul(a3, d));
    ic1 = flushTiny(sub(mul(two, band), ic1));
    ic2 = flushTiny(sub(mul(two, low), ic2));

    if constexpr (type == StateVariableFilter::LowPass)
        return low;
    else if constexpr (type == StateVariableFilter::HighPass)
        return sub(sub(x, mul(k(), band)), low);
    else if constexpr (type == StateVariableFilter::BandPass)
        return band;
    else
        return sub(x, mul(k(), band));
}

// One lane in a 128-bit register: [left, right]. Its channels come and go
// as floats [left, right, -, -].
struct Single
{
    __m128d ic1, ic2;
    double* words;
    const double *a1, *a2, *a3, *k;
    float *left, *right;

    void load(const FilterLanes& lanes, int lane) noexcept
    {
        words = stateWords(lanes.states[lane]);
        a1 = lanes.a1[lane];
        a2 = lanes.a2[lane];
        a3 = lanes.a3[lane];
        k = lanes.k[lane];
        left = lanes.left[lane];
        right = lanes.right[lane];
        ic1 = _mm_set_pd(words[2], words[0]);
        ic2 = _mm_set_pd(words[3], words[1]);
    }

    void store() const noexcept
    {
        _mm_storel_pd(words, ic1);
        _mm_storel_pd(words + 1, ic2);
        _mm_storeh_pd(words + 2, ic1);
        _mm_storeh_pd(words + 3, ic2);
    }

    template <int type>
    __m128 process(int i, __m128 in) noexcept
    {
        const __m128d y = step<type>(
            _mm_cvtps_pd(in), ic1, ic2, _mm_set1_pd(a1[i]), _mm_set1_pd(a2[i]), _mm_set1_pd(a3[i]),
            [&] { return _mm_set1_pd(k[i]); }, _mm_set1_pd(2.0));
        return _mm_cvtpd_ps(y);
    }

    __m128 read(int i) const noexcept { return _mm_setr_ps(left[i], right[i], 0.0f, 0.0f); }
    void write(int i, __m128 out) const noexcept
    {
        left[i] = _mm_cvtss_f32(out);
        right[i] = _mm_cvtss_f32(_mm_shuffle_ps(out, out, 1));
    }

    // Four samples from i on, interleaved by unpacking rather than gathered.
    void read4(int i, __m128 (&in)[4]) const noexcept
    {
        const __m128 l = _mm_loadu_ps(left + i), r = _mm_loadu_ps(right + i);
        const __m128 low = _mm_unpacklo_ps(l, r), high = _mm_unpackhi_ps(l, r);
        in[0] = low;
        in[1] = _mm_movehl_ps(low, low);
        in[2] = high;
        in[3] = _mm_movehl_ps(high, high);
    }
    void write4(int i, const __m128 (&out)[4]) const noexcept
    {
        const __m128 low = _mm_movelh_ps(out[0], out[1]), high = _mm_movelh_ps(out[2], out[3]);
        _mm_storeu_ps(left + i, _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(right + i, _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
    }
};

#if defined(__AVX2__)
// Two lanes in a 256-bit register: [left a, right a, left b, right b], which
// is also how their channels come and go as floats.
struct Pair
{
    __m256d ic1, ic2;
    double *wordsA, *wordsB;
    const double *a1A, *a2A, *a3A, *kA, *a1B, *a2B, *a3B, *kB;
    float *leftA, *rightA, *leftB, *rightB;

    void load(const FilterLanes& lanes, int lane) noexcept
    {
        wordsA = stateWords(lanes.states[lane]);
        wordsB = stateWords(lanes.states[lane + 1]);
        a1A = lanes.a1[lane];
        a2A = lanes.a2[lane];
        a3A = lanes.a3[lane];
        kA = lanes.k[lane];
        a1B = lanes.a1[lane + 1];
        a2B = lanes.a2[lane + 1];
        a3B = lanes.a3[lane + 1];
        kB = lanes.k[lane + 1];
        leftA = lanes.left[lane];
        rightA = lanes.right[lane];
        leftB = lanes.left[lane + 1];
        rightB = lanes.right[lane + 1];
        ic1 = _mm256_set_pd(wordsB[2], wordsB[0], wordsA[2], wordsA[0]);
        ic2 = _mm256_set_pd(wordsB[3], wordsB[1], wordsA[3], wordsA[1]);
    }

    void store() const noexcept
    {
        alignas(32) double one[4], two[4];
        _mm256_store_pd(one, ic1);
        _mm256_store_pd(two, ic2);
        wordsA[0] = one[0];
        wordsA[1] = two[0];
        wordsA[2] = one[1];
        wordsA[3] = two[1];
        wordsB[0] = one[2];
        wordsB[1] = two[2];
        wordsB[2] = one[3];
        wordsB[3] = two[3];
    }

    // Lane a's coefficient in the low half, lane b's in the high half.
    static __m256d both(const double* a, const double* b, int i) noexcept
    {
        return _mm256_blend_pd(_mm256_broadcast_sd(a + i), _mm256_broadcast_sd(b + i), 0b1100);
    }

    template <int type>
    __m128 process(int i, __m128 in) noexcept
    {
        const __m256d y = step<type>(
            _mm256_cvtps_pd(in), ic1, ic2, both(a1A, a1B, i), both(a2A, a2B, i), both(a3A, a3B, i),
            [&] { return both(kA, kB, i); }, _mm256_set1_pd(2.0));
        return _mm256_cvtpd_ps(y);
    }

    __m128 read(int i) const noexcept { return _mm_setr_ps(leftA[i], rightA[i], leftB[i], rightB[i]); }
    void write(int i, __m128 out) const noexcept
    {
        alignas(16) float y[4];
        _mm_store_ps(y, out);
        leftA[i] = y[0];
        rightA[i] = y[1];
        leftB[i] = y[2];
        rightB[i] = y[3];
    }

    // Four samples from i on: the four channels' rows, transposed.
    void read4(int i, __m128 (&in)[4]) const noexcept
    {
        in[0] = _mm_loadu_ps(leftA + i);
        in[1] = _mm_loadu_ps(rightA + i);
        in[2] = _mm_loadu_ps(leftB + i);
        in[3] = _mm_loadu_ps(rightB + i);
        _MM_TRANSPOSE4_PS(in[0], in[1], in[2], in[3]);
    }
    void write4(int i, const __m128 (&out)[4]) const noexcept
    {
        __m128 row0 = out[0], row1 = out[1], row2 = out[2], row3 = out[3];
        _MM_TRANSPOSE4_PS(row0, row1, row2, row3);
        _mm_storeu_ps(leftA + i, row0);
        _mm_storeu_ps(rightA + i, row1);
        _mm_storeu_ps(leftB + i, row2);
        _mm_storeu_ps(rightB + i, row3);
    }
};

// Lanes per chunk: enough registers in flight to cover a sample's latency,
// few enough that the states stay in registers.
constexpr int chunkLanes = 8;
#else
struct Pair
{
    void load(const FilterLanes&, int) noexcept {}
    void store() const noexcept {}
    template <int type>
    __m128 process(int, __m128 in) noexcept
    {
        return in;
    }
    __m128 read(int) const noexcept { return _mm_setzero_ps(); }
    void write(int, __m128) const noexcept {}
    void read4(int, __m128 (&)[4]) const noexcept {}
    void write4(int, const __m128 (&)[4]) const noexcept {}
};
constexpr int chunkLanes = 4;
#endif

// The lanes first .. first + size - 1 over the run, every register stepped
// within the one sample loop. The channels are read and written four samples
// at a time, the run's last few one by one; the four samples are unrolled so
// that the block's channels stay in registers.
template <int type, int size>
void chunk(const FilterLanes& lanes, int first, int n) noexcept
{
#if defined(__AVX2__)
    constexpr int pairs = size / 2, singles = size % 2;
#else
    constexpr int pairs = 0, singles = size;
#endif
    constexpr int p = pairs > 0 ? pairs : 1, s = singles > 0 ? singles : 1;
    Pair pair[p];
    Single single[s];
    for (int j = 0; j < pairs; ++j)
        pair[j].load(lanes, first + 2 * j);
    for (int j = 0; j < singles; ++j)
        single[j].load(lanes, first + 2 * pairs + j);

    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m128 pairIo[p][4], singleIo[s][4];
        for (int j = 0; j < pairs; ++j)
            pair[j].read4(i, pairIo[j]);
        for (int j = 0; j < singles; ++j)
            single[j].read4(i, singleIo[j]);
#pragma GCC unroll 4
        for (int t = 0; t < 4; ++t)
        {
            for (int j = 0; j < pairs; ++j)
                pairIo[j][t] = pair[j].template process<type>(i + t, pairIo[j][t]);
            for (int j = 0; j < singles; ++j)
                singleIo[j][t] = single[j].template process<type>(i + t, singleIo[j][t]);
        }
        for (int j = 0; j < pairs; ++j)
            pair[j].write4(i, pairIo[j]);
        for (int j = 0; j < singles; ++j)
            single[j].write4(i, singleIo[j]);
    }
    for (; i < n; ++i)
    {
        for (int j = 0; j < pairs; ++j)
            pair[j].write(i, pair[j].template process<type>(i, pair[j].read(i)));
        for (int j = 0; j < singles; ++j)
            single[j].write(i, single[j].template process<type>(i, single[j].read(i)));
    }

    for (int j = 0; j < pairs; ++j)
        pair[j].store();
    for (int j = 0; j < singles; ++j)
        single[j].store();
}

template <int type>
void chunkOfType(const FilterLanes& lanes, int first, int size, int n) noexcept
{
    switch (size)
    {
        case 1:
            chunk<type, 1>(lanes, first, n);
            break;
        case 2:
            chunk<type, 2>(lanes, first, n);
            break;
        case 3:
            chunk<type, 3>(lanes, first, n);
            break;
        case 4:
            chunk<type, 4>(lanes, first, n);
            break;
#if defined(__AVX2__)
        case 5:
            chunk<type, 5>(lanes, first, n);
            break;
        case 6:
            chunk<type, 6>(lanes, first, n);
            break;
        case 7:
            chunk<type, 7>(lanes, first, n);
            break;
        case 8:
            chunk<type, 8>(lanes, first, n);
            break;
#endif
        default:
            break;
    }
}
} // namespace filter

// The lanes are cut into chunks of as even a size as their count allows.
void filterLanesKernel(const FilterLanes& lanes, int n) noexcept
{
    const int count = lanes.count < FilterLanes::maxLanes ? lanes.count : FilterLanes::maxLanes;
    if (count <= 0 || n <= 0)
        return;
    const int type = lanes.type < 0 ? 0 : (lanes.type > 3 ? 3 : lanes.type);
    const int chunks = (count + filter::chunkLanes - 1) / filter::chunkLanes;
    for (int c = 0, first = 0; c < chunks; ++c)
    {
        const int size = count / chunks + (c < count % chunks ? 1 : 0);
        switch (type)
        {
            case StateVariableFilter::LowPass:
                filter::chunkOfType<0>(lanes, first, size, n);
                break;
            case StateVariableFilter::HighPass:
                filter::chunkOfType<1>(lanes, first, size, n);
                break;
            case StateVariableFilter::BandPass:
                filter::chunkOfType<2>(lanes, first, size, n);
                break;
            default:
                filter::chunkOfType<3>(lanes, first, size, n);
                break;
        }
        first += size;
    }
}
} // namespace
} // namespace tq::simd::TQ_SIMD_ARCH
