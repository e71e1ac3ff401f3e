#pragma once

// A pack of doubles for the lanes whose state must stay double (phases, the
// drift's walk): two lanes with SSE2, four with AVX2. Like Pack, it lives in
// the namespace of the instruction set its translation unit is built for.
// Every operation is one IEEE operation per lane, so a lane computes exactly
// what the scalar code computes, as long as nothing is fused into a
// multiply-add (the kernels' units are built with contraction off).

#include "engine/SimdPack.h"

#include <cstdint>

namespace tq::simd::TQ_SIMD_ARCH
{

#if defined(__AVX2__) && defined(__FMA__)
struct Doubles
{
    static constexpr int size = 4;
    __m256d v;

    static Doubles broadcast(double x) noexcept { return { _mm256_set1_pd(x) }; }
    static Doubles load(const double* p) noexcept { return { _mm256_loadu_pd(p) }; }
    void store(double* p) const noexcept { _mm256_storeu_pd(p, v); }
    // Element i of each lane's own array, built in registers (a vector load
    // of values just stored one by one would wait for the stores to drain).
    static Doubles fromLanes(const double* const* lanes, int i) noexcept
    {
        return { _mm256_set_pd(lanes[3][i], lanes[2][i], lanes[1][i], lanes[0][i]) };
    }
    static Doubles fromLanes(const float* const* lanes, int i) noexcept
    {
        return { _mm256_cvtps_pd(_mm_set_ps(lanes[3][i], lanes[2][i], lanes[1][i], lanes[0][i])) };
    }
};

// One 32-bit integer per lane, for the lanes' random generators.
struct LaneInts
{
    __m128i v;

    static LaneInts load(const std::uint32_t* p) noexcept
    {
        return { _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)) };
    }
    void store(std::uint32_t* p) const noexcept { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
};

struct DoubleMask
{
    __m256d v;
};

inline Doubles operator+(Doubles a, Doubles b) noexcept
{
    return { _mm256_add_pd(a.v, b.v) };
}
inline Doubles operator-(Doubles a, Doubles b) noexcept
{
    return { _mm256_sub_pd(a.v, b.v) };
}
inline Doubles operator*(Doubles a, Doubles b) noexcept
{
    return { _mm256_mul_pd(a.v, b.v) };
}
inline Doubles operator/(Doubles a, Doubles b) noexcept
{
    return { _mm256_div_pd(a.v, b.v) };
}
// std::min(a, b) and std::max(a, b): b when it is the smaller (larger), else a.
inline Doubles stdMin(Doubles a, Doubles b) noexcept
{
    return { _mm256_blendv_pd(a.v, b.v, _mm256_cmp_pd(b.v, a.v, _CMP_LT_OQ)) };
}
inline Doubles stdMax(Doubles a, Doubles b) noexcept
{
    return { _mm256_blendv_pd(a.v, b.v, _mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)) };
}
inline DoubleMask operator<(Doubles a, Doubles b) noexcept
{
    return { _mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ) };
}
inline DoubleMask operator>(Doubles a, Doubles b) noexcept
{
    return { _mm256_cmp_pd(a.v, b.v, _CMP_GT_OQ) };
}
inline DoubleMask operator>=(Doubles a, Doubles b) noexcept
{
    return { _mm256_cmp_pd(a.v, b.v, _CMP_GE_OQ) };
}
inline DoubleMask operator==(Doubles a, Doubles b) noexcept
{
    return { _mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ) };
}
inline DoubleMask operator&(DoubleMask a, DoubleMask b) noexcept
{
    return { _mm256_and_pd(a.v, b.v) };
}
inline bool allSet(DoubleMask m) noexcept
{
    return _mm256_movemask_pd(m.v) == 0xf;
}
inline bool anySet(DoubleMask m) noexcept
{
    return _mm256_movemask_pd(m.v) != 0;
}
// a where m is set, else b.
inline Doubles select(DoubleMask m, Doubles a, Doubles b) noexcept
{
    return { _mm256_blendv_pd(b.v, a.v, m.v) };
}
inline Doubles floor(Doubles a) noexcept
{
    return { _mm256_floor_pd(a.v) };
}
// Lanes whose value is neither infinite nor NaN.
inline DoubleMask isFinite(Doubles a) noexcept
{
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), a.v);
    return { _mm256_cmp_pd(magnitude, _mm256_set1_pd(1.7976931348623157e308), _CMP_LE_OQ) };
}
// The lanes' integers as unsigned, exactly.
inline Doubles fromUnsigned(LaneInts a) noexcept
{
    const __m128i flipped = _mm_xor_si128(a.v, _mm_set1_epi32((int)0x80000000u));
    return { _mm256_add_pd(_mm256_cvtepi32_pd(flipped), _mm256_set1_pd(2147483648.0)) };
}
// The lanes as floats, one per lane of an SSE register, and back.
inline __m128 toFloats(Doubles a) noexcept
{
    return _mm256_cvtpd_ps(a.v);
}
inline Doubles fromFloats(__m128 a) noexcept
{
    return { _mm256_cvtps_pd(a) };
}
// Per-lane integers from a mask: all ones where set.
inline LaneInts asLaneInts(DoubleMask m) noexcept
{
    const __m256 narrowed = _mm256_castpd_ps(m.v);
    const __m128 low = _mm256_castps256_ps128(narrowed), high = _mm256_extractf128_ps(narrowed, 1);
    return { _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0))) };
}
#else
struct Doubles
{
    static constexpr int size = 2;
    __m128d v;

