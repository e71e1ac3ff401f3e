#pragma once

// The kernels' bodies, included once by the translation unit of each
// instruction set (SimdKernelsSse2.cpp, SimdKernelsAvx2.cpp).

#include "engine/SimdKernels.h"
#include "engine/SimdKernelsControls.h"
#include "engine/SimdKernelsDrive.h"
#include "engine/SimdKernelsFilter.h"
#include "engine/SimdKernelsFold.h"
#include "engine/SimdKernelsOscillator.h"
#include "engine/SimdMath.h"

namespace tq::simd::TQ_SIMD_ARCH
{
namespace
{
// Plain loops rather than std::copy: a standard template instantiated here
// would be built for this instruction set and could be picked at link time
// for the baseline's callers too.
inline void copy(const float* from, int n, float* to) noexcept
{
    for (int i = 0; i < n; ++i)
        to[i] = from[i];
}

// Applies f pack by pack, the last partial pack through a padded copy.
template <typename F>
inline void eachPack(const float* x, float* out, int n, F f) noexcept
{
    int i = 0;
    for (; i + Pack::size <= n; i += Pack::size)
        f(Pack::load(x + i)).store(out + i);
    if (i < n)
    {
        float padded[Pack::size] = {};
        copy(x + i, n - i, padded);
        f(Pack::load(padded)).store(padded);
        copy(padded, n - i, out + i);
    }
}

template <typename F>
inline void eachPack(const float* x, const float* y, float* out, int n, F f) noexcept
{
    int i = 0;
    for (; i + Pack::size <= n; i += Pack::size)
        f(Pack::load(x + i), Pack::load(y + i)).store(out + i);
    if (i < n)
    {
        float px[Pack::size] = {}, py[Pack::size] = {};
        copy(x + i, n - i, px);
        copy(y + i, n - i, py);
        f(Pack::load(px), Pack::load(py)).store(px);
        copy(px, n - i, out + i);
    }
}

void sinKernel(const float* x, float* out, int n) noexcept
{
    eachPack(x, out, n, [](Pack a) { return sin(a); });
}
void tanKernel(const float* x, float* out, int n) noexcept
{
    eachPack(x, out, n, [](Pack a) { return tan(a); });
}
void exp2Kernel(const float* x, float* out, int n) noexcept
{
    eachPack(x, out, n, [](Pack a) { return exp2(a); });
}
void powKernel(const float* x, const float* y, float* out, int n) noexcept
{
    eachPack(x, y, out, n, [](Pack a, Pack b) { return pow(a, b); });
}

#if defined(__AVX2__)
inline void cyclePack(const float* table, const double* t, float* out) noexcept
{
    const __m256d scaled = _mm256_mul_pd(_mm256_loadu_pd(t), _mm256_set1_pd((double)Kernels::tablePoints));
    const __m128i whole = _mm256_cvttpd_epi32(scaled);
    const __m128i i = _mm_and_si128(whole, _mm_set1_epi32(Kernels::tablePoints - 1));
    const __m256d f = _mm256_max_pd(_mm256_sub_pd(scaled, _mm256_cvtepi32_pd(whole)), _mm256_setzero_pd());
    const __m128 a = _mm_i32gather_ps(table, i, 4);
    const __m128 b = _mm_i32gather_ps(table + 1, i, 4);
    const __m256d step = _mm256_cvtps_pd(_mm_sub_ps(b, a));
    _mm_storeu_ps(out, _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(a), _mm256_mul_pd(f, step))));
}

// In intrinsics, the tail too: left to the compiler, the interpolation could
// be fused into one multiply-add and round differently from the scalar path.
void cycleKernel(const float* table, const double* t, float* out, int n) noexcept
{
    int k = 0;
    for (; k + 4 <= n; k += 4)
        cyclePack(table, t + k, out + k);
    if (k < n)
    {
        double padded[4] = {};
        float result[4];
        for (int j = 0; j < n - k; ++j)
            padded[j] = t[k + j];
        cyclePack(table, padded, result);
        copy(result, n - k, out + k);
    }
}
#else
// Without gathers a plain loop is as quick; built without fused
// multiply-adds, it rounds as the scalar path does.
void cycleKernel(const float* table, const double* t, float* out, int n) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        const double scaled = t[k] * Kernels::tablePoints;
        const int whole = (int)scaled;
        const int i = whole & (Kernels::tablePoints - 1);
        double f = scaled - whole;
        if (f < 0.0)
            f = 0.0;
        out[k] = (float)(table[i] + f * (table[i + 1] - table[i]));
    }
}
#endif

// The saw with its polyBLEP step, in packs. Most packs have no step in them
// and skip its divisions; where one has, every lane takes the scalar
// polyBlep's branch for its position, in its arithmetic.
inline Doubles sawPack(Doubles t, Doubles dt) noexcept
{
    const Doubles one = Doubles::broadcast(1.0), two = Doubles::broadcast(2.0);
    const Doubles plain = two * t - one;
    const DoubleMask rising = t < dt;
    const DoubleMask falling = t > one - dt;
    if (!anySet(rising) && !anySet(falling))
        return plain;

    const Doubles u = t / dt, v = (t - one) / dt;
    const Doubles before = two * u - u * u - one;
    const Doubles after = v * v + two * v + one;
    Doubles step = select(rising, before, select(falling, after, Doubles::broadcast(0.0)));
    step = select(dt < Doubles::broadcast(1e-10), Doubles::broadcast(0.0), step);
    return plain - step;
}

void sawKernel(const double* t, const double* dt, float* out, int n) noexcept
{
    int k = 0;
    for (; k + Doubles::size <= n; k += Doubles::size)
    {
        alignas(16) float values[4];
        _mm_store_ps(values, toFloats(sawPack(Doubles::load(t + k), Doubles::load(dt + k))));
        copy(values, Doubles::size, out + k);
    }
    if (k < n)
    {
        alignas(32) double pt[Doubles::size] = {}, pdt[Doubles::size] = {};
        for (int j = 0; j < n - k; ++j)
        {
            pt[j] = t[k + j];
            pdt[j] = dt[k + j];
        }
        alignas(16) float values[4];
        _mm_store_ps(values, toFloats(sawPack(Doubles::load(pt), Doubles::load(pdt))));
        copy(values, n - k, out + k);
    }
}

const Kernels table{ TQ_SIMD_NAME,    Pack::size,        sinKernel,  tanKernel,          exp2Kernel,
                     powKernel,       cycleKernel,       sawKernel,  advanceLanesKernel, controlLanesKernel,
                     foldLanesKernel, filterLanesKernel, driveKernel };
} // namespace
} // namespace tq::simd::TQ_SIMD_ARCH
