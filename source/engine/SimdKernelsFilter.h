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

// One lane in a 128-bit register: [left, right].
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
    void process(int i) noexcept
    {
        const __m128d x = _mm_set_pd((double)right[i], (double)left[i]);
        const __m128d y = step<type>(
            x, ic1, ic2, _mm_set1_pd(a1[i]), _mm_set1_pd(a2[i]), _mm_set1_pd(a3[i]),
            [&] { return _mm_set1_pd(k[i]); }, _mm_set1_pd(2.0));
        const __m128 out = _mm_cvtpd_ps(y);
        left[i] = _mm_cvtss_f32(out);
        right[i] = _mm_cvtss_f32(_mm_shuffle_ps(out, out, 1));
    }
};

#if defined(__AVX2__)
// Two lanes in a 256-bit register: [left a, right a, left b, right b].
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
    void process(int i) noexcept
    {
        const __m256d x = _mm256_cvtps_pd(_mm_set_ps(rightB[i], leftB[i], rightA[i], leftA[i]));
        const __m256d y = step<type>(
            x, ic1, ic2, both(a1A, a1B, i), both(a2A, a2B, i), both(a3A, a3B, i),
            [&] { return both(kA, kB, i); }, _mm256_set1_pd(2.0));
        const __m128 out = _mm256_cvtpd_ps(y);
        const __m128 high = _mm_movehl_ps(out, out);
        leftA[i] = _mm_cvtss_f32(out);
        rightA[i] = _mm_cvtss_f32(_mm_movehdup_ps(out));
        leftB[i] = _mm_cvtss_f32(high);
        rightB[i] = _mm_cvtss_f32(_mm_movehdup_ps(high));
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
    void process(int) noexcept
    {
    }
};
constexpr int chunkLanes = 4;
#endif

// The lanes first .. first + size - 1 over the run, every register stepped
// within the one sample loop.
template <int type, int size>
void chunk(const FilterLanes& lanes, int first, int n) noexcept
{
#if defined(__AVX2__)
    constexpr int pairs = size / 2, singles = size % 2;
#else
    constexpr int pairs = 0, singles = size;
#endif
    Pair pair[pairs > 0 ? pairs : 1];
    Single single[singles > 0 ? singles : 1];
    for (int p = 0; p < pairs; ++p)
        pair[p].load(lanes, first + 2 * p);
    for (int s = 0; s < singles; ++s)
        single[s].load(lanes, first + 2 * pairs + s);

    for (int i = 0; i < n; ++i)
    {
        for (int p = 0; p < pairs; ++p)
            pair[p].template process<type>(i);
        for (int s = 0; s < singles; ++s)
            single[s].template process<type>(i);
    }

    for (int p = 0; p < pairs; ++p)
        pair[p].store();
    for (int s = 0; s < singles; ++s)
        single[s].store();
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
