// Built with AVX2 and FMA switched on; only ever called after the CPU was
// asked for them (SimdKernelsDispatch.cpp).
#define TQ_SIMD_NAME "AVX2"
#include "engine/SimdKernelsBody.h"

namespace tq::simd
{
const Kernels& avx2KernelsUnchecked() noexcept
{
    return avx2::table;
}
} // namespace tq::simd
