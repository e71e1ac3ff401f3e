/*
 * Plays notes through a synthesiser voice and checks the rendered samples against formulas, or
 * against a second render. A test typically builds a fresh VoiceRig, sets parameters through
 * member pointers, queues note and wheel events at absolute sample positions, then calls render(),
 * which appends to rig.left and rig.right. Because the output accumulates, a second render
 * continues the same timeline, and later events must be placed after what is already rendered.
 * Measurements such as pitch, level, largest sample step or envelope time are then read from
 * windows of that output. Many windows leave out the first part of a note, so that its onset does
 * not disturb the reading.
 */
#include <gtest/gtest.h>

#include "VoiceRig.h"

#include <cmath>
#include <vector>

namespace
{
using tq::EngineParams;
using tq::test::VoiceRig;
using P = tq::EngineParams;

constexpr double rate = 48000.0;

// Rounds to the nearest sample instead of truncating, so a product that lands just under a whole
// number does not lose a sample. at(0.1) is 4800.
int at(double seconds)
{
    return (int)std::lround(seconds * rate);
}

// Equal temperament around A4: note 60 gives 440 * 2^(-9/12), about 261.63 Hz.
double noteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// ---- Pitch -------------------------------------------------------------------

TEST(FMVoice, PitchFollowsTheOperatorFrequencyRule)
{
    // The rows below fill these fields by position, so a reordered or inserted field changes the
    // meaning of every row.
    struct Case
    {
        const char* what;
        int note;
        float octave, keyTracked, coarse, fine, vortex, helix, fixedFreq, multi;
        int wheel;
        double expected;
    };
    // The wheel spans two semitones each way around its centre, 8192. The top value 16383 is only
    // 8191 steps above the centre, so it falls just short of two semitones, while 0 is a full 8192
    // steps down. That is why the two wheel rows use different formulas.
    const double up2 = std::pow(2.0, 2.0 * 8191.0 / 8192.0 / 12.0);
    // Vortex acts as an exponent of twice its value on the ratio: at 0.5 the ratio is unchanged,
    // at 0 coarse 5 becomes 5^0 = 1, and at 1 coarse 2 becomes 4, so note 45 at 110 Hz sounds at
    // 440. With key tracking off, neither the note nor the wheel counts: the 300 Hz row has the
    // wheel at its top and still expects exactly 3000 Hz.
    const Case cases[] = {
        { "A4", 69, 0, 1, 1, 0, 0.5f, 0, 440, 4, 8192, 440.0 },
        { "middle C", 60, 0, 1, 1, 0, 0.5f, 0, 440, 4, 8192, noteHz(60) },
        { "octave up, coarse 2", 57, 1, 1, 2, 0, 0.5f, 0, 440, 4, 8192, 880.0 },
        { "coarse 3 and 50 cents", 69, 0, 1, 3, 50, 0.5f, 0, 440, 4, 8192,
          1320.0 * std::pow(2.0, 50.0 / 1200.0) },
        { "coarse 0 is an octave down", 69, 0, 1, 0, 0, 0.5f, 0, 440, 4, 8192, 220.0 },
        { "vortex 0 collapses ratios", 69, 0, 1, 5, 0, 0.0f, 0, 440, 4, 8192, 440.0 },
        { "vortex 1 squares ratios", 45, 0, 1, 2, 0, 1.0f, 0, 440, 4, 8192, 440.0 },
        { "helix adds 30 percent", 69, 0, 1, 1, 0, 0.5f, 1, 440, 4, 8192, 572.0 },
        { "fixed 1000 Hz ignores the note", 30, 0, 0, 1, 0, 0.5f, 0, 1000, 4, 8192, 1000.0 },
        { "fixed 300 Hz times 10", 90, 0, 0, 1, 0, 0.5f, 0, 300, 5, 16383, 3000.0 },
        { "pitch wheel up", 69, 0, 1, 1, 0, 0.5f, 0, 440, 4, 16383, 440.0 * up2 },
        { "pitch wheel down", 69, 0, 1, 1, 0, 0.5f, 0, 440, 4, 0, 440.0 / std::pow(2.0, 2.0 / 12.0) },
    };

    for (const auto& c : cases)
    {
        VoiceRig rig;
        rig.usePlainSine();
        rig.set(&P::octave, c.octave);
        rig.set(&P::carKb, c.keyTracked);
        rig.set(&P::carCoarse, c.coarse);
        rig.set(&P::carFine, c.fine);
        rig.set(&P::vortex, c.vortex);
        rig.set(&P::helix, c.helix);
        rig.set(&P::carFixedFreq, c.fixedFreq);
        rig.set(&P::carMulti, c.multi);
        rig.pitchWheel(0, c.wheel);
        rig.noteOn(0, c.note);
        rig.render(at(0.4));

        // Counting starts 0.1 s into the note, clear of its onset, and the 0.3 s window averages
        // over many cycles.
        const double measured = tq::test::zeroCrossingFrequency(rig.left, at(0.1), at(0.4), rate);
        // The tolerance is relative, 0.22 Hz at 440 Hz or a little under one cent, so low and high
        // rows are judged equally strictly.
        EXPECT_NEAR(measured, c.expected, c.expected * 5e-4) << c.what;
    }
}

// ---- Determinism ---------------------------------------------------------------

// A patch that runs every stage: both private LFOs, noise, drift, spread,
// filter, fold, drive and a stolen voice. Each rig's voices draw their seeds
// from a sequence of the rig's own, so two rigs play the same drift.
std::vector<float> renderRichPatch(int algorithm, bool sync)
{
    VoiceRig rig;
    rig.set(&P::fmAlgo, (float)algorithm);
    rig.set(&P::sync, sync ? 1.0f : 0.0f);
    rig.set(&P::mono, 0.0f);
    rig.set(&P::mod1Wave, 3.0f);
    rig.set(&P::mod2Wave, 2.0f);
    rig.set(&P::carWave, 5.0f);
    rig.set(&P::mod2Coarse, 3.0f);
    rig.set(&P::tremor, 0.3f);
    rig.set(&P::flux, 0.5f);
    rig.set(&P::vein, 0.4f);
    rig.set(&P::filtCutoff, 3000.0f);
    rig.set(&P::filtRes, 0.5f);
    rig.set(&P::carNoise, 0.2f);
    rig.set(&P::carSpread, 0.5f);
    rig.set(&P::dispAmt, 0.4f);
    rig.set(&P::carDrift, 0.6f);
    rig.set(&P::drive, 3.0f);
    rig.set(&P::penvOn, 1.0f);
    rig.set(&P::penvAmt, 12.0f);
    rig.setModulation(tq::Cutoff, 0.1f);
    // The amplitude is stored before rebuild() is called, and both happen before any note is
    // queued.
    rig.wavetables[2].amplitudes[2].store(0.5f);
    rig.wavetables[2].rebuild();

    // Notes start 10 ms apart, from 48 up to 72, with velocities from 60 to 116, so the voices
    // differ in pitch, level and age when the steal comes at 0.08 s.
    for (int i = 0; i < 9; ++i) // the ninth note steals a voice
        rig.noteOn(at(0.01 * i), 48 + 3 * i, (juce::uint8)(60 + 7 * i));
    // Note 51 is the second one played. Releasing it at 0.15 s, after the steal, puts a release
    // stage into the render as well.
    rig.noteOff(at(0.15), 51);
    rig.render(at(0.4));

    // Left and right are joined end to end, so one vector comparison covers both channels.
    std::vector<float> both(rig.left);
    both.insert(both.end(), rig.right.begin(), rig.right.end());
    return both;
}

// Equality is exact, sample for sample, so any state shared between rigs or left uninitialised
// would show up here. The level check keeps two silent renders from passing as equal.
TEST(FMVoice, EveryAlgorithmRendersTheSameSamplesTwice)
{
    std::vector<std::vector<float>> renders;
    for (int algorithm = 0; algorithm <= 5; ++algorithm)
    {
        for (bool sync : { false, true })
        {
            const auto first = renderRichPatch(algorithm, sync);
            const auto second = renderRichPatch(algorithm, sync);
            ASSERT_EQ(first, second) << "algorithm " << algorithm << " sync " << sync;
            EXPECT_GT(tq::test::rms(first, 0, (int)first.size()), 0.01) << "algorithm " << algorithm;
            // Only the unsynced renders are kept, one for each algorithm, which makes the index in
            // the list equal to the algorithm number printed below.
            if (!sync)
                renders.push_back(first);
        }
    }
    // Six renders give 15 distinct pairs. An algorithm setting that was ignored, or two values
    // that led to the same routing, would make one of them equal.
    for (size_t a = 0; a < renders.size(); ++a)
        for (size_t b = a + 1; b < renders.size(); ++b)
            EXPECT_NE(renders[a], renders[b]) << "algorithms " << a << " and " << b << " sound the same";
}

// ---- Velocity -------------------------------------------------------------------

TEST(FMVoice, VelocityScalesTheVoiceLinearly)
{
    // Returns the voice's level ahead of the drive stage. The drive is not linear, so levels taken
    // straight from the output would not keep the ratio of the velocities.
    auto levelAt = [](juce::uint8 velocity)
    {
        VoiceRig rig;
        rig.usePlainSine();
        rig.noteOn(0, 69, velocity);
        rig.render(at(0.2));
        const auto driveInput = tq::test::undoDrive(rig.left, 0.5f);
        return tq::test::rms(driveInput, at(0.05), at(0.2));
    };

    const double full = levelAt(127);
    // A sine with peak 1 has an RMS of sqrt(0.5), about 0.707, so this fixes velocity 127 at full
    // scale before the ratios are checked.
    EXPECT_NEAR(full, std::sqrt(0.5), 0.01);
    // Each level is divided by the full one, so only proportionality counts here: velocity 64 must
    // give 64 / 127, about 0.504.
    for (juce::uint8 velocity : { 100, 64, 32, 1 })
        EXPECT_NEAR(levelAt(velocity) / full, velocity / 127.0, 2e-3) << (int)velocity;
}

// ---- Envelopes -------------------------------------------------------------------

// The carrier envelope as the output shows it: a fixed 12 kHz carrier at 48 kHz
// samples its peaks every other sample, so the largest drive input over four
// samples is the envelope.
struct EnvelopeTrace
{
    std::vector<float> level; // one value per 4 samples

