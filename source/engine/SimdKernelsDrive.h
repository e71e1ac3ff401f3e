#pragma once

// The voice's drive and volume in packs; included by SimdKernelsBody.h after
// the fold, whose pack tanh it shares. Each sample is driveSample's, to the
// bit: the limit works on the drive's bits as the scalar one does, and the
// pack tanh is fastTanh operation for operation.

#include "engine/SimdKernelsFold.h"

namespace tq::simd::TQ_SIMD_ARCH
{
namespace
{
inline Pack drivePack(Pack x, Pack drive, Pack volume) noexcept
{
    const Ints bits = asInts(drive);
    const Ints lowest = broadcastInt(0x3f800000), highest = broadcastInt(0x41200000); // 1.0f, 10.0f
    const Pack limited =
        select(greater(lowest, bits), asPack(lowest), select(greater(bits, highest), asPack(highest), drive));
    return fold::tanh(limited * x) * volume;
}

void driveKernel(float* left, float* right, const float* drive, const float* volume, int n) noexcept
{
    int i = 0;
    for (; i + Pack::size <= n; i += Pack::size)
    {
        const Pack d = Pack::load(drive + i), v = Pack::load(volume + i);
        drivePack(Pack::load(left + i), d, v).store(left + i);
        drivePack(Pack::load(right + i), d, v).store(right + i);
    }
    if (i < n)
    {
        float l[Pack::size] = {}, r[Pack::size] = {}, d[Pack::size] = {}, v[Pack::size] = {};
        for (int k = 0; k < n - i; ++k)
        {
            l[k] = left[i + k];
            r[k] = right[i + k];
            d[k] = drive[i + k];
            v[k] = volume[i + k];
        }
        const Pack dp = Pack::load(d), vp = Pack::load(v);
        drivePack(Pack::load(l), dp, vp).store(l);
        drivePack(Pack::load(r), dp, vp).store(r);
        for (int k = 0; k < n - i; ++k)
        {
            left[i + k] = l[k];
            right[i + k] = r[k];
        }
    }
}
} // namespace
} // namespace tq::simd::TQ_SIMD_ARCH
