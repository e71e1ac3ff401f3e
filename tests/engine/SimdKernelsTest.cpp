/*
 * Tests the vector kernels in two ways. The approximated functions (sin, tan, exp2, pow) may
 * differ from the double-precision result by a set bound, while saw and drive must equal the
 * scalar code bit for bit. The kernel tests loop over the sets from runnableKernels() and call
 * through each set's function pointers, so a failure prints the set's name. Several tests put a
 * marker value behind the output to catch writes beyond the requested length.
 */
#include <gtest/gtest.h>

#include "engine/Oscillator.h"
#include "engine/ShapingStages.h"
#include "engine/SimdKernels.h"
#include "engine/SimdPack.h"
#include "support/RunnableKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

// The pack maths of every instruction set this CPU runs, against the standard
// library in double precision over the ranges the voice uses them in.
namespace
{
using tq::test::runnableKernels;

// Both ends are included, which is why the divisor is count - 1 and count must be at least 2. From
// -3 to 3 in 16 points the spacing is 6 / 15 = 0.4.
std::vector<float> evenlySpaced(double from, double to, int count)
{
    std::vector<float> x((size_t)count);
    for (int i = 0; i < count; ++i)
        x[(size_t)i] = (float)(from + (to - from) * i / (count - 1));
    return x;
}

// The input is kept beside the error so that a failed bound can report where the kernel was worst.
struct Worst
{
    double error = 0.0;
    float at = 0.0f;
};

// The largest error of out against exact, absolute where the exact value is
// below floor and relative above it.
Worst worstError(const std::vector<float>& x, const std::vector<float>& out,
                 const std::function<double(double)>& exact, double floor)
{
    Worst worst;
    for (size_t i = 0; i < x.size(); ++i)
    {
        // The reference is evaluated at the float the kernel actually received, so rounding the
        // test points to float does not count as kernel error.
        const double want = exact((double)x[i]);
        // Below floor the difference is divided by floor itself. With a floor of 1.0 and sine
        // values the result is the plain difference; with 1e-3, a tangent of 1e-5 is still
        // measured against 1e-3, so the error does not blow up near zero.
        const double error = std::abs((double)out[i] - want) / std::max(std::abs(want), floor);
        if (!(error <= worst.error))
            worst = { error, x[i] };
    }
    return worst;
}
} // namespace

TEST(SimdKernels, TheWidestSetTheCpuRunsIsChosen)
{
    // AVX2 and FMA are separate feature flags, and the 8-lane set is expected only with both. With
    // one missing, kernels() has to fall back to 4 lanes and avx2Kernels() has to return null.
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    EXPECT_EQ(tq::simd::kernels().lanes, avx2 ? 8 : 4);
    EXPECT_EQ(tq::simd::sse2Kernels().lanes, 4);
    EXPECT_EQ(tq::simd::avx2Kernels() != nullptr, avx2);
}

TEST(SimdKernels, OneArgumentFunctionsFollowTheStandardOnesOverTheirRanges)
{
    struct Case
    {
        const char* name;
        // A pointer to a member that is itself a function pointer: set->*c.kernel first picks the
        // function out of the set, then the call runs it. This lets one table of cases serve every
        // set.
        void (*tq::simd::Kernels::*kernel)(const float*, float*, int) noexcept;
        double (*exact)(double);
        double from, to;
        double floor; // below this size of the value the error is absolute
        double bound;
    };
    // The tan range ends at 1.55, just short of the pole at pi/2 (about 1.5708). The exp2 range
    // covers the exponents of normal floats, and its floor of 0 makes the error relative
    // throughout.
    const Case cases[] = {
        { "sin near 0", &tq::simd::Kernels::sin, [](double x) { return std::sin(x); }, -7.0, 7.0, 1.0, 2e-7 },
        { "sin far out", &tq::simd::Kernels::sin, [](double x) { return std::sin(x); }, -1000.0, 1000.0, 1.0,
          2e-7 },
        { "tan", &tq::simd::Kernels::tan, [](double x) { return std::tan(x); }, -1.55, 1.55, 1e-3, 5e-7 },
        { "exp2", &tq::simd::Kernels::exp2, [](double x) { return std::exp2(x); }, -126.0, 127.0, 0.0, 2e-7 },
    };

    for (const auto* set : runnableKernels())
        for (const Case& c : cases)
        {
            // An odd count puts a point exactly in the middle, which is 0 for the ranges symmetric
            // about it. It also leaves one element over after packs of 4 or 8.
            const auto x = evenlySpaced(c.from, c.to, 200001);
            std::vector<float> out(x.size());
            (set->*c.kernel)(x.data(), out.data(), (int)x.size());
            // Keeps the divisor above zero when a case has floor 0. The smallest exp2 value here,
            // about 1.2e-38, is far larger than 1e-300, so its error stays relative.
            const Worst worst = worstError(x, out, c.exact, std::max(c.floor, 1e-300));
            EXPECT_LE(worst.error, c.bound) << set->name << " " << c.name << " at " << worst.at;
        }
}