    // Only whole groups of four samples count; one to three samples left over at the end are
    // dropped, so 10 samples give two values.
    explicit EnvelopeTrace(const std::vector<float>& out)
    {
        const auto x = tq::test::undoDrive(out, 0.5f);
        for (size_t i = 0; i + 4 <= x.size(); i += 4)
            level.push_back((float)tq::test::peak(x, (int)i, (int)i + 4));
    }

    // The time must lie inside the rendered output, since the index is not checked. Time 0.1 s is
    // sample 4800 and so entry 1200.
    float valueAt(double seconds) const { return level[(size_t)(at(seconds) / 4)]; }

    // First time at or after `from` where the level reaches (or falls to) the value.
    double firstTime(double from, float value, bool rising) const
    {
        // The start is rounded down to its group and the answer is the start of the matching
        // group, so times are resolved to 4 samples, about 0.08 ms.
        for (size_t i = (size_t)(at(from) / 4); i < level.size(); ++i)
            if (rising ? level[i] >= value : level[i] <= value)
                return (double)i * 4.0 / rate;
        // No time in a test is negative, so a level that is not reached makes the caller's
        // comparison fail.
        return -1.0;
    }
};

// With key tracking off the note number has no effect on the pitch, so the tests can play any
// note. Multi 4 is the times-one setting, which keeps the carrier at exactly four samples per
// cycle as EnvelopeTrace needs.
void useEnvelopeProbe(VoiceRig& rig)
{
    rig.usePlainSine();
    rig.set(&P::carKb, 0.0f);
    rig.set(&P::carFixedFreq, 12000.0f);
    rig.set(&P::carMulti, 4.0f);
}

TEST(FMVoice, CarrierEnvelopeFollowsItsTimesAndTheTimeMacro)
{
    struct Case
    {
        float attack, decay, sustain, release, macroTime, attackModulation;
    };
    const Case cases[] = {
        { 0.05f, 0.1f, 0.5f, 0.2f, 0.5f, 0.0f },
        { 0.2f, 0.2f, 0.3f, 0.4f, 0.0f, 0.0f },    // time macro x0.25
        { 0.02f, 0.05f, 0.7f, 0.05f, 1.0f, 0.0f }, // time macro x4
        { 0.05f, 0.1f, 0.5f, 0.1f, 0.5f, 0.01f },  // an LFO adds 5 x 0.01 s of attack
    };

    for (const auto& c : cases)
    {
        // The macro scales all times by 4^(2m - 1): 0.5 gives 1, 0 gives 0.25 and 1 gives 4. In
        // the second row, attack 0.2 s and decay 0.2 s both become 0.05 s.
        const double t = std::pow(4.0, 2.0 * c.macroTime - 1.0);
        const double attack = (c.attack + 5.0 * c.attackModulation) * t, decay = c.decay * t;
        const double release = c.release * t;
        // Leaves 0.1 s of sustain between the end of the decay and the release, so the sustain
        // level can be read on its own.
        const double noteOff = attack + decay + 0.1;

        VoiceRig rig;
        useEnvelopeProbe(rig);
        rig.set(&P::env3A, c.attack);
        rig.set(&P::env3D, c.decay);
        rig.set(&P::env3S, c.sustain);
        rig.set(&P::env3R, c.release);
        rig.set(&P::macroTime, c.macroTime);
        rig.setModulation(tq::E3A, c.attackModulation);
        rig.noteOn(0, 60);
        rig.noteOff(at(noteOff), 60);
        // The extra 50 ms past the release gives the voice time to be freed, which the last check
        // of the loop relies on.
        rig.render(at(noteOff + release + 0.05));

        const EnvelopeTrace trace(rig.left);
        const double tolerance = 0.001;
        EXPECT_NEAR(trace.firstTime(0.0, 0.999f, true), attack, tolerance) << "attack " << c.attack;
        // The decay is a straight line, so the level halfway between peak and sustain falls at
        // half the decay time. The first row expects 0.75 at 0.05 + 0.05 = 0.1 s.
        EXPECT_NEAR(trace.firstTime(attack, (1.0f + c.sustain) / 2.0f, false), attack + decay / 2.0,
                    tolerance)
            << "decay " << c.decay;
        EXPECT_NEAR(trace.valueAt(noteOff - 0.01), c.sustain, 1e-3) << "sustain " << c.sustain;
        // The release is also a straight line that starts from the sustain level, so half of that
        // level is left at half time.
        EXPECT_NEAR(trace.valueAt(noteOff + release / 2.0), c.sustain / 2.0, 0.01) << "release " << c.release;
        EXPECT_NEAR(trace.firstTime(noteOff, 1e-6f, false), noteOff + release, 0.002)
            << "release " << c.release;
        EXPECT_EQ(rig.activeVoices(), 0);
    }
}

// A voice's first note, or its first after the patch changed while it was
// idle, must start with the envelope settings as they are now.
TEST(FMVoice, NoteStartsWithTheCurrentEnvelopeSettings)
{
    for (bool afterPatchChange : { false, true })
    {
        VoiceRig rig;
        useEnvelopeProbe(rig);
        double start = 0.0;
        if (afterPatchChange)
        {
            // The first note is cut at 0.1 s, early in its one-second attack, and fades in 10 ms.
            // The voice is then idle by 0.3 s but has last run with the long attack.
            rig.set(&P::env3A, 1.0f);
            rig.set(&P::env3R, 0.01f);
            rig.noteOn(0, 60);
            rig.noteOff(at(0.1), 60);
            rig.render(at(0.3));
            ASSERT_EQ(rig.activeVoices(), 0);
            start = 0.3;
        }

        // Attack 0, sustain 0: the note starts at its peak and decays.
        rig.set(&P::env3A, 0.0f);
        rig.set(&P::env3D, 0.2f);
        rig.set(&P::env3S, 0.0f);
        rig.noteOn(at(start), 60);
        rig.render(at(0.2));

        const EnvelopeTrace trace(rig.left);
        // With the new settings the level 4 ms in is 1 - 0.004 / 0.2 = 0.98. A leftover one-second
        // attack would still be close to zero.
        EXPECT_NEAR(trace.valueAt(start + 0.004), 0.98f, 0.01f) << "after patch change " << afterPatchChange;
        EXPECT_NEAR(trace.valueAt(start + 0.1), 0.5f, 0.01f) << "after patch change " << afterPatchChange;
    }
}

// While an LFO moves an envelope setting every block is re-applied; a release
// with sustain 0 must still take its release time instead of ending at once.
TEST(FMVoice, ReleaseKeepsFadingWhileEnvelopeSettingsMove)
{
    for (tq::LFODest moved : { tq::E3A, tq::E3R, tq::MacTime })
    {
        VoiceRig rig;
        useEnvelopeProbe(rig);
        rig.set(&P::env3A, 0.0f);
        rig.set(&P::env3D, 2.0f);
        rig.set(&P::env3S, 0.0f);
        rig.set(&P::env3R, 0.4f);
        // The modulation alternates between 0 and 0.001 from block to block, so the settings
        // differ every time. Both captured variables live until after render(), which is when the
        // callback runs.
        int block = 0;
        rig.beforeBlock = [&rig, &block, moved](int)
        { rig.setModulation(moved, 1e-3f * (float)(block++ % 2)); };
        rig.noteOn(0, 60);
        rig.noteOff(at(0.1), 60);
        rig.render(at(0.6));

        const EnvelopeTrace trace(rig.left);
        const float atOff = trace.valueAt(0.099);
        // The two-second decay has fallen by about 0.05 when the key is released, so the release
        // starts near 0.95. From there 0.4 s of fading is half done at 0.3 s and finished at 0.5
        // s.
        EXPECT_NEAR(atOff, 0.95f, 0.01f);
        EXPECT_NEAR(trace.valueAt(0.3), atOff / 2.0f, 0.03f) << "moving destination " << moved;
        EXPECT_NEAR(trace.firstTime(0.1, 1e-6f, false), 0.5, 0.01) << "moving destination " << moved;
    }
}

// ---- Filter ----------------------------------------------------------------------

TEST(FMVoice, FilterShapesTheVoiceAtItsCutoff)
{
    struct Case
    {
        int type;
        float cutoff, res;
        double expectedGain; // the analog prototype at the prewarped tone
    };
    const double pi = 3.14159265358979323846;
    // Ratio of the 1000 Hz tone to the cutoff after the bilinear transform's tangent warping. It
    // is exactly 1 when the cutoff is 1000 Hz.
    auto w = [pi](double fc) { return std::tan(pi * 1000.0 / rate) / std::tan(pi * fc / rate); };
    // Magnitude of a second-order low pass with damping k. At x = 1 it is 1 / k, so k = 2 gives a
    // gain of 0.5.
    auto lowPass = [](double x, double k)
    { return 1.0 / std::sqrt((1 - x * x) * (1 - x * x) + k * k * x * x); };
    // The rows at 1000 Hz imply a damping of 2 - 2 * res: resonance 0 gives gain 0.5, and 0.75
    // gives k = 0.5 and gain 2. Type 1 is a high pass, the low-pass curve times x squared. Type 2
    // peaks at 1 / k, which is 1 at resonance 0.5, and type 3 cancels the tone at its cutoff.
    const Case cases[] = {
        { 0, 500.0f, 0.0f, lowPass(w(500.0), 2.0) },
        { 0, 1000.0f, 0.0f, 0.5 },
        { 0, 1000.0f, 0.75f, 2.0 },
        { 0, 4000.0f, 0.0f, lowPass(w(4000.0), 2.0) },
        { 1, 4000.0f, 0.0f, w(4000.0) * w(4000.0) * lowPass(w(4000.0), 2.0) },
        { 2, 1000.0f, 0.5f, 1.0 },
        { 3, 1000.0f, 0.0f, 0.0 },
    };

    auto driveInputLevel = [](bool filterOn, const Case& c)
    {
        VoiceRig rig;
        rig.usePlainSine();
        rig.set(&P::volume, 1.0f);
        rig.set(&P::carKb, 0.0f);
        rig.set(&P::carFixedFreq, 1000.0f);
        rig.set(&P::filtOn, filterOn ? 1.0f : 0.0f);
        rig.set(&P::filtType, (float)c.type);
        rig.set(&P::filtCutoff, c.cutoff);
        rig.set(&P::filtRes, c.res);
        // Velocity 40 is a level of about 0.31, so even the resonant row with gain 2 stays below
        // full scale before the drive.
        rig.noteOn(0, 60, 40);
        rig.render(at(0.4));
        return tq::test::rms(tq::test::undoDrive(rig.left, 1.0f), at(0.2), at(0.4));
    };

    for (const auto& c : cases)
    {
        // Dividing by the same tone with the filter switched off cancels velocity and operator
        // level, and leaves the filter's gain alone.
        const double gain = driveInputLevel(true, c) / driveInputLevel(false, c);
        // The fixed 0.005 is needed for the notch row, whose expected gain of 0 would otherwise
        // allow no error at all.
        EXPECT_NEAR(gain, c.expectedGain, 0.02 * c.expectedGain + 5e-3)
            << "type " << c.type << " cutoff " << c.cutoff << " res " << c.res;
    }
}

// ---- Glide -----------------------------------------------------------------------

TEST(FMVoice, MonoGlideMovesFromThePreviousNote)
{
    struct Case
    {
        float mono, porta;
        bool glides;
    };
    for (const Case c : { Case{ 1.0f, 0.05f, true }, Case{ 1.0f, 0.1f, true }, Case{ 1.0f, 0.0f, false },
                          Case{ 0.0f, 0.05f, false } })
    {
        VoiceRig rig;
        rig.usePlainSine();
        rig.set(&P::mono, c.mono);
        rig.set(&P::porta, c.porta);
        const double second = 0.2;
        rig.noteOn(0, 57);
        // The first note ends on the same sample on which the second begins, so the glide has to
        // start from a note that is no longer held.
        rig.noteOff(at(second), 57);
        rig.noteOn(at(second), 69);
        rig.render(at(second + 0.6));

        // The glide's mean frequency between two times after the note; 440 Hz without glide.
        const double tau = c.porta * 2.0;
        // Averages 440 - 220 * exp(-t / tau) over the window. With porta 0.05, tau is 0.1 s, and
        // the mean from 0.01 to 0.05 s is about 276 Hz.
        auto expectedMean = [&](double t1, double t2)
        {
            if (!c.glides)
                return 440.0;
            return 440.0 - 220.0 * tau * (std::exp(-t1 / tau) - std::exp(-t2 / tau)) / (t2 - t1);
        };
        // The windows follow the glide from its steep start to its flat end, so a curve with the
        // right end points but the wrong shape still fails.
        for (auto window : { std::pair{ 0.01, 0.05 }, std::pair{ 0.05, 0.12 }, std::pair{ 0.12, 0.25 },
                             std::pair{ 0.4, 0.6 } })
        {
            const auto crossings = tq::test::risingZeroCrossings(rig.left, at(second + window.first),
                                                                 at(second + window.second));
            // Guards front() and back() and makes sure there are several cycles to average. Even
            // 220 Hz fits more than eight into the shortest window.
            ASSERT_GE(crossings.size(), 5u);
            // The expected mean is taken between the actual first and last crossings, not the
            // window edges. N crossings then enclose exactly N - 1 cycles, and no partial cycle
            // skews the result.
            const double t1 = crossings.front() / rate - second, t2 = crossings.back() / rate - second;
            const double measured = (double)(crossings.size() - 1) / (t2 - t1);
            EXPECT_NEAR(measured, expectedMean(t1, t2), 1.0)
                << "mono " << c.mono << " porta " << c.porta << " window " << window.first;
        }
    }
}

// ---- Stealing and stopping ---------------------------------------------------------

// Eight low sines hold every voice; the ninth note steals one. JUCE stops the
// stolen voice without tail-off and restarts it at once: the old note must
// still fade out rather than vanish in one sample.
TEST(FMVoice, StolenVoiceFadesOutWithoutAClick)
{
    // The times are spread over a low note's cycle, so at least some of them catch the stolen sine
    // well away from zero, where a sudden cut would jump the most.
    for (double stealAt : { 0.3, 0.3031, 0.3077, 0.3123, 0.3164 })
    {
        for (bool stolenWasReleased : { false, true })
        {
            VoiceRig rig;
            rig.usePlainSine();
            rig.set(&P::mono, 0.0f);
            rig.set(&P::env3R, 2.0f);
            // Notes 24 to 31 are about 33 to 49 Hz. Such slow sines change little per sample,
            // which makes a jump stand out.
            for (int i = 0; i < VoiceRig::numVoices; ++i)
                rig.noteOn(at(0.01 * i), 24 + i);
            // The first note is released 0.1 s or more before the steal, and its two-second
            // release keeps it sounding until then.
            if (stolenWasReleased)
                rig.noteOff(at(0.2), 24);
            rig.noteOn(at(stealAt), 40);
            rig.render(at(stealAt + 0.05));

            const int steal = at(stealAt);
            // The largest step in the 50 ms before the steal is the yardstick, as the sines
            // themselves already move by that much.
            const double steady = tq::test::largestStep(rig.left, steal - at(0.05), steal - 1);
            const double around = tq::test::largestStep(rig.left, steal - 1, steal + at(0.02));
            EXPECT_LT(around, steady + 0.006)
                << "steal at " << stealAt << (stolenWasReleased ? " (released)" : " (held)");
        }
    }
}

// All voices fading after a reset, and a note arriving inside the fade steals
// one of them: the stolen fade must go on from where it was, not restart.
TEST(FMVoice, NoteInsideAResetFadeStealsWithoutAClick)
{
    // These are 1, 2 and about 3.3 ms, all inside the 5 ms fade of 240 samples.
    for (int delay : { 48, 96, 160 })
    {
        VoiceRig rig;
        rig.usePlainSine();
        rig.set(&P::mono, 0.0f);
        for (int i = 0; i < VoiceRig::numVoices; ++i)
            rig.noteOn(0, 24 + i);
        // Rendering whole blocks makes the present length of the output the position of the next
        // sample, so the reset lands on a block boundary.
        rig.render(rig.blockSize * 40);
        const int stop = (int)rig.left.size();
        rig.allNotesOffNow(stop);
        rig.noteOn(stop + delay, 23);
        rig.render(at(0.05));

        // Eight voices fading together may each step by their level over the
        // fade; a fade restarted at full gain steps far more.
        const double steady = tq::test::largestStep(rig.left, stop - at(0.05), stop - 1);
        // A linear fade over 240 samples lowers the summed signal by at most its peak / 240 per
        // sample, and that is added to the normal step.
        const double fadeStep = tq::test::peak(rig.left, stop - at(0.05), stop) / at(0.005);
        EXPECT_LT(tq::test::largestStep(rig.left, stop - 1, stop + at(0.02)), steady + fadeStep + 0.002)
            << delay;
    }
}

// A stolen note fades out over the render calls after the note-on, beside the
// new note: a chord that steals every voice, and another that steals them
// again while those fades still run, must come out alike whether the fades
// are cut into blocks of 1, 37 or 512 samples.
TEST(FMVoice, ChordsStealingEveryVoiceRenderAlikeAtAnyBlockSize)
{
    const auto renderAt = [](int blockSize)
    {
        VoiceRig rig(rate, blockSize);
        rig.synth.setMinimumRenderingSubdivisionSize(1, true); // every event on its own sample
        rig.set(&P::mono, 0.0f);
        rig.set(&P::filtCutoff, 3000.0f);
        rig.set(&P::filtRes, 0.5f);
        rig.set(&P::dispAmt, 0.5f);
        rig.set(&P::fmAlgo, (float)tq::FMVoice::Feedback);
        // Queues three chords of eight: at sample 0, at 4800, and one note at a time from 4900 to
        // 4907. The third chord comes some 2 ms after the second, while the first chord's fades
        // still have more than half their 240 samples to run.
        for (int i = 0; i < VoiceRig::numVoices; ++i)
        {
            rig.noteOn(0, 36 + 2 * i);
            rig.noteOn(at(0.1), 50 + 3 * i);       // steals a held note
            rig.noteOn(at(0.1) + 100 + i, 70 + i); // steals it again inside the fade
        }
        rig.render(at(0.15));
        std::vector<float> both = rig.left;
        both.insert(both.end(), rig.right.begin(), rig.right.end());
        return both;
    };

    const auto reference = renderAt(512);
    const int steal = at(0.1);
    // Confirms there is sound during the steal, so the comparison below is not made on silence.
    EXPECT_GT(tq::test::peak(reference, steal, steal + at(0.005)), 0.05);
    for (int blockSize : { 1, 37 })
    {
        const auto actual = renderAt(blockSize);
        ASSERT_EQ(actual.size(), reference.size());
        // Compares the energy of the difference with the energy of the signal, which lets tiny
        // rounding differences between block sizes through but not a misplaced or restarted fade.
        double signal = 0.0, error = 0.0;
        for (size_t i = 0; i < reference.size(); ++i)
        {
            signal += (double)reference[i] * reference[i];
            error += ((double)actual[i] - reference[i]) * ((double)actual[i] - reference[i]);
        }
        EXPECT_LE(error, signal * 1e-10) << blockSize; // -100 dB
    }
}

TEST(FMVoice, StopWithoutTailOffFadesOutInFiveMilliseconds)
{
    // The fade after a hard stop must not depend on the release setting, so a release of zero and
    // a long one have to give the same result.
    for (float release : { 0.0f, 0.3f })
    {
        VoiceRig rig;
        rig.usePlainSine();
        rig.set(&P::mono, 0.0f);
        rig.set(&P::env3R, release);
        rig.noteOn(0, 40);
        rig.noteOn(0, 47);
        // Rounds 0.1 s down to a whole number of blocks, so that the stop falls where the next
        // block begins.
        rig.render(at(0.1) - at(0.1) % rig.blockSize);
        const int stop = (int)rig.left.size();
        rig.allNotesOffNow(stop);
        rig.render(at(0.05));

        EXPECT_LT(tq::test::largestStep(rig.left, stop - 1, stop + at(0.01)),
                  tq::test::largestStep(rig.left, stop - at(0.05), stop - 1) + 0.006);
        // The two peak checks enclose the fade: there is still sound 3 ms after the stop, and
        // exact zeros from just past 5 ms.
        EXPECT_GT(tq::test::peak(rig.left, stop + at(0.003), stop + at(0.004)), 0.0);
        EXPECT_EQ(tq::test::peak(rig.left, stop + at(0.005) + 1, (int)rig.left.size()), 0.0);
        EXPECT_EQ(rig.activeVoices(), 0);
    }
}

// ---- Hard sync -------------------------------------------------------------------

TEST(FMVoice, HardSyncLocksTheCarriersToModulatorOne)
{
    // Returns the largest difference between the signal and itself one modulator period later. The
    // 440 Hz carrier makes 2.2 cycles in 240 samples, so it repeats at that distance only if
    // modulator one restarts it.
    auto periodError = [](bool sync)
    {
        VoiceRig rig;
        rig.usePlainSine();
        rig.set(&P::sync, sync ? 1.0f : 0.0f);
        rig.set(&P::mod1Kb, 0.0f);
        rig.set(&P::mod1FixedFreq, 200.0f); // 240 samples
        rig.noteOn(0, 69);
        rig.render(at(0.5));
        double error = 0.0;
        // The last index read is 240 samples past 0.45 s, still inside the 0.5 s rendered.
        for (int i = at(0.3); i < at(0.45); ++i)
            error = std::max(error, (double)std::abs(rig.left[(size_t)i] - rig.left[(size_t)i + 240]));
        return error;
    };
    EXPECT_LT(periodError(true), 1e-3);
    EXPECT_GT(periodError(false), 0.1);
}

// ---- Safety sweep ----------------------------------------------------------------

struct Extreme
{
    // A pointer to the parameter member, so one loop can set any of them on a fresh rig.
    VoiceRig::Member member;
    float low, high;
};

// Every continuous setting the voice reads, at both ends of its range.
std::vector<Extreme> continuousExtremes()
{
    // Groups the nine settings the two modulators have in common, so their ranges are written once
    // and applied to both.
    struct Modulator
    {
        VoiceRig::Member level, coarse, fine, fixedFreq, multi, a, d, s, r;
    };
    std::vector<Extreme> list;
    for (const Modulator& m : { Modulator{ &P::mod1Level, &P::mod1Coarse, &P::mod1Fine, &P::mod1FixedFreq,
                                           &P::mod1Multi, &P::env1A, &P::env1D, &P::env1S, &P::env1R },
                                Modulator{ &P::mod2Level, &P::mod2Coarse, &P::mod2Fine, &P::mod2FixedFreq,
                                           &P::mod2Multi, &P::env2A, &P::env2D, &P::env2S, &P::env2R } })
    {
        list.insert(list.end(), { { m.level, 0, 1 },
                                  { m.coarse, 0, 48 },
                                  { m.fine, -1000, 1000 },
                                  { m.fixedFreq, 20, 16000 },
                                  { m.multi, 0, 5 },
                                  { m.a, 0, 5 },
                                  { m.d, 0, 5 },
                                  { m.s, 0, 1 },
                                  { m.r, 0, 8 } });
    }
    // clang-format off
    list.insert(list.end(), {
        { &P::carCoarse, 0, 48 }, { &P::carFine, -1000, 1000 }, { &P::carFixedFreq, 20, 16000 },
        { &P::carMulti, 0, 5 }, { &P::carNoise, 0, 1 }, { &P::carSpread, 0, 1 },
        { &P::env3A, 0, 5 }, { &P::env3D, 0, 5 }, { &P::env3S, 0, 1 }, { &P::env3R, 0, 8 },
        { &P::tremor, 0, 1 }, { &P::vein, 0, 1 }, { &P::flux, 0, 1 },
        { &P::penvAmt, -96, 96 }, { &P::penvA, 0, 5 }, { &P::penvD, 0, 5 }, { &P::penvS, 0, 1 }, { &P::penvR, 0, 8 },
        { &P::filtCutoff, 20, 20000 }, { &P::filtRes, 0, 1 }, { &P::volume, 0, 1 }, { &P::drive, 1, 10 },
        { &P::porta, 0, 1 }, { &P::dispAmt, 0, 1 }, { &P::carDrift, 0, 1 }, { &P::vortex, 0, 1 },
        { &P::helix, 0, 1 }, { &P::plasma, 0, 1 }, { &P::macroTime, 0, 1 }, { &P::octave, -4, 4 },
    });
    // clang-format on
    return list;
}

// Plays a burst of notes across the keyboard with the wheel at both ends and
// checks that every output sample is finite, normal and bounded.
void expectSafeOutput(VoiceRig& rig, const std::string& what)
{
    // These two settings are applied after the caller's own and override them. The pitch envelope
    // must be on for the extremes of its amount and times to have any effect.
    rig.set(&P::mono, 0.0f);
    rig.set(&P::penvOn, 1.0f);
    rig.pitchWheel(0, 16383);
    for (int note : { 0, 64, 127 })
        rig.noteOn(0, note);
    rig.noteOff(at(0.04), 64);
    // The wheel drops from top to bottom while notes are sounding, so the pitch jumps in mid-note.
    rig.pitchWheel(at(0.05), 0);
    rig.noteOn(at(0.06), 100);
    rig.render(at(0.1));

    for (const auto* channel : { &rig.left, &rig.right })
    {
        for (size_t i = 0; i < channel->size(); ++i)
        {
            const float v = (*channel)[i];
            // A failed assertion leaves only this helper, so the calling test goes on with its
            // next combination; the text in what tells which one failed.
            ASSERT_TRUE(std::isfinite(v)) << what << " sample " << i;
            // Exact zero has a class of its own and passes; only subnormal values, which can be
            // very slow to process, are refused.
            ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL) << what << " sample " << i;
            // The limit allows each voice a peak of 1, summed over all eight.
            ASSERT_LE(std::abs(v), (float)VoiceRig::numVoices) << what << " sample " << i;
        }
    }
}

