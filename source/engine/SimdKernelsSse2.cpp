// Hands out the SSE2 kernel table through one plain function.
#define TQ_SIMD_NAME "SSE2"
#include "engine/SimdKernelsBody.h"

namespace tq::simd
{
const Kernels& sse2Kernels() noexcept
{
    return sse2::table;
}
} // namespace tq::simd
