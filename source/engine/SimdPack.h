#pragma once

// A pack of floats that the voices' lanes step side by side: four lanes with
// SSE2, eight with AVX2 and FMA. Which one a translation unit gets depends on
// the instruction set it is compiled for, so each lives in a namespace of its
// own (tq::simd::sse2 or tq::simd::avx2): the two builds of the same inline
// code then never meet at link time, where one could stand in for the other
// on a CPU that lacks its instructions. Code outside the kernels' translation
// units reaches the packs only through the kernels chosen at run time
// (SimdKernels.h).

#if defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>
#define TQ_SIMD_ARCH avx2
#elif defined(__SSE2__)
#include <emmintrin.h>
#define TQ_SIMD_ARCH sse2
#else
#error "The voice lanes need SSE2 (every x86-64 CPU has it)"
#endif

#include <cstdint>

namespace tq::simd::TQ_SIMD_ARCH
{

#if defined(__AVX2__) && defined(__FMA__)
struct Pack
{
    static constexpr int size = 8;
    __m256 v;

    static Pack load(const float* p) noexcept { return { _mm256_loadu_ps(p) }; }
    static Pack broadcast(float x) noexcept { return { _mm256_set1_ps(x) }; }
    void store(float* p) const noexcept { _mm256_storeu_ps(p, v); }
};
struct Mask
{
    __m256 v;
};
struct Ints
{
    __m256i v;
};

inline Pack operator+(Pack a, Pack b) noexcept
{
    return { _mm256_add_ps(a.v, b.v) };
}
inline Pack operator-(Pack a, Pack b) noexcept
{
    return { _mm256_sub_ps(a.v, b.v) };
}
inline Pack operator*(Pack a, Pack b) noexcept
{
    return { _mm256_mul_ps(a.v, b.v) };
}
inline Pack operator/(Pack a, Pack b) noexcept
{
    return { _mm256_div_ps(a.v, b.v) };
}
// a * b + c, rounded once.
inline Pack fma(Pack a, Pack b, Pack c) noexcept
{
    return { _mm256_fmadd_ps(a.v, b.v, c.v) };
}
inline Pack min(Pack a, Pack b) noexcept
{
    return { _mm256_min_ps(a.v, b.v) };
}
inline Pack max(Pack a, Pack b) noexcept
{
    return { _mm256_max_ps(a.v, b.v) };
}

inline Mask operator<(Pack a, Pack b) noexcept
{
    return { _mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ) };
}
inline Mask operator<=(Pack a, Pack b) noexcept
{
    return { _mm256_cmp_ps(a.v, b.v, _CMP_LE_OQ) };
}
inline Mask operator>(Pack a, Pack b) noexcept
{
    return { _mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ) };
}
inline Mask operator>=(Pack a, Pack b) noexcept
{
    return { _mm256_cmp_ps(a.v, b.v, _CMP_GE_OQ) };
}
inline Mask operator==(Pack a, Pack b) noexcept
{
    return { _mm256_cmp_ps(a.v, b.v, _CMP_EQ_OQ) };
}
inline Mask operator&(Mask a, Mask b) noexcept
{
    return { _mm256_and_ps(a.v, b.v) };
}
inline Mask operator|(Mask a, Mask b) noexcept
{
    return { _mm256_or_ps(a.v, b.v) };
}
// The lanes of the mask as bits, lane 0 lowest.
inline int bits(Mask m) noexcept
{
    return _mm256_movemask_ps(m.v);
}
// Where the mask is set a, elsewhere b.
inline Pack select(Mask m, Pack a, Pack b) noexcept
{
    return { _mm256_blendv_ps(b.v, a.v, m.v) };
}

// Nearest integer (ties to even, as the rounding mode is left).
inline Ints roundToInts(Pack a) noexcept
{
    return { _mm256_cvtps_epi32(a.v) };
}
inline Pack toPack(Ints a) noexcept
{
    return { _mm256_cvtepi32_ps(a.v) };
}
inline Ints broadcastInt(std::int32_t x) noexcept
{
    return { _mm256_set1_epi32(x) };
}
inline Ints operator+(Ints a, Ints b) noexcept
{
    return { _mm256_add_epi32(a.v, b.v) };
}
inline Ints operator-(Ints a, Ints b) noexcept
{
    return { _mm256_sub_epi32(a.v, b.v) };
}
inline Ints operator&(Ints a, Ints b) noexcept
{
    return { _mm256_and_si256(a.v, b.v) };
}
inline Ints operator|(Ints a, Ints b) noexcept
{
    return { _mm256_or_si256(a.v, b.v) };
}
inline Ints operator^(Ints a, Ints b) noexcept
{
    return { _mm256_xor_si256(a.v, b.v) };
}
template <int count>
inline Ints shiftLeft(Ints a) noexcept
{
    return { _mm256_slli_epi32(a.v, count) };
}
template <int count>
inline Ints shiftRight(Ints a) noexcept // arithmetic
{
    return { _mm256_srai_epi32(a.v, count) };
}
inline Mask equal(Ints a, Ints b) noexcept
{
    return { _mm256_castsi256_ps(_mm256_cmpeq_epi32(a.v, b.v)) };
}
inline Mask greater(Ints a, Ints b) noexcept // signed
{
    return { _mm256_castsi256_ps(_mm256_cmpgt_epi32(a.v, b.v)) };
}
inline Ints asInts(Pack a) noexcept
{
    return { _mm256_castps_si256(a.v) };
}
inline Pack asPack(Ints a) noexcept
{
    return { _mm256_castsi256_ps(a.v) };
}
#else
struct Pack
{
    static constexpr int size = 4;
    __m128 v;

