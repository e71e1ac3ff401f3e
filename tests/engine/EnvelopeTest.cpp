#include <gtest/gtest.h>

#include "engine/Envelope.h"

namespace
{
using tq::Envelope;

constexpr double rate = 48000.0;

Envelope envelopeWith(float a, float d, float s, float r)
{
    Envelope e;
    e.setSampleRate(rate);
    e.setParameters({ a, d, s, r });
    return e;
}

// Samples until the envelope is idle again, at most limit.
int samplesUntilIdle(Envelope& e, int limit, int reapplyEvery = 0)
{
    for (int i = 0; i < limit; ++i)
    {
        if (reapplyEvery > 0 && i % reapplyEvery == 0)
        {
            // What a voice does every block while an LFO moves an envelope setting.
            auto p = e.getParameters();
            p.attack = 0.001f * (float)(i % 7);
            e.setParameters(p);
        }
        e.getNextSample();
        if (!e.isActive())
            return i + 1;
    }
    return limit;
}

TEST(Envelope, AppliesSettingsOnlyPastTheThreshold)
{
    Envelope e = envelopeWith(0.1f, 0.1f, 1.0f, 0.1f);
    Envelope::Cache cache;
    Envelope::setParametersIfChanged(e, cache, 0.5f, 0.2f, 0.3f, 0.4f);
    EXPECT_FLOAT_EQ(e.getParameters().attack, 0.5f);
    EXPECT_FLOAT_EQ(cache.release, 0.4f);

    Envelope::setParametersIfChanged(e, cache, 0.50009f, 0.2f, 0.3f, 0.4f);
    EXPECT_FLOAT_EQ(e.getParameters().attack, 0.5f);
    Envelope::setParametersIfChanged(e, cache, 0.5002f, 0.2f, 0.3f, 0.4f);
    EXPECT_FLOAT_EQ(e.getParameters().attack, 0.5002f);
}

// Re-applying the settings during the release must not take the release
// rate from the sustain level: with sustain 0 the note would end at once.
TEST(Envelope, ReleaseKeepsItsTimeWhenSettingsAreReapplied)
{
    struct Case
    {
        float sustain, release;
        int reapplyEvery;
    };
    for (const Case c :
         { Case{ 0.0f, 0.5f, 256 }, Case{ 0.0f, 0.5f, 1 }, Case{ 0.6f, 0.25f, 64 }, Case{ 0.0f, 0.5f, 0 } })
    {
        Envelope e = envelopeWith(0.0f, 1.0f, c.sustain, c.release);
        e.noteOn();
        for (int i = 0; i < 4800; ++i) // 0.1 s into the decay
            e.getNextSample();
        e.noteOff();
        EXPECT_TRUE(e.isReleasing());

        const int expected = (int)(c.release * rate);
        const int took = samplesUntilIdle(e, 10 * expected, c.reapplyEvery);
        EXPECT_NEAR(took, expected, rate * 0.002) << "sustain " << c.sustain << " every " << c.reapplyEvery;
        EXPECT_FALSE(e.isReleasing());
    }
}

TEST(Envelope, ReleaseFollowsAChangedReleaseTime)
{
    Envelope e = envelopeWith(0.0f, 0.0f, 1.0f, 1.0f);
    e.noteOn();
    e.getNextSample();
    e.noteOff();
    for (int i = 0; i < 12000; ++i) // a quarter of the way down
        e.getNextSample();
    EXPECT_NEAR(e.getLevel(), 0.75f, 1e-3f);

    e.setParameters({ 0.0f, 0.0f, 1.0f, 0.5f }); // the full slope now takes 0.5 s
    EXPECT_NEAR(samplesUntilIdle(e, 96000), 0.75 * 0.5 * rate, 10);
}

TEST(Envelope, NoteOnDuringReleaseRestoresTheRealSustain)
{
    Envelope e = envelopeWith(0.01f, 0.05f, 0.4f, 1.0f);
    e.noteOn();
    for (int i = 0; i < 9600; ++i)
        e.getNextSample();
    e.noteOff();
    for (int i = 0; i < 4800; ++i)
        e.getNextSample();
    e.setParameters({ 0.01f, 0.05f, 0.4f, 1.0f });
    const float before = e.getLevel();

    e.noteOn();
    EXPECT_NEAR(e.getNextSample(), before, 0.01f); // continues from its level
    for (int i = 0; i < 9600; ++i)
        e.getNextSample();
    EXPECT_NEAR(e.getLevel(), 0.4f, 1e-5f);
}

TEST(Envelope, SettingsAppliedDuringAReleaseHoldNoLaterNote)
{
    // A long release is still sounding when a preset without sustain arrives;
    // the envelope is then cut (a reset, or played out) and the next note
    // starts without the settings being applied again, as the voice only
    // re-applies changed settings. That note must decay, not hold.
    for (const bool cut : { true, false })
    {
        SCOPED_TRACE(cut ? "reset" : "played out");
        Envelope e = envelopeWith(0.01f, 0.3f, 1.0f, 3.0f);
        e.noteOn();
        for (int i = 0; i < 4800; ++i)
            e.getNextSample();
        e.noteOff();
        e.setParameters({ 0.0f, 0.3f, 0.0f, 0.05f });
        if (cut)
            e.reset();
        else
            samplesUntilIdle(e, (int)(10 * rate));

        e.noteOn();
        for (int i = 0; i < (int)(0.5 * rate); ++i)
            e.getNextSample();
        EXPECT_LT(e.getLevel(), 1e-3f);
    }
}

TEST(Envelope, SampleRateChangeRetimesAtOnce)
{
    for (double newRate : { 24000.0, 96000.0 })
    {
        Envelope e = envelopeWith(0.1f, 0.0f, 1.0f, 0.1f);
        e.setSampleRate(newRate);
        e.noteOn();
        int samples = 0;
        while (e.getNextSample() < 1.0f && samples < 100000)
            ++samples;
        EXPECT_NEAR(samples, 0.1 * newRate, 2) << newRate;
    }
}

TEST(Envelope, ZeroAttackStartsAtThePeak)
{
    Envelope decaying = envelopeWith(0.0f, 0.2f, 0.0f, 0.1f);
    decaying.noteOn();
    EXPECT_NEAR(decaying.getNextSample(), 1.0f, 1e-3f);

    Envelope held = envelopeWith(0.0f, 0.0f, 0.3f, 0.1f);
    held.noteOn();
    EXPECT_FLOAT_EQ(held.getLevel(), 0.3f);
    held.noteOff();
    EXPECT_NEAR(samplesUntilIdle(held, 48000), 4800, 1);
}

TEST(Envelope, RenderedRunsAreTheSamplesOneByOne)
{
    Envelope rendered = envelopeWith(0.002f, 0.003f, 0.4f, 0.002f);
    Envelope stepped = rendered;
    rendered.noteOn();
    stepped.noteOn();

    float out[64];
    for (int run = 0; run < 12; ++run)
    {
        if (run == 6)
        {
            rendered.noteOff();
            stepped.noteOff();
        }
        rendered.render(out, 64);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(out[i], stepped.getNextSample()) << "run " << run << " sample " << i;
        ASSERT_EQ(rendered.isActive(), stepped.isActive());
        ASSERT_EQ(rendered.isReleasing(), stepped.isReleasing());
    }
    EXPECT_FALSE(rendered.isActive());
}

} // namespace
