/*
 * Renders each envelope case in runs with tq::LinearAdsr and sample by sample with juce::ADSR, and
 * demands equal output and equal activity after every run. Both objects get the same calls at the
 * same run boundaries, so a mismatch comes from the rendering and not from the timing of events.
 */
#include <gtest/gtest.h>

#include "engine/LinearAdsr.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The voice's ADSR against JUCE's, whose arithmetic it keeps: rendered in runs
// of any length it must give JUCE's samples exactly, through note-on, the
// stages, parameter changes in the middle of a stage and note-off.
namespace
{
struct Case
{
    const char* name;
    juce::ADSR::Parameters before, after; // after is applied at the change
    // Positions are in samples. A changeAt of 0 means no change, and length leaves room for the
    // release to finish.
    int changeAt, noteOffAt, length;
};

// At 48 kHz a time of 0.05 is 2400 samples, so a change at 700 falls inside that attack ramp and a
// note-off at 500 comes before its end.
const Case cases[] = {
    { "plain", { 0.01f, 0.02f, 0.5f, 0.03f }, { 0.01f, 0.02f, 0.5f, 0.03f }, 0, 2400, 4800 },
    { "no attack", { 0.0f, 0.02f, 0.3f, 0.01f }, { 0.0f, 0.02f, 0.3f, 0.01f }, 0, 1500, 2400 },
    { "no attack or decay", { 0.0f, 0.0f, 0.7f, 0.02f }, { 0.0f, 0.0f, 0.7f, 0.02f }, 0, 300, 2400 },
    { "no release", { 0.005f, 0.01f, 0.6f, 0.0f }, { 0.005f, 0.01f, 0.6f, 0.0f }, 0, 900, 1200 },
    { "full sustain", { 0.01f, 0.05f, 1.0f, 0.01f }, { 0.01f, 0.05f, 1.0f, 0.01f }, 0, 1000, 2000 },
    { "attack cut mid-ramp", { 0.05f, 0.02f, 0.5f, 0.02f }, { 0.0f, 0.02f, 0.5f, 0.02f }, 700, 2000, 3200 },
    { "decay cut mid-ramp", { 0.001f, 0.05f, 0.2f, 0.02f }, { 0.001f, 0.0f, 0.2f, 0.02f }, 600, 2000, 3200 },
    { "sustain raised", { 0.001f, 0.01f, 0.2f, 0.02f }, { 0.001f, 0.01f, 0.9f, 0.02f }, 1000, 2000, 3200 },
    { "release cut", { 0.001f, 0.01f, 0.4f, 0.05f }, { 0.001f, 0.01f, 0.4f, 0.0f }, 1500, 1000, 3200 },
    { "released before the attack ends",
      { 0.05f, 0.01f, 0.4f, 0.01f },
      { 0.05f, 0.01f, 0.4f, 0.01f },
      0,
      500,
      2000 },
};
} // namespace

TEST(LinearAdsr, RunsOfAnyLengthGiveJuceAdsrSamplesExactly)
{
    constexpr double sampleRate = 48000.0;
    for (const Case& c : cases)
        for (int run : { 1, 7, 64, 512 })
        {
            juce::ADSR reference;
            tq::LinearAdsr adsr;
            // juce::ADSR works out its stage rates in setParameters, so the sample rate has to be
            // in place first.
            reference.setSampleRate(sampleRate);
            adsr.setSampleRate(sampleRate);
            reference.setParameters(c.before);
            adsr.setParameters(c.before);
            reference.noteOn();
            adsr.noteOn();

            std::vector<float> out((size_t)run);
            for (int start = 0; start < c.length; start += run)
            {
                // Events land on run boundaries, where the voice applies them.
                if (start == c.changeAt / run * run && c.changeAt > 0)
                {
                    // changeAt / run * run rounds down to the start of the run holding the event:
                    // 700 becomes 640 with runs of 64 and 512 with runs of 512.
                    reference.setParameters(c.after);
                    adsr.setParameters(c.after);
                }
                if (start == c.noteOffAt / run * run)
                {
                    reference.noteOff();
                    adsr.noteOff();
                }
                // The last run may be shorter: 4800 samples in runs of 512 end with one of 192.
                const int n = std::min(run, c.length - start);
                adsr.render(out.data(), n);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(out[(size_t)i], reference.getNextSample())
                        << c.name << ", runs of " << run << ", sample " << start + i;
                ASSERT_EQ(adsr.isActive(), reference.isActive()) << c.name << ", runs of " << run;
            }
            // Shows that the release was rendered to its end, not just compared part of the way.
            EXPECT_FALSE(adsr.isActive()) << c.name << ", runs of " << run;
        }
}
