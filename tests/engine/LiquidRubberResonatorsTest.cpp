/*
 * Runs one set of tests on both resonator effects, Liquid and Rubber, with Traits supplying what
 * differs, and then checks each effect's own settings. Controls and modulation sums go through
 * settingsFrom into setSettings, and process then works on the signal in place, while
 * getResonators exposes the random walk of the stage frequencies. The shared tests pin down that
 * walk: it follows from the seed, freezes in a bypass, goes on while the effect rests on silence
 * and survives clearing. The order prepare, setSettings, process matters, because prepare already
 * draws from the generator.
 */
#include <gtest/gtest.h>

#include "engine/EffectTestSupport.h"
#include "engine/LFODest.h"
#include "engine/LiquidEffect.h"
#include "engine/RubberEffect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using tq::LiquidEffect;
using tq::RubberEffect;
using tq::test::ModulationSums;
using tq::test::StereoSignal;

// What differs between the two effects for these tests.
template <typename Effect>
struct Traits;

template <>
struct Traits<LiquidEffect>
{
    // Must match the number of draws prepare makes for each stage; with a wrong count the
    // frequencies expected for the stages after the first would be off.
    static constexpr int drawsPerStageAtPrepare = 4; // frequency, retune wait, gate, gate wait
    static constexpr tq::LFODest mixDestination = tq::LiqMix;

    static LiquidEffect::Controls controls(float mix, float tone = 0.5f)
    {
        // The fields run rate, depth, tone, feed, mix. Mix comes last here but fourth in
        // RubberEffect::Controls, so the shared tests build their controls through Traits.
        return { 3.0f, 1.0f, tone, 0.5f, mix };
    }

    static std::array<float, tq::ResonatorBank::numStages> gains(const LiquidEffect& effect)
    {
        std::array<float, tq::ResonatorBank::numStages> result{};
        for (int stage = 0; stage < tq::ResonatorBank::numStages; ++stage)
            result[(size_t)stage] = effect.getStageGain(stage);
        return result;
    }
};

template <>
struct Traits<RubberEffect>
{
    static constexpr int drawsPerStageAtPrepare = 2; // frequency, retune wait
    static constexpr tq::LFODest mixDestination = tq::RubMix;

    static RubberEffect::Controls controls(float mix, float tone = 0.5f)
    {
        // The fields run tone, stretch, warp, mix, feed.
        return { tone, 0.7f, 1.0f, mix, 0.5f };
    }

    // Rubber's stages always sound together.
    static std::array<float, tq::ResonatorBank::numStages> gains(const RubberEffect&) { return {}; }
};

template <typename Effect>
Effect prepared(double sampleRate, const typename Effect::Controls& controls,
                const ModulationSums& modulation = ModulationSums())
{
    // prepare makes its draws before these settings arrive, so the first frequencies, targets and
    // waits do not reflect them. Tests that measure retuning have to let those pass.
    Effect effect;
    effect.prepare(sampleRate);
    effect.setSettings(Effect::settingsFrom(controls, modulation.data()));
    return effect;
}

// An empty fixture: TYPED_TEST runs each body once per listed effect, with TypeParam as the effect
// type.
template <typename Effect>
class ResonatorEffect : public ::testing::Test
{
};

using Effects = ::testing::Types<LiquidEffect, RubberEffect>;
TYPED_TEST_SUITE(ResonatorEffect, Effects);

