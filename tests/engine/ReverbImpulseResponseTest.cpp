/*
 * Measures the reverb from outside by sending impulses or noise through it and examining when
 * sound arrives, how it decays, how bright it is and whether reset silences it. wetSettings turns
 * a few controls into settings, impulseResponse runs a new reverb with them, and energy and
 * brightness reduce a time window of the result to one number. The reverb is prepared for a sample
 * rate first, then given its settings, then fed in blocks. Other tests check the control limits
 * directly.
 */
#include <gtest/gtest.h>

#include "engine/EffectTestSupport.h"
#include "engine/LFODest.h"
#include "engine/ReverbEffect.h"

#include <cmath>
#include <vector>

namespace
{
using tq::ReverbEffect;
using tq::test::ModulationSums;
using tq::test::StereoSignal;

// The mix of 1 keeps the dry signal out; otherwise the impulse itself would show up ahead of the
// first tap. The temporary ModulationSums lives until the end of the full expression, so its
// pointer is valid during the settingsFrom call but must not be kept.
ReverbEffect::Settings wetSettings(float size, float damp, float preDelayMs = 0.0f, float width = 1.0f)
{
    ReverbEffect::Controls controls;
    controls.size = size;
    controls.damp = damp;
    controls.mix = 1.0f;
    controls.width = width;
    controls.preDelayMs = preDelayMs;
    return ReverbEffect::settingsFrom(controls, ModulationSums().data());
}

StereoSignal impulseResponse(double sampleRate, const ReverbEffect::Settings& settings, int numSamples)
{
    ReverbEffect reverb;
    reverb.prepare(sampleRate);
    reverb.setSettings(settings);
    auto signal = StereoSignal::impulse(numSamples);
    tq::test::processInBlocks(reverb, signal);
    return signal;
}

// Samples a line of `designLength` at the design rate has at `sampleRate`.
int scaled(int designLength, double sampleRate)
{
    // The cast drops the fraction instead of rounding, and the tap test depends on that to the
    // exact sample. At the design rate 266 stays 266; at twice that rate it becomes 532.
    return static_cast<int>(sampleRate / ReverbEffect::designRate * designLength);
}

double energy(const std::vector<float>& x, double sampleRate, double fromSeconds, double toSeconds)
{
    double sum = 0.0;
    // The end is exclusive, so adjoining windows share no sample: 0.25 to 0.75 s at 48000 Hz
    // covers samples 12000 to 35999. There is no bounds check, so the signal must reach toSeconds.
    for (auto i = static_cast<size_t>(fromSeconds * sampleRate);
         i < static_cast<size_t>(toSeconds * sampleRate); ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return sum;
}

// Share of the energy in the sample-to-sample differences: higher is brighter.
double brightness(const std::vector<float>& x, double sampleRate, double fromSeconds, double toSeconds)
{
    double total = 0.0, difference = 0.0;
    for (auto i = static_cast<size_t>(fromSeconds * sampleRate);
         i < static_cast<size_t>(toSeconds * sampleRate); ++i)
    {
        total += static_cast<double>(x[i]) * x[i];
        // Reads the sample before the window, so the window must not start at sample 0.
        const double d = static_cast<double>(x[i]) - x[i - 1];
        difference += d * d;
    }
    // Dividing by the energy takes the level out, so a quiet tail can be compared with a loud one.
    // A constant signal gives 0 and one alternating between 1 and -1 gives 4. The window must hold
    // some signal, as silence would divide zero by zero.
    return difference / total;
}

struct TapCase
{
    double sampleRate;
    float preDelayMs;
};

TEST(ReverbImpulseResponse, FirstOutputArrivesAtTheFirstTankTap)
{
    // Each output first hears the nearest tap on its own first tank delay.
    // Every allpass passes an impulse at once (x -g per input diffuser, x g1
    // through the modulated one), and a tap n back after this sample's write
    // lies n - 1 samples behind the input.
    const float firstValue = 0.3f * 0.75f * (0.75f * 0.75f * 0.625f * 0.625f);

    for (const auto& c : { TapCase{ 29761.0, 0.0f }, TapCase{ 44100.0, 0.0f }, TapCase{ 48000.0, 0.0f },
                           TapCase{ 48000.0, 10.0f }, TapCase{ 96000.0, 200.0f } })
    {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, pre-delay " << c.preDelayMs << " ms");
        // A pre-delay of 10 ms at 48000 Hz is 480 samples, and it shifts both first taps equally.
        const int preDelay = static_cast<int>(c.preDelayMs * 0.001 * c.sampleRate);
        const int firstLeft = preDelay + scaled(266, c.sampleRate) - 1;
        const int firstRight = preDelay + scaled(353, c.sampleRate) - 1;
        // The right tap comes later than the left, so rendering up to and including it covers
        // both.
        const auto response =
            impulseResponse(c.sampleRate, wetSettings(0.5f, 0.5f, c.preDelayMs), firstRight + 1);

        // Exact zeros are required: any sound before the tap means that a delay is too short or
        // that dry signal leaks in.
        for (int i = 0; i < firstLeft; ++i)
            ASSERT_EQ(response.left[static_cast<size_t>(i)], 0.0f) << "left sample " << i;
        for (int i = 0; i < firstRight; ++i)
            ASSERT_EQ(response.right[static_cast<size_t>(i)], 0.0f) << "right sample " << i;
        EXPECT_NEAR(response.left[static_cast<size_t>(firstLeft)], firstValue, 1.0e-7f);
        EXPECT_NEAR(response.right[static_cast<size_t>(firstRight)], firstValue, 1.0e-7f);
    }
}

TEST(ReverbImpulseResponse, TailDecaysAndLastsLongerWithSize)
{
    constexpr double rate = 48000.0;
    std::vector<double> lateEnergy;
    for (const float size : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE(testing::Message() << "size " << size);
        const auto response = impulseResponse(rate, wetSettings(size, 0.5f), static_cast<int>(4.0 * rate));

        double previous = energy(response.left, rate, 0.25, 0.75) + energy(response.right, rate, 0.25, 0.75);
        ASSERT_GT(previous, 0.0);
        // The windows start at 0.75 s and move on by half a second; the last runs from 3.25 to
        // 3.75 s, inside the four seconds rendered.
        for (double start = 0.75; start < 3.5; start += 0.5)
        {
            const double e = energy(response.left, rate, start, start + 0.5) +
                             energy(response.right, rate, start, start + 0.5);
            EXPECT_LT(e, previous) << "window from " << start << " s";
            previous = e;
        }
        lateEnergy.push_back(energy(response.left, rate, 1.0, 2.0));
    }
    EXPECT_LT(lateEnergy[0], lateEnergy[1]);
    EXPECT_LT(lateEnergy[1], lateEnergy[2]);
}

TEST(ReverbImpulseResponse, MoreDampGivesADarkerTail)
{
    constexpr double rate = 48000.0;
    std::vector<double> tailBrightness;
    for (const float damp : { 0.0f, 0.5f, 1.0f })
    {
        const auto response = impulseResponse(rate, wetSettings(0.8f, damp), static_cast<int>(1.5 * rate));
        tailBrightness.push_back(brightness(response.left, rate, 0.3, 1.5));
    }
    // The factor of 1.5 asks for a clear step between settings, not just a difference in the right
    // direction.
    EXPECT_GT(tailBrightness[0], 1.5 * tailBrightness[1]);
    EXPECT_GT(tailBrightness[1], 1.5 * tailBrightness[2]);
}

TEST(ReverbWidth, ZeroMakesTheWetSignalMono)
{
    auto settings = wetSettings(0.7f, 0.3f, 0.0f, 0.0f);
    ReverbEffect reverb;
    reverb.prepare(48000.0);
    reverb.setSettings(settings);
    auto signal = StereoSignal::noise(24000, 3);
    tq::test::processInBlocks(reverb, signal);
    // Mono means equal samples on both sides, with no tolerance.
    EXPECT_EQ(signal.left, signal.right);
}

TEST(ReverbSettings, ModulationIsLimitedTogetherWithTheParameter)
{
    using S = ReverbEffect::Settings;
    // Each row adds one modulation amount to the controls below and reads back one setting. The
    // sum is limited, not the parts: size 0.5 - 1 is held at 0 and gives decay 0.3, while a
    // pre-delay of 10 ms + 0.25 * 200 ms gives 60 ms. The damping coefficient runs the other way,
    // so full damp gives the smallest value.
    const std::vector<tq::test::SettingsCase<S>> cases{
        { "size 1 gives the longest decay", tq::RevSize, 0.5f, [](const S& s) { return s.decay; }, 0.85f },
        { "size 0 gives the shortest decay", tq::RevSize, -1.0f, [](const S& s) { return s.decay; }, 0.3f },
        { "full damp gives the darkest coefficient", tq::RevDamp, 1.0f, [](const S& s) { return s.damping; },
          0.05f },
        { "no damp gives the brightest coefficient", tq::RevDamp, -1.0f, [](const S& s) { return s.damping; },
          0.75f },
        { "mix follows its modulation", tq::RevMix, 0.25f, [](const S& s) { return s.mix; }, 0.75f },
        { "width is held at 1", tq::RevWdth, 0.5f, [](const S& s) { return s.width; }, 1.0f },
        { "pre-delay moves 200 ms per unit", tq::RevPdly, 0.25f, [](const S& s) { return s.preDelayMs; },
          60.0f },
        { "pre-delay is held at 200 ms", tq::RevPdly, 1.0f, [](const S& s) { return s.preDelayMs; }, 200.0f },
        { "pre-delay is held at 0", tq::RevPdly, -1.0f, [](const S& s) { return s.preDelayMs; }, 0.0f },
    };

    const ReverbEffect::Controls controls{ 0.5f, 0.5f, 0.5f, 0.8f, 10.0f };
    tq::test::expectSettings<S>(cases, [&](const float* modulation)
                                { return ReverbEffect::settingsFrom(controls, modulation); });
}

TEST(ReverbSettings, LongestPreDelayFillsItsLine)
{
    ReverbEffect reverb;
    reverb.prepare(48000.0);
    reverb.setSettings(wetSettings(0.5f, 0.5f, 200.0f));
    // 0.2 s at 48000 Hz is 9600 samples, with none lost to rounding or to the length of the line.
    EXPECT_EQ(reverb.getPreDelay(), 9600);
}

TEST(ReverbReset, ClearsTheTail)
{
    ReverbEffect reverb;
    reverb.prepare(48000.0);
    // Full size and no damp give the longest and brightest tail, which leaves the most for reset
    // to clear.
    reverb.setSettings(wetSettings(1.0f, 0.0f));
    auto signal = StereoSignal::noise(4800, 5);
    tq::test::processInBlocks(reverb, signal);

    reverb.reset();
    // One second of silent input lets anything still held in the delays come out, and the sum must
    // be exactly 0.
    StereoSignal silence(48000);
    tq::test::processInBlocks(reverb, silence);
    EXPECT_EQ(energy(silence.left, 48000.0, 0.0, 1.0) + energy(silence.right, 48000.0, 0.0, 1.0), 0.0);
}

} // namespace
