#include "engine/SimdKernels.h"

namespace tq::simd
{
// Defined by the AVX2 build of the kernels, which this file never includes.
const Kernels& avx2KernelsUnchecked() noexcept;

const Kernels* avx2Kernels() noexcept
{
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return supported ? &avx2KernelsUnchecked() : nullptr;
}

const Kernels& kernels() noexcept
{
    static const Kernels& chosen = avx2Kernels() != nullptr ? *avx2Kernels() : sse2Kernels();
    return chosen;
}
} // namespace tq::simd