TYPED_TEST(ResonatorEffect, StartingFrequenciesFollowTheSeed)
{
    // An independent xorshift (13, 17, 5) from the effect's seed: each stage's
    // first draw places its frequency inside its band.
    uint32_t x = TypeParam::seed;
    auto nextUnit = [&x]
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The low 31 bits divided by 2^31 give 0 to 1; the largest values round to exactly 1.0 as
        // float.
        return static_cast<float>(x & 0x7fffffffu) / 2147483648.0f;
    };

    for (const double rate : { 44100.0, 48000.0 })
    {
        // Started over for each rate, as the starting frequencies must not depend on it.
        x = TypeParam::seed;
        TypeParam effect;
        effect.prepare(rate);
        for (size_t stage = 0; stage < TypeParam::bands.size(); ++stage)
        {
            const auto band = TypeParam::bands[stage];
            // Spreads the draw evenly in pitch rather than in hertz: in a band from 100 to 400 Hz,
            // a draw of 0.5 would give 200 Hz, the geometric mean.
            const float expected = band.low * std::pow(band.high / band.low, nextUnit());
            // The frequency has used one draw, so Liquid skips three more and Rubber one to reach
            // the next stage's first.
            for (int skip = 1; skip < Traits<TypeParam>::drawsPerStageAtPrepare; ++skip)
                nextUnit();
            EXPECT_FLOAT_EQ(effect.getResonators().frequency[stage], expected) << "stage " << stage;
            // A stage starts on its target, so it has nothing to move towards until its first
            // retune.
            EXPECT_EQ(effect.getResonators().target[stage], effect.getResonators().frequency[stage]);
        }
    }
}

TYPED_TEST(ResonatorEffect, EveryPreparationReplaysTheSameSound)
{
    const auto controls = Traits<TypeParam>::controls(1.0f);
    auto first = prepared<TypeParam>(48000.0, controls);
    auto second = prepared<TypeParam>(48000.0, controls);

    const auto input = StereoSignal::noise(48000, 11);
    auto a = input, b = input;
    tq::test::processInBlocks(first, a);
    // The second run uses blocks of 97 samples, so equality also shows that the block size does
    // not change the sound.
    tq::test::processInBlocks(second, b, 97);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_NE(a.left, input.left);
    EXPECT_NE(a.left, a.right);

    // Preparing again restarts the random walks and the generator.
    first.prepare(48000.0);
    // Settings are given again after prepare, in the same order as in prepared(), so that both
    // runs start alike.
    first.setSettings(TypeParam::settingsFrom(controls, ModulationSums().data()));
    auto again = input;
    tq::test::processInBlocks(first, again);
    EXPECT_EQ(again.left, a.left);
    EXPECT_EQ(again.right, a.right);
}

TYPED_TEST(ResonatorEffect, MixBelowTheThresholdIsAnExactBypassThatFreezesTheWalks)
{
    struct Case
    {
        float mix;
        float modulation;
    };
    // The threshold applies to the mix after modulation: 0.3 - 1 is held at 0, so the third case
    // is a bypass too.
    for (const auto& c : { Case{ 0.0f, 0.0f }, Case{ 0.00005f, 0.0f }, Case{ 0.3f, -1.0f } })
    {
        SCOPED_TRACE(testing::Message() << "mix " << c.mix << ", modulation " << c.modulation);
        auto effect =
            prepared<TypeParam>(48000.0, Traits<TypeParam>::controls(c.mix),
                                ModulationSums().with(Traits<TypeParam>::mixDestination, c.modulation));
        // auto makes a copy here; a reference would follow the live state, and the checks below
        // would compare it with itself.
        const auto before = effect.getResonators();

        const auto input = StereoSignal::noise(9600, 13);
        auto signal = input;
        tq::test::processInBlocks(effect, signal);

        EXPECT_EQ(signal.left, input.left);
        EXPECT_EQ(signal.right, input.right);
        EXPECT_EQ(effect.getResonators().frequency, before.frequency);
        EXPECT_EQ(effect.getResonators().target, before.target);
        // An equal count shows that no stage retuned during these 0.2 seconds, unlike in an effect
        // resting on silence, whose walks go on.
        EXPECT_EQ(effect.getResonators().retuneCount, before.retuneCount);
    }
}

