#include <gtest/gtest.h>

#include "engine/FilterLanes.h"
#include "engine/SimdKernels.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

// The filter kernel of every instruction set this CPU runs, lane by lane and
// channel by channel against the one-channel filter.
namespace
{
using Channels = std::array<tq::StateVariableFilter::State, 2>;

std::vector<const tq::simd::Kernels*> runnableKernels()
{
    std::vector<const tq::simd::Kernels*> sets{ &tq::simd::sse2Kernels() };
    if (tq::simd::avx2Kernels() != nullptr)
        sets.push_back(tq::simd::avx2Kernels());
    return sets;
}

// One note's run: its states, its coefficients per sample and its channels.
struct Lane
{
    Channels states;
    std::vector<double> a1, a2, a3, k;
    std::vector<float> left, right;
};

enum class Input
{
    Noise,          // coefficients that jump mid-run, on noise
    DecayingToTiny, // states near the flush threshold, silence in
    NaNInFirstLane, // one sample of the first lane's left channel is NaN
};

std::vector<Lane> makeLanes(int count, int n, Input input, std::mt19937& random)
{
    // Silence decays within the run above 4 kHz with little resonance.
    const bool silent = input == Input::DecayingToTiny;
    std::uniform_real_distribution<float> signal(-1.0f, 1.0f);
    std::uniform_real_distribution<float> cutoff(silent ? 4000.0f : 20.0f, silent ? 12000.0f : 24000.0f);
    std::uniform_real_distribution<float> resonance(0.0f, silent ? 0.5f : 1.0f);
    std::uniform_real_distribution<double> state(-2.0, 2.0);
    std::uniform_int_distribution<int> when(1, n - 1);
    std::vector<Lane> lanes((size_t)count);
    for (auto& lane : lanes)
    {
        tq::StateVariableFilter filter;
        filter.setSampleRate(48000.0);
        filter.setCutoffAndResonance(cutoff(random), resonance(random));
        const int change = n > 1 ? when(random) : n;
        for (int i = 0; i < n; ++i)
        {
            if (i == change && !silent)
                filter.setCutoffAndResonance(cutoff(random), resonance(random));
            lane.a1.push_back(filter.a1);
            lane.a2.push_back(filter.a2);
            lane.a3.push_back(filter.a3);
            lane.k.push_back(filter.k);
            lane.left.push_back(silent ? 0.0f : signal(random));
            lane.right.push_back(silent ? 0.0f : signal(random));
        }
        const double scale = silent ? 3e-18 : 1.0;
        for (auto& channel : lane.states)
            channel = { scale * state(random), scale * state(random) };
    }
    if (input == Input::NaNInFirstLane)
        lanes[0].left[(size_t)n / 2] = std::numeric_limits<float>::quiet_NaN();
    return lanes;
}

// What processSample gives for each channel of each lane.
std::vector<Lane> expected(std::vector<Lane> lanes, int type)
{
    for (auto& lane : lanes)
    {
        tq::StateVariableFilter filter;
        for (size_t i = 0; i < lane.left.size(); ++i)
        {
            filter.a1 = lane.a1[i];
            filter.a2 = lane.a2[i];
            filter.a3 = lane.a3[i];
            filter.k = lane.k[i];
            lane.left[i] = (float)filter.processSample((double)lane.left[i], type, lane.states[0]);
            lane.right[i] = (float)filter.processSample((double)lane.right[i], type, lane.states[1]);
        }
    }
    return lanes;
}

void runKernel(const tq::simd::Kernels& set, std::vector<Lane>& lanes, int type, int n)
{
    tq::FilterLanes run;
    run.count = (int)lanes.size();
    run.type = type;
    for (size_t j = 0; j < lanes.size(); ++j)
    {
        run.states[j] = &lanes[j].states;
        run.a1[j] = lanes[j].a1.data();
        run.a2[j] = lanes[j].a2.data();
        run.a3[j] = lanes[j].a3.data();
        run.k[j] = lanes[j].k.data();
        run.left[j] = lanes[j].left.data();
        run.right[j] = lanes[j].right.data();
    }
    set.filterLanes(run, n);
}

// Equal to the bit; any two NaNs count as equal, as their payloads may differ.
template <typename T>
bool sameBits(T a, T b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The first place where got differs from want, or an empty string.
std::string firstDifference(const std::vector<Lane>& got, const std::vector<Lane>& want)
{
    for (size_t j = 0; j < want.size(); ++j)
    {
        const std::string lane = "lane " + std::to_string(j);
        for (size_t i = 0; i < want[j].left.size(); ++i)
        {
            if (!sameBits(got[j].left[i], want[j].left[i]))
                return lane + " left sample " + std::to_string(i);
            if (!sameBits(got[j].right[i], want[j].right[i]))
                return lane + " right sample " + std::to_string(i);
        }
        for (size_t c = 0; c < 2; ++c)
            if (!sameBits(got[j].states[c].ic1, want[j].states[c].ic1) ||
                !sameBits(got[j].states[c].ic2, want[j].states[c].ic2))
                return lane + " state of channel " + std::to_string(c);
    }
    return {};
}
} // namespace

TEST(FilterLanes, EveryChannelIsTheOneChannelFilterToTheBit)
{
    struct Case
    {
        int count, n;
        Input input;
    };
    // Odd counts leave a lane on its own in a register, more than a chunk's
    // worth is split; the run lengths leave 0 to 3 samples after the kernel's
    // four-sample blocks.
    const Case cases[] = {
        { 1, 64, Input::Noise },           { 2, 62, Input::Noise },          { 3, 37, Input::Noise },
        { 5, 64, Input::Noise },           { 9, 15, Input::Noise },          { 16, 64, Input::Noise },
        { 16, 1, Input::Noise },           { 1, 64, Input::DecayingToTiny }, { 5, 64, Input::DecayingToTiny },
        { 16, 64, Input::DecayingToTiny }, { 1, 64, Input::NaNInFirstLane }, { 3, 64, Input::NaNInFirstLane },
    };
    std::mt19937 random(20261217);
    for (const auto* set : runnableKernels())
        for (const auto& c : cases)
            for (int type : { 0, 1, 2, 3, -1, 9 }) // out of range: limited as processSample limits it
            {
                SCOPED_TRACE(std::string(set->name) + ", " + std::to_string(c.count) + " lanes of " +
                             std::to_string(c.n) + " samples, input " + std::to_string((int)c.input) +
                             ", type " + std::to_string(type));
                auto lanes = makeLanes(c.count, c.n, c.input, random);
                const auto want = expected(lanes, type);
                runKernel(*set, lanes, type, c.n);
                EXPECT_EQ(firstDifference(lanes, want), "");
            }
}

// The cases above only prove the flush and the NaN if they happen: the tiny
// states must reach the threshold within the run, and a NaN must spoil its
// own lane and no other, even one that shares its register.
TEST(FilterLanes, TinyStatesFlushAndANaNStaysInItsLane)
{
    std::mt19937 random(7);
    for (const auto* set : runnableKernels())
    {
        SCOPED_TRACE(set->name);
        auto tiny = makeLanes(4, 64, Input::DecayingToTiny, random);
        runKernel(*set, tiny, tq::StateVariableFilter::LowPass, 64);
        for (const auto& lane : tiny)
            for (const auto& channel : lane.states)
                EXPECT_TRUE(channel.ic1 == 0.0 && channel.ic2 == 0.0);

        auto spoilt = makeLanes(4, 64, Input::NaNInFirstLane, random);
        runKernel(*set, spoilt, tq::StateVariableFilter::BandPass, 64);
        EXPECT_TRUE(std::isnan(spoilt[0].states[0].ic1) && std::isnan(spoilt[0].left.back()));
        EXPECT_FALSE(std::isnan(spoilt[0].states[1].ic1) || std::isnan(spoilt[0].right.back()));
        for (size_t j = 1; j < spoilt.size(); ++j)
            for (size_t i = 0; i < 64; ++i)
                ASSERT_FALSE(std::isnan(spoilt[j].left[i]) || std::isnan(spoilt[j].right[i])) << j;
    }
}
