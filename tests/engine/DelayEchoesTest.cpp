#include <gtest/gtest.h>

#include "engine/DelayEffect.h"
#include "engine/EffectTestSupport.h"
#include "engine/LFODest.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using tq::DelayEffect;
using tq::test::ModulationSums;
using tq::test::StereoSignal;

constexpr double sampleRate = 48000.0;

DelayEffect preparedDelay()
{
    DelayEffect delay;
    delay.prepare(sampleRate);
    return delay;
}

DelayEffect::Settings echoSettings(double seconds, float feedback, float damping = 0.0f)
{
    DelayEffect::Settings s;
    s.timeSeconds = seconds;
    s.feedback = feedback;
    s.damping = damping;
    s.mix = 1.0f;
    return s;
}

// The response of a freshly prepared delay to an impulse at sample 0.
StereoSignal impulseResponse(const DelayEffect::Settings& settings, int numSamples, bool inLeft = true,
                             bool inRight = true)
{
    auto delay = preparedDelay();
    delay.setSettings(settings);
    auto signal = StereoSignal::impulse(numSamples, inLeft, inRight);
    tq::test::processInBlocks(delay, signal);
    return signal;
}

struct TimeCase
{
    const char* name;
    float time;
    float sync;
    float timeModulation;
    float tempo;
    double expectedSeconds;
};

const std::vector<TimeCase> timeCases{
    { "free time", 0.25f, 0, 0, 120, 0.25 },
    { "free time moves half a second per unit of modulation", 0.25f, 0, 0.5f, 120, 0.5 },
    { "free time is held at two seconds", 1.9f, 0, 1.0f, 120, 2.0 },
    { "free time is held at ten milliseconds", 0.01f, 0, -1.0f, 120, 0.01 },
    { "a synced quarter at 120 bpm", 1.5f, 3, 0, 120, 0.5 },
    { "a synced triplet eighth at 90 bpm", 0.3f, 8, 0, 90, 60.0 / 90.0 / 3.0 },
    { "a synced whole note at 20 bpm is held at two seconds", 0.3f, 1, 0, 20, 2.0 },
    { "modulation 0.2 moves one step shorter", 0.3f, 3, 0.2f, 120, 0.25 },
    { "modulation 0.1 moves no step", 0.3f, 3, 0.1f, 120, 0.5 },
    { "negative modulation moves one step longer", 0.3f, 3, -0.2f, 120, 1.0 },
    { "a step past the last choice stays at 1/16T", 0.3f, 9, 1.0f, 120, 0.5 / 6.0 },
    { "a step before the first choice stays at 1/1", 0.3f, 2, -1.0f, 120, 2.0 },
};

class DelayTime : public ::testing::TestWithParam<TimeCase>
{
};