TEST(FMVoice, EveryWaveAndAlgorithmStaysFiniteAndBounded)
{
    // Seven waves times six algorithms make 42 rigs. Sync follows the parity of the algorithm and
    // xorOn that of the wave, so both are tried on and off without further loops.
    for (int wave = 0; wave <= 6; ++wave)
    {
        for (int algorithm = 0; algorithm <= 5; ++algorithm)
        {
            VoiceRig rig;
            rig.set(&P::mod1Wave, (float)wave);
            rig.set(&P::mod2Wave, (float)wave);
            rig.set(&P::carWave, (float)wave);
            rig.set(&P::fmAlgo, (float)algorithm);
            rig.set(&P::sync, (float)(algorithm % 2));
            rig.set(&P::xorOn, (float)(wave % 2));
            expectSafeOutput(rig, "wave " + std::to_string(wave) + " algorithm " + std::to_string(algorithm));
        }
    }
}

TEST(FMVoice, ExtremesOfEveryContinuousSettingStayFiniteAndBounded)
{
    const auto extremes = continuousExtremes();
    // Two modulators with nine settings each and 30 others make 48. A new row in the list needs
    // this number changed too.
    EXPECT_EQ(extremes.size(), 48u);
    for (const auto& e : extremes)
    {
        for (float value : { e.low, e.high })
        {
            VoiceRig rig;
            rig.set(e.member, value);
            // Member pointers have no printable name, so the message gives the position in the
            // list. The loop variable has to stay a reference for this subtraction to work.
            expectSafeOutput(rig, "setting " + std::to_string(&e - extremes.data()) + " at " +
                                      std::to_string(value));
        }
    }
}

