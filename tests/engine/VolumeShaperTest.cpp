/*
 * Checks the shaper's gain, phase, rate and depth by running blocks through a rig. A test sets
 * steps, controls and modulation on the rig, and run() passes them on for that block before
 * processing it. The shaper keeps its phase and gain between runs, so several tests use a first
 * run to reach a settled state and examine the second. Tempo comes from a counting callback, which
 * shows whether a block asked for it.
 */
#include <gtest/gtest.h>

#include "engine/LFODest.h"
#include "engine/VolumeShaper.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{
using tq::LFODest;
using tq::VolumeShaper;

// A prepared shaper fed with constant 1.0, so its output is its gain.
class ShaperRig
{
public:
    // All steps start at 1, which leaves the signal at full level at any depth until a test lowers
    // some of them.
    explicit ShaperRig(double sampleRate = 48000.0)
    {
        for (auto& step : steps)
            step.store(1.0f);
        shaper.prepare(sampleRate);
    }

    void setAllSteps(float y)
    {
        for (auto& step : steps)
            step.store(y);
    }

    // Slot 0 belongs to the destination with value 1, so a destination with value 0 must not be
    // passed: its index would wrap round. The sum stays in force for later runs.
    void modulate(LFODest destination, float sum) { modulation[(size_t)destination - 1] = sum; }

    // One block on every channel; returns channel 0 after checking that the
    // others came out the same.
    std::vector<float> run(int numSamples, int retriggerPosition = -1, int numChannels = 2,
                           float hostTempo = 120.0f)
    {
        // The input is filled with 1.0 anew for each run, so the gain of an earlier block is never
        // applied twice.
        std::vector<std::vector<float>> channels((size_t)numChannels,
                                                 std::vector<float>((size_t)numSamples, 1.0f));
        std::vector<float*> pointers;
        for (auto& c : channels)
            pointers.push_back(c.data());

        // The callback counts its calls, so a test can tell that a free rate never asks the host
        // for its tempo and a synced one asks once per block.
        const auto query = [this, hostTempo]
        {
            ++tempoQueries;
            return hostTempo;
        };
        // Made new for each block, like the settings it is passed with, so tempoQueries adds up
        // over all runs of a rig.
        tq::BlockTempo tempo(query);
        shaper.setBlockSettings(controls, modulation.data(), tempo);
        shaper.process(pointers.data(), numChannels, numSamples, steps, retriggerPosition);

        for (size_t c = 1; c < channels.size(); ++c)
            EXPECT_EQ(channels[c], channels[0]);
        return channels[0];
    }

    VolumeShaper shaper;
    VolumeShaper::Steps steps;
    VolumeShaper::Controls controls;
    std::array<float, tq::numModTargets> modulation{};
    int tempoQueries = 0;
};

TEST(VolumeShaper, StartsSilentUntilPreparedThenAtFullGain)
{
    // Built without the rig, whose constructor already calls prepare() and would hide the state
    // before it.
    VolumeShaper fresh;
    EXPECT_DOUBLE_EQ(fresh.getPhase(), 0.0);
    EXPECT_FLOAT_EQ(fresh.getRate(), 4.0f);
    EXPECT_FLOAT_EQ(fresh.getDepth(), 0.0f);
    EXPECT_FLOAT_EQ(fresh.getGain(), 0.0f);

    fresh.prepare(44100.0);
    EXPECT_FLOAT_EQ(fresh.getGain(), 1.0f);
    EXPECT_DOUBLE_EQ(fresh.getPhase(), 0.0);
}

TEST(VolumeShaper, DepthZeroPassesTheSignalUnchanged)
{
    ShaperRig rig;
    // With the steps at 0, any depth other than 0 would pull the output below 1, so exact equality
    // shows that the steps have no effect.
    rig.setAllSteps(0.0f);
    rig.controls.depth = 0.0f;

    for (const float sample : rig.run(4096))
        ASSERT_EQ(sample, 1.0f);
}

