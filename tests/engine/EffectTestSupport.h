#pragma once

#include "engine/LFODest.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace tq::test
{

// A stereo signal the effects process in place.
struct StereoSignal
{
    std::vector<float> left, right;

    explicit StereoSignal(int numSamples)
        : left(static_cast<size_t>(numSamples), 0.0f)
        , right(static_cast<size_t>(numSamples), 0.0f)
    {
    }

    int size() const { return static_cast<int>(left.size()); }

    static StereoSignal impulse(int numSamples, bool inLeft = true, bool inRight = true)
    {
        StereoSignal s(numSamples);
        s.left[0] = inLeft ? 1.0f : 0.0f;
        s.right[0] = inRight ? 1.0f : 0.0f;
        return s;
    }

    // Full-scale white noise, different on each channel and repeatable per seed.
    static StereoSignal noise(int numSamples, juce::int64 seed)
    {
        StereoSignal s(numSamples);
        juce::Random random(seed);
        for (size_t i = 0; i < s.left.size(); ++i)
        {
            s.left[i] = random.nextFloat() * 2.0f - 1.0f;
            s.right[i] = random.nextFloat() * 2.0f - 1.0f;
        }
        return s;
    }
};

// The 64 modulation sums, all 0 unless a case sets one.
struct ModulationSums
{
    std::array<float, numModTargets> sums{};

    ModulationSums& with(LFODest destination, float sum)
    {
        sums[static_cast<size_t>(destination - 1)] = sum;
        return *this;
    }

    const float* data() const { return sums.data(); }
};

// One row of a settings table: modulating `destination` by `sum` gives
// `expected` in the field that `field` reads.
template <typename Settings>
struct SettingsCase
{
    const char* name;
    LFODest destination;
    float sum;
    std::function<float(const Settings&)> field;
    float expected;
};

// Checks every row against the settings computed with only its destination modulated.
template <typename Settings>
void expectSettings(const std::vector<SettingsCase<Settings>>& cases,
                    const std::function<Settings(const float* modulation)>& settingsFor)
{
    for (const auto& c : cases)
    {
        const auto settings = settingsFor(ModulationSums().with(c.destination, c.sum).data());
        EXPECT_NEAR(c.field(settings), c.expected, 1.0e-5f) << c.name;
    }
}

// Runs an effect over the signal in host-sized blocks, as the audio callback does.
template <typename Effect>
void processInBlocks(Effect& effect, StereoSignal& signal, int blockSize = 128)
{
    for (int start = 0; start < signal.size(); start += blockSize)
    {
        const int n = std::min(blockSize, signal.size() - start);
        effect.process(signal.left.data() + start, signal.right.data() + start, n);
    }
}

} // namespace tq::test