TYPED_TEST(ResonatorEffect, ARestingEffectWandersInStepWithOneThatNeverRests)
{
    // A burst, seconds of silence and another burst, in blocks of uneven
    // sizes: the stages of an effect that rests move, retune and gate to the
    // bit as those of one that plays every block, so it resumes with the
    // tuning and the noise it would have had.
    const auto controls = Traits<TypeParam>::controls(1.0f);
    auto resting = prepared<TypeParam>(48000.0, controls);
    auto playing = prepared<TypeParam>(48000.0, controls);
    // With its idle gate off this one computes every block and serves as the reference.
    playing.idleGate().setEnabled(false);

    StereoSignal a(4 * 48000);
    const auto burst = StereoSignal::noise(4800, 23);
    // Bursts of 0.1 seconds at 0 and 3 seconds leave 2.9 seconds of silence in which the gate can
    // close.
    for (int at : { 0, 3 * 48000 })
        for (int i = 0; i < burst.size(); ++i)
        {
            a.left[(size_t)(at + i)] = burst.left[(size_t)i];
            a.right[(size_t)(at + i)] = burst.right[(size_t)i];
        }
    auto b = a;

    constexpr int blockSizes[] = { 1, 37, 512, 128 };
    bool rested = false, resumed = false;
    for (int start = 0, block = 0; start < a.size(); ++block)
    {
        const int n = std::min(blockSizes[block % 4], a.size() - start);
        resting.process(a.left.data() + start, a.right.data() + start, n);
        playing.process(b.left.data() + start, b.right.data() + start, n);
        start += n;
        // Becomes true when a block is played after an earlier one rested. The two flags keep the
        // test from passing with a gate that never closes or never opens again.
        resumed |= rested && !resting.idleGate().isResting();
        rested |= resting.idleGate().isResting();

        const auto& mine = resting.getResonators();
        const auto& theirs = playing.getResonators();
        ASSERT_EQ(mine.frequency, theirs.frequency) << "at sample " << start;
        ASSERT_EQ(mine.target, theirs.target) << "at sample " << start;
        ASSERT_EQ(mine.retuneCount, theirs.retuneCount) << "at sample " << start;
        // For Rubber both sides are all zeros, so this line only tests Liquid's gates.
        ASSERT_EQ(Traits<TypeParam>::gains(resting), Traits<TypeParam>::gains(playing))
            << "at sample " << start;
    }
    EXPECT_TRUE(rested);
    EXPECT_TRUE(resumed);
    // The noise after the rest comes from the same draws.
    float difference = 0.0f;
    for (size_t i = 0; i < a.left.size(); ++i)
        difference =
            std::max({ difference, std::abs(a.left[i] - b.left[i]), std::abs(a.right[i] - b.right[i]) });
    // The walks above must agree to the bit, the sound only to within 1e-6.
    EXPECT_LE(difference, 1.0e-6f);
}

TYPED_TEST(ResonatorEffect, TopToneHoldsTheHighestBandBelowNyquist)
{
    // Tone 2.5 puts the top band at 20..40 kHz (Liquid) or 18.75..37.5 kHz
    // (Rubber); at 44.1 kHz it is held to 0.4 and 0.45 of the sample rate.
    auto effect = prepared<TypeParam>(44100.0, Traits<TypeParam>::controls(1.0f, 1.0f));
    // Drawn by prepare before the tone was set, so it is not bound by the limits checked below.
    // Blocks are skipped until a retune replaces it.
    const float initialTarget = effect.getResonators().target[7];

    int retunes = 0;
    auto signal = StereoSignal::noise(128, 17);
    for (int block = 0; block < 2000; ++block)
    {
        // The buffer is processed in place and fed in again, so each block's output is the next
        // one's input.
        effect.process(signal.left.data(), signal.right.data(), signal.size());
        const float target = effect.getResonators().target[7];
        if (target == initialTarget)
            continue;
        // Counts the blocks whose target differs from the first one, not single retunes; that is
        // enough to show that the range check was reached.
        ++retunes;
        // The limits are 0.4 * 44100 = 17640 and 0.45 * 44100 = 19845.
        ASSERT_GE(target, 17640.0f);
        ASSERT_LE(target, 19845.0f);
    }
    EXPECT_GT(retunes, 0);
}