TEST(VolumeShaper, TheGainSettlesAtOneMinusTheStepsDropTimesDepth)
{
    // The expected gain is 1 - (1 - step) * depth. For a step of 0.25 at depth 0.5 that is 1 -
    // 0.75 * 0.5 = 0.625.
    struct Case
    {
        float step, depth, gain;
    };
    // The last case settles below 0.001, which is made true silence.
    const Case cases[] = {
        { 0.25f, 0.5f, 0.625f }, { 0.25f, 1.0f, 0.25f }, { 1.0f, 1.0f, 1.0f },
        { 0.0f, 0.3f, 0.7f },    { 0.6f, 0.0f, 1.0f },   { 0.0005f, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.step) + " at depth " + juce::String(c.depth));
        ShaperRig rig;
        rig.setAllSteps(c.step);
        rig.controls.depth = c.depth;

        // All steps are equal, so the target does not change from step to step, and 1000 samples
        // are far longer than the 3 ms ramp of 144. The last sample is therefore the settled gain.
        const auto out = rig.run(1000);

        EXPECT_NEAR(out.back(), c.gain, 1e-6f);
    }
}

TEST(VolumeShaper, FullDepthOverSilentStepsReachesTrueSilenceWithinThreeMilliseconds)
{
    ShaperRig rig;
    rig.setAllSteps(0.0f);
    rig.controls.depth = 1.0f;

    const auto out = rig.run(1000);

    const int ramp = 144; // 3 ms at 48 kHz
    for (int j = 1; j < ramp; ++j)
        ASSERT_LT(out[(size_t)j], out[(size_t)j - 1]) << j; // a ramp, not a jump
    // Index 143 is the 144th sample and must already be exactly 0, so the strictly falling part
    // and the silent part meet there.
    for (int j = ramp - 1; j < 1000; ++j)
        ASSERT_EQ(out[(size_t)j], 0.0f) << j;
}

TEST(VolumeShaper, PlaysTheStepsInOrderAtTheFreeRate)
{
    // 10 Hz at 32 kHz: each step lasts 100 samples, longer than the 96-sample ramp.
    ShaperRig rig(32000.0);
    // Gives each step its own level, from 0 to 1 in 31 equal rises, so a step played out of order
    // or at the wrong time shows up.
    for (size_t i = 0; i < 32; ++i)
        rig.steps[i].store((float)i / 31.0f);
    rig.controls.rate = 10.0f;
    rig.controls.depth = 1.0f;

    const auto out = rig.run(3200);

    // Index 100 * i + 98 is the second-to-last sample of step i, after its ramp has ended. For i =
    // 1 that is sample 198, expected at 1/31, since at depth 1 the gain equals the step.
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(out[(size_t)(100 * i + 98)], (float)i / 31.0f, 1e-5f) << i;
    EXPECT_EQ(rig.tempoQueries, 0);
    const double phase = rig.shaper.getPhase(); // one whole cycle: back at 0, or a hair before
    // Takes the distance to the nearer end of the cycle, so a phase of 0.9999999999 counts as
    // 1e-10 away from 0.
    EXPECT_LT(std::min(phase, 1.0 - phase), 1e-9);
}