    static Doubles broadcast(double x) noexcept { return { _mm_set1_pd(x) }; }
    static Doubles load(const double* p) noexcept { return { _mm_loadu_pd(p) }; }
    void store(double* p) const noexcept { _mm_storeu_pd(p, v); }
    static Doubles fromLanes(const double* const* lanes, int i) noexcept
    {
        return { _mm_set_pd(lanes[1][i], lanes[0][i]) };
    }
    static Doubles fromLanes(const float* const* lanes, int i) noexcept
    {
        return { _mm_set_pd((double)lanes[1][i], (double)lanes[0][i]) };
    }
};

// One 32-bit integer per lane (the low two of the register).
struct LaneInts
{
    __m128i v;

    static LaneInts load(const std::uint32_t* p) noexcept
    {
        return { _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)) };
    }
    void store(std::uint32_t* p) const noexcept { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
};

struct DoubleMask
{
    __m128d v;
};

inline Doubles operator+(Doubles a, Doubles b) noexcept
{
    return { _mm_add_pd(a.v, b.v) };
}
inline Doubles operator-(Doubles a, Doubles b) noexcept
{
    return { _mm_sub_pd(a.v, b.v) };
}
inline Doubles operator*(Doubles a, Doubles b) noexcept
{
    return { _mm_mul_pd(a.v, b.v) };
}
inline Doubles operator/(Doubles a, Doubles b) noexcept
{
    return { _mm_div_pd(a.v, b.v) };
}
inline DoubleMask operator<(Doubles a, Doubles b) noexcept
{
    return { _mm_cmplt_pd(a.v, b.v) };
}
inline DoubleMask operator>(Doubles a, Doubles b) noexcept
{
    return { _mm_cmpgt_pd(a.v, b.v) };
}
inline DoubleMask operator>=(Doubles a, Doubles b) noexcept
{
    return { _mm_cmpge_pd(a.v, b.v) };
}
inline DoubleMask operator==(Doubles a, Doubles b) noexcept
{
    return { _mm_cmpeq_pd(a.v, b.v) };
}
inline DoubleMask operator&(DoubleMask a, DoubleMask b) noexcept
{
    return { _mm_and_pd(a.v, b.v) };
}
inline bool allSet(DoubleMask m) noexcept
{
    return _mm_movemask_pd(m.v) == 0x3;
}
inline bool anySet(DoubleMask m) noexcept
{
    return _mm_movemask_pd(m.v) != 0;
}
inline Doubles select(DoubleMask m, Doubles a, Doubles b) noexcept
{
    return { _mm_or_pd(_mm_and_pd(m.v, a.v), _mm_andnot_pd(m.v, b.v)) };
}
inline Doubles stdMin(Doubles a, Doubles b) noexcept
{
    return select(b < a, b, a);
}
inline Doubles stdMax(Doubles a, Doubles b) noexcept
{
    return select(a < b, b, a);
}
// Exact without SSE4.1's rounding: below 2^52 adding and taking off 2^52
// (with the value's sign) rounds to a whole number, which is stepped down
// where it rounded up; from 2^52 on every double is whole already.
inline Doubles floor(Doubles a) noexcept
{
    const __m128d sign = _mm_and_pd(a.v, _mm_set1_pd(-0.0));
    const __m128d shift = _mm_or_pd(_mm_set1_pd(4503599627370496.0), sign);
    const __m128d rounded = _mm_sub_pd(_mm_add_pd(a.v, shift), shift);
    const __m128d stepped = _mm_sub_pd(rounded, _mm_and_pd(_mm_cmpgt_pd(rounded, a.v), _mm_set1_pd(1.0)));
    const __m128d small =
        _mm_cmplt_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), a.v), _mm_set1_pd(4503599627370496.0));
    return select({ small }, { stepped }, a);
}
inline DoubleMask isFinite(Doubles a) noexcept
{
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), a.v);
    return { _mm_cmple_pd(magnitude, _mm_set1_pd(1.7976931348623157e308)) };
}
inline Doubles fromUnsigned(LaneInts a) noexcept
{
    const __m128i flipped = _mm_xor_si128(a.v, _mm_set1_epi32((int)0x80000000u));
    return { _mm_add_pd(_mm_cvtepi32_pd(flipped), _mm_set1_pd(2147483648.0)) };
}
// The lanes as floats (the low two of an SSE register), and back.
inline __m128 toFloats(Doubles a) noexcept
{
    return _mm_cvtpd_ps(a.v);
}
inline Doubles fromFloats(__m128 a) noexcept
{
    return { _mm_cvtps_pd(a) };
}
inline LaneInts asLaneInts(DoubleMask m) noexcept
{
    return { _mm_shuffle_epi32(_mm_castpd_si128(m.v), _MM_SHUFFLE(3, 1, 2, 0)) };
}
#endif

