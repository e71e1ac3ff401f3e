#pragma once

#include "engine/SimdKernels.h"

#include <vector>

namespace tq::test
{

// Every kernel set this CPU runs: SSE2 always, AVX2 where present.
inline std::vector<const tq::simd::Kernels*> runnableKernels()
{
    std::vector<const tq::simd::Kernels*> sets{ &tq::simd::sse2Kernels() };
    if (tq::simd::avx2Kernels() != nullptr)
        sets.push_back(tq::simd::avx2Kernels());
    return sets;
}

} // namespace tq::test