TEST(VolumeShaper, RateAndDepthComeFromTheControlsSyncAndModulation)
{
    struct Case
    {
        const char* what;
        float rate, sync, depth, rateMod, depthMod, tempo;
        float expectedRate, expectedDepth;
        int tempoQueries;
    };
    // At 120 bpm a beat lasts half a second, so 1/4 gives 2 Hz and 1/16T, six to the beat, gives
    // 12 Hz. Modulation is added after the sync: 2 + 0.1 * 20 = 4 Hz. The limits act on the sum,
    // so 4 - 20 becomes 0.1 Hz and a depth of 0.75 + 0.5 becomes 1.
    const Case cases[] = {
        { "free", 3.0f, 0, 0.5f, 0, 0, 120, 3.0f, 0.5f, 0 },
        { "1/4 at 120 bpm: one cycle per beat", 3.0f, 3, 0.5f, 0, 0, 120, 2.0f, 0.5f, 1 },
        { "1/1 at 120 bpm", 3.0f, 1, 0.5f, 0, 0, 120, 0.5f, 0.5f, 1 },
        { "1/8 at 90 bpm", 3.0f, 4, 0.5f, 0, 0, 90, 3.0f, 0.5f, 1 },
        { "1/16T at 120 bpm", 3.0f, 9, 0.5f, 0, 0, 120, 12.0f, 0.5f, 1 },
        { "rate modulation adds 20 Hz per unit", 4.0f, 0, 0.5f, 0.5f, 0, 120, 14.0f, 0.5f, 0 },
        { "rate modulation stops at 0.1 Hz", 4.0f, 0, 0.5f, -1.0f, 0, 120, 0.1f, 0.5f, 0 },
        { "rate modulation on a synced rate", 3.0f, 3, 0.5f, 0.1f, 0, 120, 4.0f, 0.5f, 1 },
        { "depth modulation is limited to 1", 4.0f, 0, 0.75f, 0, 0.5f, 120, 4.0f, 1.0f, 0 },
        { "depth modulation is limited to 0", 4.0f, 0, 0.75f, 0, -1.0f, 120, 4.0f, 0.0f, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShaperRig rig;
        rig.controls = { c.rate, c.sync, c.depth };
        rig.modulate(LFODest::ShpRate, c.rateMod);
        rig.modulate(LFODest::ShpDep, c.depthMod);

        rig.run(480, -1, 2, c.tempo);

        EXPECT_NEAR(rig.shaper.getRate(), c.expectedRate, 1e-5f);
        EXPECT_FLOAT_EQ(rig.shaper.getDepth(), c.expectedDepth);
        // Checks that the reported rate is also the one played: 480 samples are 10 ms, so 14 Hz
        // must move the phase by 0.14.
        EXPECT_NEAR(rig.shaper.getPhase(), 480.0 * c.expectedRate / 48000.0, 1e-6);
        EXPECT_EQ(rig.tempoQueries, c.tempoQueries);
    }
}

TEST(VolumeShaper, ARetriggerRestartsOnStepZeroAtExactlyItsSample)
{
    ShaperRig rig;
    rig.setAllSteps(1.0f);
    rig.steps[0].store(0.0f);
    rig.controls.depth = 1.0f;
    rig.controls.rate = 1.0f;

    // Half a cycle in: step 16, gain settled at 1.
    rig.run(24000);
    // If the first run had not ended at half a cycle, the retrigger checks below would prove
    // nothing, so the test stops here.
    ASSERT_NEAR(rig.shaper.getPhase(), 0.5, 1e-9);

    // At 1 Hz a step lasts 1500 samples, so the rest of the block stays inside step 0. It is also
    // shorter than the 144-sample ramp, so the gain is still falling at the end.
    const auto out = rig.run(128, 37);

    for (int j = 0; j < 37; ++j)
        ASSERT_EQ(out[(size_t)j], 1.0f) << j; // the old cycle continues
    EXPECT_LT(out[37], 1.0f);                 // step 0 starts its ramp here
    EXPECT_LT(out[127], out[37]);
    // Only the samples from the retrigger on count towards the new cycle: 128 - 37 = 91.
    EXPECT_NEAR(rig.shaper.getPhase(), 91.0 / 48000.0, 1e-12);
}

TEST(VolumeShaper, WithoutRetriggerOrWithAPositionOutsideTheBlockTheCycleRunsOn)
{
    // -1 means no retrigger, 128 is the first index past the block and 500 is far beyond it. In
    // each case the phase must add up over both runs, 4800 + 128 = 4928 samples.
    for (const int position : { -1, 128, 500 })
    {
        SCOPED_TRACE(position);
        ShaperRig rig;
        rig.controls.rate = 1.0f;
        rig.run(4800);
        rig.run(128, position);
        EXPECT_NEAR(rig.shaper.getPhase(), 4928.0 / 48000.0, 1e-12);
    }
}

TEST(VolumeShaper, AResetRestartsThePhaseAndKeepsTheGain)
{
    ShaperRig rig;
    rig.setAllSteps(0.5f);
    rig.controls.depth = 1.0f;
    // Long enough for the gain to settle at 0.5, so the check after the reset can tell a kept gain
    // from one set back to 1.
    rig.run(3000);
    ASSERT_GT(rig.shaper.getPhase(), 0.0);

    rig.shaper.resetPhase();

    EXPECT_DOUBLE_EQ(rig.shaper.getPhase(), 0.0);
    EXPECT_FLOAT_EQ(rig.shaper.getGain(), 0.5f);
}

TEST(VolumeShaper, ScalesEveryChannelOfAMonoOrWideBuffer)
{
    // The expected gain is the same for every width: 1 - (1 - 0.2) * 0.5 = 0.6. With a single
    // channel run() has nothing to compare, so only the value is checked.
    for (const int numChannels : { 1, 2, 6 })
    {
        SCOPED_TRACE(numChannels);
        ShaperRig rig;
        rig.setAllSteps(0.2f);
        rig.controls.depth = 0.5f;
        // run() checks that every channel matches channel 0.
        EXPECT_NEAR(rig.run(1000, -1, numChannels).back(), 0.6f, 1e-6f);
    }
}
} // namespace