// x - floor(x) lane by lane, as the scalar wrapPhase gives it: a phase that
// moved less than a cycle forward from 0..1 wraps without the floor.
inline Doubles wrapPhase(Doubles x) noexcept
{
    const Doubles one = Doubles::broadcast(1.0);
    const DoubleMask quick = (x >= Doubles::broadcast(0.0)) & (Doubles::broadcast(2.0) > x);
    return select(quick, select(x >= one, x - one, x), x - floor(x));
}

// Stores each lane at element i of its own array.
inline void toLanes(Doubles v, double* const* lanes, int i) noexcept
{
    alignas(32) double values[Doubles::size];
    v.store(values);
    for (int l = 0; l < Doubles::size; ++l)
        lanes[l][i] = values[l];
}

inline LaneInts operator^(LaneInts a, LaneInts b) noexcept
{
    return { _mm_xor_si128(a.v, b.v) };
}
template <int count>
inline LaneInts shiftLeft(LaneInts a) noexcept
{
    return { _mm_slli_epi32(a.v, count) };
}
template <int count>
inline LaneInts shiftRightLogical(LaneInts a) noexcept
{
    return { _mm_srli_epi32(a.v, count) };
}
// a where the lane's bits in m are set, else b.
inline LaneInts select(LaneInts m, LaneInts a, LaneInts b) noexcept
{
    return { _mm_or_si128(_mm_and_si128(m.v, a.v), _mm_andnot_si128(m.v, b.v)) };
}
inline LaneInts isZero(LaneInts a) noexcept
{
    return { _mm_cmpeq_epi32(a.v, _mm_setzero_si128()) };
}

} // namespace tq::simd::TQ_SIMD_ARCH