TYPED_TEST(ResonatorEffect, ClearingSilencesTheFiltersButKeepsTheWalks)
{
    auto effect = prepared<TypeParam>(48000.0, Traits<TypeParam>::controls(1.0f));
    auto signal = StereoSignal::noise(4800, 19);
    tq::test::processInBlocks(effect, signal);
    const auto before = effect.getResonators();

    // Clearing has to remove what could still sound (envelopes, feedback and filter memory)
    // without touching the frequencies or the retune count, so the stages carry on from where they
    // were.
    effect.clearStates();
    const auto& after = effect.getResonators();
    EXPECT_EQ(after.frequency, before.frequency);
    EXPECT_EQ(after.retuneCount, before.retuneCount);
    EXPECT_EQ(after.envelope, (std::array<float, 2>{}));
    EXPECT_EQ(after.feedbackState, (std::array<float, 2>{}));
    EXPECT_EQ(after.filterState, decltype(after.filterState){});
}

TEST(ResonatorSaturator, FollowsTanhToFloatPrecision)
{
    // Both effects saturate through the shared stand-in for tanh; it must stay odd,
    // reach exactly +-1 far out and keep within a few float roundings of tanh.
    double worst = 0.0;
    // Steps by a factor, not a difference, so small and large x are covered alike, in about
    // 172,000 points. It starts above 0 because the relative error divides by tanh(x).
    for (float x = 1.0e-6f; x < 30.0f; x *= 1.0001f)
    {
        const double exact = std::tanh(static_cast<double>(x));
        const float y = tq::fastTanh(x);
        worst = std::max(worst, std::abs(y - exact) / exact);
        ASSERT_EQ(tq::fastTanh(-x), -y) << "at " << x;
    }
    EXPECT_LT(worst, 4.0e-7);

    EXPECT_EQ(tq::fastTanh(0.0f), 0.0f);
    // tanh(12) differs from 1 by less than 1e-10, far below float resolution, so 1 is the
    // correctly rounded value.
    EXPECT_EQ(tq::fastTanh(12.0f), 1.0f);
    EXPECT_EQ(tq::fastTanh(-std::numeric_limits<float>::infinity()), -1.0f);
}

TEST(LiquidSettings, ModulationIsLimitedTogetherWithTheParameter)
{
    using S = LiquidEffect::Settings;
    // Each case adds its modulation to one control of the base set below and reads one setting
    // back. The base is rate 1.5, depth 0.5, tone 0.5, feed 0.2, mix 0.6. Depth 0.5 + 0.25 = 0.75
    // gives noise 0.75 * 0.18 = 0.135, and feed 0.2 + 0.7 = 0.9 is held at 0.8. The rate setting
    // is a fraction of 3 Hz, hence 0.05 / 3 at the bottom.
    const std::vector<tq::test::SettingsCase<S>> cases{
        { "depth is held at 1", tq::LiqDpth, 0.8f, [](const S& s) { return s.depth; }, 1.0f },
        { "noise follows depth", tq::LiqDpth, 0.25f, [](const S& s) { return s.noise; }, 0.75f * 0.18f },
        { "mix follows its modulation", tq::LiqMix, -0.25f, [](const S& s) { return s.mix; }, 0.35f },
        { "rate is held at 3 Hz, the top of its scale", tq::LiqRate, 5.0f, [](const S& s) { return s.rate; },
          1.0f },
        { "rate is held at 0.05", tq::LiqRate, -5.0f, [](const S& s) { return s.rate; }, 0.05f / 3.0f },
        { "tone 0 scales the bands by 0.3", tq::LiqTone, -1.0f, [](const S& s) { return s.tone; }, 0.3f },
        { "tone 1 scales the bands by 2.5", tq::LiqTone, 1.0f, [](const S& s) { return s.tone; }, 2.5f },
        { "feed above 0.8 rings like 0.8", tq::LiqFeed, 0.7f, [](const S& s) { return s.resonance; }, 32.0f },
        { "feed above 0.8 feeds back like 0.8", tq::LiqFeed, 0.7f, [](const S& s) { return s.feedback; },
          0.36f },
        { "no feed leaves the lowest resonance", tq::LiqFeed, -1.0f, [](const S& s) { return s.resonance; },
          8.0f },
    };

    const LiquidEffect::Controls controls{ 1.5f, 0.5f, 0.5f, 0.2f, 0.6f };
    tq::test::expectSettings<S>(cases, [&](const float* modulation)
                                { return LiquidEffect::settingsFrom(controls, modulation); });
}

