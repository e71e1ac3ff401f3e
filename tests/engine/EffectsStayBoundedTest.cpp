#include <gtest/gtest.h>

#include "engine/DelayEffect.h"
#include "engine/EffectTestSupport.h"
#include "engine/LFODest.h"
#include "engine/LiquidEffect.h"
#include "engine/ReverbEffect.h"
#include "engine/RubberEffect.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using tq::test::ModulationSums;
using tq::test::StereoSignal;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

using BlockProcessor = std::function<void(float*, float*, int)>;

// Keeps a prepared effect alive inside the processing function.
template <typename Effect>
BlockProcessor run(const typename Effect::Settings& settings)
{
    auto effect = std::make_shared<Effect>();
    effect->prepare(sampleRate);
    effect->setSettings(settings);
    return [effect](float* left, float* right, int n) { effect->process(left, right, n); };
}

// Every control at the end that rings longest, pushed further by modulation.
const ModulationSums pushedUp = []
{
    ModulationSums m;
    for (const auto d :
         { tq::DlyFeed, tq::DlyMix, tq::RevSize, tq::RevMix, tq::LiqDpth, tq::LiqMix, tq::LiqRate,
           tq::LiqTone, tq::LiqFeed, tq::RubWarp, tq::RubMix, tq::RubTone, tq::RubStr, tq::RubFeed })
        m.with(d, 1.0f);
    return m;
}();

struct StabilityCase
{
    const char* name;
    std::function<BlockProcessor()> make;
    float bound; // largest magnitude the output can reach for a full-scale input
};

TEST(EffectsAtMaximumFeedback, StayFiniteAndBoundedForThirtySeconds)
{
    const std::vector<StabilityCase> cases{
        { "delay, shortest time",
          []
          {
              return run<tq::DelayEffect>(tq::DelayEffect::settingsFrom({ 0.01f, 0, 0.9f, 0.0f, 1.0f, 0, 0 },
                                                                        pushedUp.data(), 120.0f));
          },
          10.0f },
        { "delay, ping-pong with spread",
          []
          {
              return run<tq::DelayEffect>(tq::DelayEffect::settingsFrom({ 0.05f, 0, 0.9f, 0.0f, 1.0f, 1, 1 },
                                                                        pushedUp.data(), 120.0f));
          },
          10.0f },
        { "reverb, largest and brightest",
          []
          {
              return run<tq::ReverbEffect>(
                  tq::ReverbEffect::settingsFrom({ 1.0f, 0.0f, 1.0f, 1.0f, 0.0f }, pushedUp.data()));
          },
          20.0f },
        { "liquid, fastest and most resonant",
          []
          {
              return run<tq::LiquidEffect>(
                  tq::LiquidEffect::settingsFrom({ 3.0f, 1.0f, 1.0f, 0.8f, 1.0f }, pushedUp.data()));
          },
          1.0f },
        { "liquid, lowest bands",
          []
          {
              return run<tq::LiquidEffect>(
                  tq::LiquidEffect::settingsFrom({ 3.0f, 1.0f, 0.0f, 0.8f, 1.0f }, ModulationSums().data()));
          },
          1.0f },
        { "rubber, most warped and stretched",
          []
          {
              return run<tq::RubberEffect>(
                  tq::RubberEffect::settingsFrom({ 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }, pushedUp.data()));
          },
          1.0f },
    };

    const int thirtySeconds = static_cast<int>(30.0 * sampleRate);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto process = c.make();
        auto signal = StereoSignal::noise(thirtySeconds, 29);
        // The last two seconds are silence: the tail must die away finitely too.
        std::fill(signal.left.end() - 2 * static_cast<int>(sampleRate), signal.left.end(), 0.0f);
        std::fill(signal.right.end() - 2 * static_cast<int>(sampleRate), signal.right.end(), 0.0f);

        for (int start = 0; start < signal.size(); start += blockSize)
            process(signal.left.data() + start, signal.right.data() + start, blockSize);

        float peak = 0.0f;
        double energy = 0.0;
        for (const auto* channel : { &signal.left, &signal.right })
            for (const float x : *channel)
            {
                ASSERT_TRUE(std::isfinite(x));
                peak = std::max(peak, std::abs(x));
                energy += static_cast<double>(x) * x;
            }
        EXPECT_LE(peak, c.bound);
        EXPECT_GT(energy, 0.0);
    }
}

} // namespace