TEST(SimdKernels, PowFollowsTheStandardOneAndIsZeroForNonPositiveBases)
{
    for (const auto* set : runnableKernels())
    {
        std::vector<float> x, y;
        // Bases run from 2^-10 to 2^10, and the inner loop changes the exponent on every element,
        // so the lanes of one pack hold different exponents. The extreme results, 2^-40 and 2^40,
        // are well inside float range.
        for (double e = -10.0; e <= 10.0; e += 0.01)
            for (float exponent : { -4.0f, -1.5f, -0.25f, 0.0f, 0.5f, 1.0f, 2.2f, 4.0f })
            {
                x.push_back((float)std::exp2(e));
                y.push_back(exponent);
            }
        std::vector<float> out(x.size());
        set->pow(x.data(), y.data(), out.data(), (int)x.size());
        double worst = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double want = std::pow((double)x[i], (double)y[i]);
            worst = std::max(worst, std::abs(out[i] - want) / want);
        }
        EXPECT_LE(worst, 3e-6) << set->name;

        // std::pow(-2, 0.5) would be NaN, but the kernel's rule is 0 for such bases, so this part
        // cannot be compared with the library. The outputs start at 1 so that an element left
        // unwritten fails.
        const float bases[] = { 0.0f, -2.0f };
        const float exponents[] = { 2.0f, 0.5f };
        float zeros[2] = { 1.0f, 1.0f };
        set->pow(bases, exponents, zeros, 2);
        EXPECT_EQ(zeros[0], 0.0f) << set->name;
        EXPECT_EQ(zeros[1], 0.0f) << set->name;
    }
}

TEST(SimdKernels, APartialLastPackMatchesTheWholePacksAndWritesNoFurther)
{
    for (const auto* set : runnableKernels())
        for (int n : { 1, 3, 4, 7, 9, 13 })
        {
            const auto x = evenlySpaced(-3.0, 3.0, 16);
            // A sine cannot be 42, so an element still holding it was not written. The longest
            // length, 13, leaves four such elements to check.
            std::vector<float> whole(16), part(17, 42.0f);
            set->sin(x.data(), whole.data(), 16);
            set->sin(x.data(), part.data(), n);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(part[(size_t)i], whole[(size_t)i]) << set->name << " " << n;
            for (size_t i = (size_t)n; i < part.size(); ++i)
                EXPECT_EQ(part[i], 42.0f) << set->name << " " << n;
        }
}

TEST(SimdPack, ComparisonsSelectAndLimitLaneByLane)
{
    using namespace tq::simd::TQ_SIMD_ARCH;
    constexpr int n = Pack::size;
    float a[n], b[n], out[n];
    for (int i = 0; i < n; ++i)
    {
        // The two ramps cross, so the comparisons give mixed masks. With 4 lanes, a is -1.5, -0.5,
        // 0.5, 1.5 and b is 2, 1.5, 1, 0.5, and only the last lane has a above b.
        a[i] = (float)i - 1.5f;
        b[i] = 0.5f * (float)(n - i);
    }
    const Pack pa = Pack::load(a), pb = Pack::load(b);

    select(pa < pb, pa, pb).store(out);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(out[i], std::min(a[i], b[i])) << i;
    min(pa, pb).store(out);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(out[i], std::min(a[i], b[i])) << i;
    max(pa, pb).store(out);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(out[i], std::max(a[i], b[i])) << i;
    fma(pa, pb, Pack::broadcast(1.0f)).store(out);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(out[i], a[i] * b[i] + 1.0f) << i; // exact in these small values
    abs(pa).store(out);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(out[i], std::abs(a[i])) << i;

    // Lane i has to land in bit i. With 4 lanes only lane 3 satisfies a >= b, giving 8; with 8
    // lanes it is lanes 4 to 7, giving 240.
    int expected = 0;
    for (int i = 0; i < n; ++i)
        expected |= (a[i] >= b[i] ? 1 : 0) << i;
    EXPECT_EQ(bits(pa >= pb), expected);
}