TEST(RubberSettings, ModulationIsLimitedTogetherWithTheParameter)
{
    using S = RubberEffect::Settings;
    // The base is tone 0.5, stretch 0.3, warp 0.5, mix 0.6, feed 0.5. Stretch 0.3 + 0.2 = 0.5
    // gives a resonance of 0.5 * 22 + 4 = 15. Warp modulated by -1 and 1 is held at 0 and 1, which
    // give a drive of 1 and 5.
    const std::vector<tq::test::SettingsCase<S>> cases{
        { "warp 0 drives gently", tq::RubWarp, -1.0f, [](const S& s) { return s.drive; }, 1.0f },
        { "warp 1 drives hardest", tq::RubWarp, 1.0f, [](const S& s) { return s.drive; }, 5.0f },
        { "warp 1 wanders fastest", tq::RubWarp, 1.0f, [](const S& s) { return s.rate; }, 3.3f },
        { "mix is held at 0", tq::RubMix, -1.0f, [](const S& s) { return s.mix; }, 0.0f },
        { "tone follows its modulation", tq::RubTone, 0.5f, [](const S& s) { return s.tone; }, 2.5f },
        { "stretch sets the resonance", tq::RubStr, 0.2f, [](const S& s) { return s.resonance; },
          0.5f * 22 + 4 },
        { "feed is held at 1", tq::RubFeed, 2.0f, [](const S& s) { return s.feedback; }, 0.4f },
    };

    const RubberEffect::Controls controls{ 0.5f, 0.3f, 0.5f, 0.6f, 0.5f };
    tq::test::expectSettings<S>(cases, [&](const float* modulation)
                                { return RubberEffect::settingsFrom(controls, modulation); });
}

TEST(RubberWarp, SetsHowOftenTheStagesRetune)
{
    // Warp 0 retunes every 12.5..83 ms, warp 1 every 1.5..10 ms.
    struct Case
    {
        float warp;
        double shortestMs, longestMs;
    };
    for (const auto& c : { Case{ 0.0f, 12.5, 83.4 }, Case{ 1.0f, 1.5, 10.1 } })
    {
        RubberEffect::Controls controls{ 0.5f, 0.3f, c.warp, 1.0f, 0.0f };
        auto effect = prepared<RubberEffect>(48000.0, controls);
        // One sample per process call lets the loop below place each retune to the exact sample.
        auto signal = StereoSignal::noise(1, 23);

        // Let the first waits drawn at preparation run out.
        for (int i = 0; i < 48000 / 2; ++i)
            effect.process(signal.left.data(), signal.right.data(), 1);

        int sinceRetune = 0;
        float lastTarget = effect.getResonators().target[0];
        double shortest = 1.0e9, longest = 0.0;
        bool seenFirst = false;
        for (int i = 0; i < 48000 * 2; ++i)
        {
            effect.process(signal.left.data(), signal.right.data(), 1);
            ++sinceRetune;
            // A retune is recognised by its new target, so the count goes on while the target
            // stays the same.
            if (effect.getResonators().target[0] == lastTarget)
                continue;
            lastTarget = effect.getResonators().target[0];
            // Counting began at an arbitrary point within a wait, so the time up to the first
            // retune seen would come out too short and is dropped.
            if (seenFirst)
            {
                // 48 samples make one millisecond at 48 kHz.
                shortest = std::min(shortest, sinceRetune / 48.0);
                longest = std::max(longest, sinceRetune / 48.0);
            }
            seenFirst = true;
            sinceRetune = 0;
        }
        // The margin of 0.05 ms is 2.4 samples.
        EXPECT_GE(shortest, c.shortestMs - 0.05) << "warp " << c.warp;
        EXPECT_LE(longest, c.longestMs) << "warp " << c.warp;
        // The waits must really vary: at warp 0 the shortest has to be under 41.7 ms, which a
        // fixed wait near the upper limit would fail.
        EXPECT_LT(shortest, c.longestMs * 0.5) << "warp " << c.warp;
    }
}

} // namespace