    static Pack load(const float* p) noexcept { return { _mm_loadu_ps(p) }; }
    static Pack broadcast(float x) noexcept { return { _mm_set1_ps(x) }; }
    void store(float* p) const noexcept { _mm_storeu_ps(p, v); }
};
struct Mask
{
    __m128 v;
};
struct Ints
{
    __m128i v;
};

inline Pack operator+(Pack a, Pack b) noexcept
{
    return { _mm_add_ps(a.v, b.v) };
}
inline Pack operator-(Pack a, Pack b) noexcept
{
    return { _mm_sub_ps(a.v, b.v) };
}
inline Pack operator*(Pack a, Pack b) noexcept
{
    return { _mm_mul_ps(a.v, b.v) };
}
inline Pack operator/(Pack a, Pack b) noexcept
{
    return { _mm_div_ps(a.v, b.v) };
}
// a * b + c; rounded twice, SSE2 has no fused form.
inline Pack fma(Pack a, Pack b, Pack c) noexcept
{
    return { _mm_add_ps(_mm_mul_ps(a.v, b.v), c.v) };
}
inline Pack min(Pack a, Pack b) noexcept
{
    return { _mm_min_ps(a.v, b.v) };
}
inline Pack max(Pack a, Pack b) noexcept
{
    return { _mm_max_ps(a.v, b.v) };
}

inline Mask operator<(Pack a, Pack b) noexcept
{
    return { _mm_cmplt_ps(a.v, b.v) };
}
inline Mask operator<=(Pack a, Pack b) noexcept
{
    return { _mm_cmple_ps(a.v, b.v) };
}
inline Mask operator>(Pack a, Pack b) noexcept
{
    return { _mm_cmpgt_ps(a.v, b.v) };
}
inline Mask operator>=(Pack a, Pack b) noexcept
{
    return { _mm_cmpge_ps(a.v, b.v) };
}
inline Mask operator==(Pack a, Pack b) noexcept
{
    return { _mm_cmpeq_ps(a.v, b.v) };
}
inline Mask operator&(Mask a, Mask b) noexcept
{
    return { _mm_and_ps(a.v, b.v) };
}
inline Mask operator|(Mask a, Mask b) noexcept
{
    return { _mm_or_ps(a.v, b.v) };
}
inline int bits(Mask m) noexcept
{
    return _mm_movemask_ps(m.v);
}
inline Pack select(Mask m, Pack a, Pack b) noexcept
{
    return { _mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v)) };
}

inline Ints roundToInts(Pack a) noexcept
{
    return { _mm_cvtps_epi32(a.v) };
}
inline Pack toPack(Ints a) noexcept
{
    return { _mm_cvtepi32_ps(a.v) };
}
inline Ints broadcastInt(std::int32_t x) noexcept
{
    return { _mm_set1_epi32(x) };
}
inline Ints operator+(Ints a, Ints b) noexcept
{
    return { _mm_add_epi32(a.v, b.v) };
}
inline Ints operator-(Ints a, Ints b) noexcept
{
    return { _mm_sub_epi32(a.v, b.v) };
}
inline Ints operator&(Ints a, Ints b) noexcept
{
    return { _mm_and_si128(a.v, b.v) };
}
inline Ints operator|(Ints a, Ints b) noexcept
{
    return { _mm_or_si128(a.v, b.v) };
}
inline Ints operator^(Ints a, Ints b) noexcept
{
    return { _mm_xor_si128(a.v, b.v) };
}
template <int count>
inline Ints shiftLeft(Ints a) noexcept
{
    return { _mm_slli_epi32(a.v, count) };
}
template <int count>
inline Ints shiftRight(Ints a) noexcept
{
    return { _mm_srai_epi32(a.v, count) };
}
inline Mask equal(Ints a, Ints b) noexcept
{
    return { _mm_castsi128_ps(_mm_cmpeq_epi32(a.v, b.v)) };
}
inline Mask greater(Ints a, Ints b) noexcept // signed
{
    return { _mm_castsi128_ps(_mm_cmpgt_epi32(a.v, b.v)) };
}
inline Ints asInts(Pack a) noexcept
{
    return { _mm_castps_si128(a.v) };
}
inline Pack asPack(Ints a) noexcept
{
    return { _mm_castsi128_ps(a.v) };
}
#endif

inline Pack abs(Pack a) noexcept
{
    return asPack(asInts(a) & broadcastInt(0x7fffffff));
}

} // namespace tq::simd::TQ_SIMD_ARCH