TEST(SimdKernels, TheSawIsTheScalarSawToTheBitAtEveryStepAndLength)
{
    // Positions across whole cycles at slow, fast and near-Nyquist steps, so
    // that packs with and without the step at the wrap, and steps far too
    // small to smooth, all occur; odd lengths end in a partial pack.
    for (const auto* kernels : runnableKernels())
    {
        for (double dt : { 1e-12, 0.001, 0.03, 0.37, 0.5 })
        {
            for (int n : { 1, 3, 64 })
            {
                std::vector<double> t((size_t)n), steps((size_t)n, dt);
                // The positions are independent of dt, as the kernel takes both per sample. They
                // start just before the wrap: i = 2 gives 1.0046, which fmod brings back to
                // 0.0046.
                for (int i = 0; i < n; ++i)
                    t[(size_t)i] = std::fmod(0.97 + i * 0.0173, 1.0);
                // Replaces the first position with the exact start of a cycle, which the sequence
                // above would not hit.
                t[0] = 0.0;
                std::vector<float> out((size_t)n + 1, -7.0f);
                kernels->saw(t.data(), steps.data(), out.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    // The arithmetic stays in double and is rounded to float once, at the end. A
                    // kernel that rounds earlier could differ in the last bit and fail.
                    const float want = (float)(2.0 * t[(size_t)i] - 1.0 - tq::polyBlep(t[(size_t)i], dt));
                    ASSERT_EQ(std::memcmp(&out[(size_t)i], &want, sizeof want), 0)
                        << kernels->name << " dt " << dt << " n " << n << " at " << i;
                }
                EXPECT_EQ(out[(size_t)n], -7.0f); // nothing written past the end
            }
        }
    }
}

TEST(SimdKernels, TheDriveIsTheScalarDriveToTheBit)
{
    // Drives inside and outside 1..10 (negative, NaN, infinite), quiet and
    // clipping input, NaN input; odd lengths end in a partial pack.
    const float drives[] = { 1.0f,
                             4.0f,
                             10.0f,
                             0.5f,
                             37.0f,
                             -3.0f,
                             -0.0f,
                             std::numeric_limits<float>::quiet_NaN(),
                             -std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity() };
    for (const auto* kernels : runnableKernels())
    {
        for (int n : { 1, 7, 64 })
        {
            // The kernel works in place on left and right, so each has one extra marker element at
            // the end, and the expected values need arrays of their own.
            std::vector<float> left((size_t)n + 1, -7.0f), right((size_t)n + 1, -7.0f), drive((size_t)n),
                volume((size_t)n), wantLeft((size_t)n), wantRight((size_t)n);
            for (int i = 0; i < n; ++i)
            {
                // The length decides which drives are reached: 1 uses only the first, 7 stops at
                // -0.0, and only 64 gets to the NaN and infinite ones.
                drive[(size_t)i] = drives[(size_t)i % std::size(drives)];
                volume[(size_t)i] = 0.1f + 0.013f * (float)i;
                // Every third sample swings up to 3 and its neighbours stay within 0.01, so loud
                // and quiet samples share a pack.
                left[(size_t)i] = std::sin(0.7f * (float)i) * (i % 3 == 0 ? 3.0f : 0.01f);
                right[(size_t)i] =
                    i == 5 ? std::numeric_limits<float>::quiet_NaN() : -0.4f + 0.02f * (float)i;
                // Has to be computed before the kernel call, which overwrites the input.
                wantLeft[(size_t)i] = tq::driveSample(left[(size_t)i], drive[(size_t)i], volume[(size_t)i]);
                wantRight[(size_t)i] = tq::driveSample(right[(size_t)i], drive[(size_t)i], volume[(size_t)i]);
            }
            kernels->drive(left.data(), right.data(), drive.data(), volume.data(), n);
            for (int i = 0; i < n; ++i)
            {
                // Compares bytes because NaN never equals itself under ==, and because == would
                // also accept 0.0 for -0.0.
                ASSERT_EQ(std::memcmp(&left[(size_t)i], &wantLeft[(size_t)i], sizeof(float)), 0)
                    << kernels->name << " n " << n << " at " << i;
                ASSERT_EQ(std::memcmp(&right[(size_t)i], &wantRight[(size_t)i], sizeof(float)), 0)
                    << kernels->name << " n " << n << " at " << i;
            }
            EXPECT_EQ(left[(size_t)n], -7.0f);
            EXPECT_EQ(right[(size_t)n], -7.0f);
        }
    }
}