TEST_P(DelayTime, EchoArrivesAfterTheSettingsTime)
{
    const auto& c = GetParam();
    DelayEffect::Controls controls;
    controls.time = c.time;
    controls.sync = c.sync;
    controls.feedback = 0.0f;
    controls.mix = 1.0f;
    const auto settings = DelayEffect::settingsFrom(
        controls, ModulationSums().with(tq::DlyTime, c.timeModulation).data(), c.tempo);
    EXPECT_NEAR(settings.timeSeconds, c.expectedSeconds, 1.0e-6);

    auto delay = preparedDelay();
    delay.setSettings(settings);
    const double expectedDelay = std::min(c.expectedSeconds * sampleRate, delay.getLength() - 1.0);
    ASSERT_NEAR(delay.getDelayLeft(), expectedDelay, 0.01);

    // A fractional delay splits the echo linearly over two neighbouring samples.
    const int whole = static_cast<int>(delay.getDelayLeft());
    const auto fraction = static_cast<float>(delay.getDelayLeft() - whole);
    auto signal = StereoSignal::impulse(whole + 2);
    tq::test::processInBlocks(delay, signal);

    for (int i = 0; i < whole; ++i)
        ASSERT_EQ(signal.left[static_cast<size_t>(i)], 0.0f) << "early output at sample " << i;
    EXPECT_NEAR(signal.left[static_cast<size_t>(whole)], 1.0f - fraction, 1.0e-4f);
    EXPECT_NEAR(signal.left[static_cast<size_t>(whole) + 1], fraction, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P(FreeAndSynced, DelayTime, ::testing::ValuesIn(timeCases),
                         [](const auto& testCase)
                         {
                             std::string name;
                             for (const char* p = testCase.param.name; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(DelayReadPosition, StaysInsideTheLineWhenItFallsAHairBelowZero)
{
    // A delay one ulp above a whole number of samples puts the read position
    // just below zero at that sample; wrapped, it rounds to the line length.
    auto delay = preparedDelay();
    const double delayInSamples = std::nextafter(20000.0, 30000.0);
    delay.setSettings(echoSettings(delayInSamples / sampleRate, 0.0f));
    ASSERT_GT(delay.getDelayLeft(), 20000.0);

    auto signal = StereoSignal::impulse(20002);
    tq::test::processInBlocks(delay, signal);

    EXPECT_FLOAT_EQ(signal.left[20000], 1.0f);
    EXPECT_FLOAT_EQ(signal.right[20000], 1.0f);
    EXPECT_EQ(signal.left[20001], 0.0f);
}

TEST(DelaySpread, RightDelayIsHeldInsideTheLine)
{
    struct Case
    {
        double seconds;
        float spread;
        double expectedRight;
    };
    for (const auto& c :
         { Case{ 1.0, 1.0f, 72000.0 }, Case{ 1.0, 0.5f, 60000.0 }, Case{ 2.0, 1.0f, 95999.0 } })
    {
        auto delay = preparedDelay();
        auto settings = echoSettings(c.seconds, 0.3f);
        settings.spread = c.spread;
        delay.setSettings(settings);
        EXPECT_DOUBLE_EQ(delay.getDelayRight(), c.expectedRight) << c.seconds << " s, spread " << c.spread;
    }
}

struct Echo
{
    int index;
    float value;
};

struct RoutingCase
{
    const char* name;
    bool pingPong;
    float spread;
    bool impulseLeft, impulseRight;
    std::vector<Echo> left, right;
};

std::vector<Echo> echoesOf(const std::vector<float>& channel)
{
    std::vector<Echo> echoes;
    for (size_t i = 0; i < channel.size(); ++i)
        if (channel[i] != 0.0f)
            echoes.push_back({ static_cast<int>(i), channel[i] });
    return echoes;
}

void expectEchoes(const std::vector<Echo>& actual, const std::vector<Echo>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(actual[i].index, expected[i].index) << what << " echo " << i;
        EXPECT_FLOAT_EQ(actual[i].value, expected[i].value) << what << " echo " << i;
    }
}

TEST(DelayRouting, PingPongAndSpreadPlaceEveryRepeat)
{
    // 0.25 s is 12000 samples; feedback 0.5 halves each repeat.
    const std::vector<RoutingCase> cases{
        { "plain feedback stays on its channel",
          false,
          0.0f,
          true,
          false,
          { { 12000, 1.0f }, { 24000, 0.5f }, { 36000, 0.25f } },
          {} },
        { "ping-pong crosses every repeat",
          true,
          0.0f,
          true,
          false,
          { { 12000, 1.0f }, { 36000, 0.25f } },
          { { 24000, 0.5f } } },
        { "ping-pong from the right",
          true,
          0.0f,
          false,
          true,
          { { 24000, 0.5f } },
          { { 12000, 1.0f }, { 36000, 0.25f } } },
        { "spread 1 makes the right half again as long",
          false,
          1.0f,
          true,
          true,
          { { 12000, 1.0f }, { 24000, 0.5f }, { 36000, 0.25f } },
          { { 18000, 1.0f }, { 36000, 0.5f } } },
        { "spread 0.5 makes the right a quarter longer",
          false,
          0.5f,
          false,
          true,
          {},
          { { 15000, 1.0f }, { 30000, 0.5f } } },
        { "ping-pong with spread alternates the two times",
          true,
          1.0f,
          true,
          false,
          { { 12000, 1.0f }, { 42000, 0.25f } },
          { { 30000, 0.5f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto settings = echoSettings(0.25, 0.5f);
        settings.pingPong = c.pingPong;
        settings.spread = c.spread;
        const auto signal = impulseResponse(settings, 44000, c.impulseLeft, c.impulseRight);

        expectEchoes(echoesOf(signal.left), c.left, "left");
        expectEchoes(echoesOf(signal.right), c.right, "right");
    }
}

TEST(DelayDamping, FirstEchoIsUndampedAndEachRepeatPassesTheDampingOnce)
{
    for (const float damping : { 0.0f, 0.5f, 0.9f, 1.0f })
    {
        const auto signal = impulseResponse(echoSettings(0.25, 0.5f, damping), 24002);

        EXPECT_EQ(signal.left[12000], 1.0f) << "damping " << damping;
        EXPECT_FLOAT_EQ(signal.left[24000], 0.5f * (1.0f - damping)) << "damping " << damping;
    }
}

TEST(DelaySettings, ModulationIsLimitedTogetherWithTheParameter)
{
    using S = DelayEffect::Settings;
    const std::vector<tq::test::SettingsCase<S>> cases{
        { "feedback at its top with full modulation stays at 0.9", tq::DlyFeed, 1.0f,
          [](const S& s) { return s.feedback; }, 0.9f },
        { "feedback follows its modulation", tq::DlyFeed, 0.2f, [](const S& s) { return s.feedback; }, 0.5f },
        { "feedback never goes negative", tq::DlyFeed, -1.0f, [](const S& s) { return s.feedback; }, 0.0f },
        { "mix follows its modulation", tq::DlyMix, 0.25f, [](const S& s) { return s.mix; }, 0.75f },
        { "mix is held at 1", tq::DlyMix, 0.8f, [](const S& s) { return s.mix; }, 1.0f },
        { "damping follows its modulation", tq::DlyDamp, 0.25f, [](const S& s) { return s.damping; }, 0.55f },
        { "spread follows its modulation", tq::DlySprd, 0.25f, [](const S& s) { return s.spread; }, 0.45f },
        { "spread is held at 0", tq::DlySprd, -1.0f, [](const S& s) { return s.spread; }, 0.0f },
    };

    const DelayEffect::Controls controls{ 0.3f, 0.0f, 0.3f, 0.3f, 0.5f, 0.0f, 0.2f };
    tq::test::expectSettings<S>(cases, [&](const float* modulation)
                                { return DelayEffect::settingsFrom(controls, modulation, 120.0f); });
}

TEST(DelayMix, ZeroLeavesTheInputUntouchedWhileTheLinesFillAndResetClearsThem)
{
    auto delay = preparedDelay();
    auto settings = echoSettings(0.25, 0.5f);
    settings.mix = 0.0f;
    delay.setSettings(settings);

    auto signal = StereoSignal::noise(6000, 7);
    const auto input = signal;
    tq::test::processInBlocks(delay, signal);
    EXPECT_EQ(signal.left, input.left);
    EXPECT_EQ(signal.right, input.right);

    // The lines filled while the mix was 0: the echo of the first sample is due.
    settings.mix = 1.0f;
    delay.setSettings(settings);
    StereoSignal silence(6001);
    tq::test::processInBlocks(delay, silence);
    EXPECT_EQ(silence.left[6000], input.left[0]);

    delay.reset();
    StereoSignal afterReset(2 * 12000 + 1);
    tq::test::processInBlocks(delay, afterReset);
    EXPECT_TRUE(echoesOf(afterReset.left).empty());
    EXPECT_TRUE(echoesOf(afterReset.right).empty());
}

} // namespace
