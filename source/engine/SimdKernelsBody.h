#pragma once

// The kernels' bodies, included once by the translation unit of each
// instruction set (SimdKernelsSse2.cpp, SimdKernelsAvx2.cpp).

#include "engine/SimdKernels.h"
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

const Kernels table{ TQ_SIMD_NAME, Pack::size, sinKernel, tanKernel, exp2Kernel, powKernel };
} // namespace
} // namespace tq::simd::TQ_SIMD_ARCH