TEST(FMVoice, ExtremeModulationAndOperatorsFarAboveNyquistStayFiniteAndBounded)
{
    for (float sum : { -3.0f, 3.0f })
    {
        for (int wave : { 3, 2, 0 })
        {
            for (bool keyTracked : { false, true })
            {
                VoiceRig rig;
                // Destinations are numbered from 1 up to and including numModTargets, and every
                // one gets the same sum.
                for (int d = 1; d <= tq::numModTargets; ++d)
                    rig.setModulation((tq::LFODest)d, sum);
                for (auto m : { &P::mod1Wave, &P::mod2Wave, &P::carWave })
                    rig.set(m, (float)wave);
                for (auto m : { &P::mod1Kb, &P::mod2Kb, &P::carKb })
                    rig.set(m, keyTracked ? 1.0f : 0.0f);
                // With multi 5 as times ten, the fixed carriers ask for 160 kHz, far beyond the 24
                // kHz Nyquist limit. The key-tracked runs get there through coarse 48 and four
                // octaves up instead.
                for (auto m : { &P::mod1FixedFreq, &P::mod2FixedFreq, &P::carFixedFreq })
                    rig.set(m, 16000.0f);
                for (auto m : { &P::mod1Multi, &P::mod2Multi, &P::carMulti })
                    rig.set(m, 5.0f);
                for (auto m : { &P::mod1Coarse, &P::mod2Coarse, &P::carCoarse })
                    rig.set(m, 48.0f);
                for (auto m :
                     { &P::mod1Level, &P::mod2Level, &P::vortex, &P::helix, &P::plasma, &P::filtRes })
                    rig.set(m, 1.0f);
                rig.set(&P::octave, 4.0f);
                rig.set(&P::fmAlgo, 4.0f);
                rig.set(&P::sync, 1.0f);
                expectSafeOutput(rig, "modulation " + std::to_string(sum) + " wave " + std::to_string(wave) +
                                          (keyTracked ? " key-tracked" : " fixed"));
            }
        }
    }
}

// ---- Voice life cycle ---------------------------------------------------------------

TEST(FMVoice, AcceptsOnlyItsOwnSoundAndFreesItselfWhenTheCarrierEnds)
{
    // The parameters and the seed source are declared before the voice that is built on them, so
    // they are destroyed after it.
    EngineParams engine;
    tq::SeedSequence seeds;
    tq::FMVoice voice(engine, seeds);
    tq::FMSound fm;
    // Accepts every note and channel, so the voice can only be turning it down because of its
    // type.
    struct OtherSound : juce::SynthesiserSound
    {
        bool appliesToNote(int) override { return true; }
        bool appliesToChannel(int) override { return true; }
    } other;
    EXPECT_TRUE(voice.canPlaySound(&fm));
    EXPECT_FALSE(voice.canPlaySound(&other));

    VoiceRig rig;
    rig.usePlainSine();
    rig.set(&P::env3R, 0.05f);
    rig.noteOn(0, 60);
    rig.noteOff(at(0.05), 60);
    rig.render(at(0.2));
    EXPECT_EQ(rig.activeVoices(), 0);
    // The carrier's release ends at 0.05 + 0.05 = 0.1 s; from 10 ms later on, the output has to be
    // exactly zero.
    EXPECT_EQ(tq::test::peak(rig.left, at(0.11), at(0.2)), 0.0);
}

TEST(FMVoice, MonoBufferGetsOnlyTheLeftSignal)
{
    VoiceRig rig;
    rig.set(&P::carSpread, 1.0f);
    rig.noteOn(0, 60);
    rig.render(at(0.05));

    // The note is still held after the stereo render, so this block continues it into a single
    // channel. JUCE voices add to what the buffer holds, so it is cleared first and the measured
    // level comes from the voice alone.
    juce::AudioBuffer<float> mono(1, 512);
    mono.clear();
    juce::MidiBuffer none;
    rig.synth.renderNextBlock(mono, none, 0, 512);
    EXPECT_GT(mono.getMagnitude(0, 0, 512), 0.01f);
}

} // namespace
