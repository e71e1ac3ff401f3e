/*
 * Renders a real processor in blocks, the way a host calls it, and checks how LFO routes, host
 * tempo, note starts and resets reach the sound and the published engine state. A rig prepares the
 * processor, sets parameters by ID and writes LFO curves and shaper steps directly; the tests then
 * render and read either channel 0 or the sums, rates and phases left after the last block.
 * Settings must be made before the render that should show them. Each scenario builds its own rig,
 * so phases and notes do not carry over from one to the next.
 */
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "engine/LFODest.h"
#include "engine/VoiceRig.h"
#include "support/ProcessorTestAccess.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using tq::LFODest;

// A host play head that reports a fixed tempo, or none, and counts the queries.
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead(juce::Optional<double> tempo)
        : bpm(tempo)
    {
    }

    // The processor calls this through a const interface, so the counter it raises has to be
    // mutable. An empty tempo is passed on as empty, which is how a host without a tempo looks.
    juce::Optional<PositionInfo> getPosition() const override
    {
        ++queries;
        PositionInfo info;
        info.setBpm(bpm);
        return info;
    }

    juce::Optional<double> bpm;
    mutable int queries = 0;
};

// A prepared processor rendered block by block the way a host calls it.
class CallbackRig
{
public:
    static constexpr double sampleRate = 48000.0;
    // 480 samples at 48 kHz make a block of exactly 10 ms, so an LFO at 1 Hz moves 0.01 of a cycle
    // per block.
    static constexpr int blockSize = 480;

    CallbackRig() { processor.prepareToPlay(sampleRate, blockSize); }

    void set(const juce::String& id, float value)
    {
        // Values are given in the parameter's own units and normalised below. An unknown ID fails
        // the test but leaves only this helper; the caller carries on.
        auto* parameter = processor.apvts.getParameter(id);
        ASSERT_NE(parameter, nullptr) << id;
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }

    // A sustained plain sine on the carrier.
    void usePlainSine()
    {
        // Both modulators and the filter go silent or off and the envelope times go to zero, so a
        // held note has a steady level and any change comes from the route under test.
        for (const char* id : { "MOD1_LEVEL", "MOD2_LEVEL", "FILT_ON", "ENV3_A", "ENV3_D", "ENV3_R" })
            set(id, 0.0f);
        set("ENV3_S", 1.0f);
    }

    // lfo and slot count from 1, as the parameter names do.
    void route(int lfo, int slot, int destination, float amount)
    {
        const juce::String prefix = "LFO" + juce::String(lfo) + "_";
        set(prefix + "DEST" + juce::String(slot), (float)destination);
        set(prefix + "AMT" + juce::String(slot), amount);
    }
    // With the same height at both ends the LFO's value does not depend on its phase, so a route
    // adds a fixed amount: height 1 with amount 0.04 gives 0.04.
    void setFlatCurve(int lfo, float y)
    {
        processor.lfos[(size_t)lfo - 1].setCurvePoints({ { 0, y }, { 1, y } });
    }

    void setShaperSteps(float y)
    {
        for (auto& step : processor.shaperTable)
            step.store(y);
    }

    // Renders blocks with the given MIDI in the first; returns channel 0.
    std::vector<float> render(int numBlocks, const juce::MidiBuffer& firstBlock = {}, int numChannels = 2)
    {
        // The processor outlives the call, so a second render continues with the phases and held
        // notes of the first. Only the block buffers are new each time.
        std::vector<float> out;
        for (int b = 0; b < numBlocks; ++b)
        {
            juce::AudioBuffer<float> buffer(numChannels, blockSize);
            juce::MidiBuffer midi;
            if (b == 0)
                midi = firstBlock;
            processor.processBlock(buffer, midi);
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
        }
        return out;
    }

    static juce::MidiBuffer noteOnAt(int sample, int note = 69)
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), sample);
        return midi;
    }

    // Destinations count from 1 because 0 means no destination, while the array starts at 0:
    // destination 1 reads element 0. Passing 0 would index out of range.
    float sum(int destination) const
    {
        return processor.engineParams.modulation[(size_t)destination - 1].load();
    }

    TarquellProcessor processor;
};

// What a destination driven at full amount does to a held note, compared with
// the same render without the modulation.
struct RenderCase
{
    const char* what;
    std::function<void(CallbackRig&)> patch;
    LFODest destination;
    // The routed amount of the modulated render; the plain one keeps the same route at amount 0,
    // so the two differ in nothing else.
    float amount;
    std::function<void(const std::vector<float>& plain, const std::vector<float>& modulated)> check;
};

std::vector<float> renderHeldNote(const RenderCase& c, bool modulated)
{
    CallbackRig rig;
    rig.usePlainSine();
    // The patch must follow the plain sine setup, which switches the filter off; the cutoff case
    // switches it on again here.
    c.patch(rig);
    rig.setFlatCurve(1, 1.0f);
    rig.route(1, 1, c.destination, modulated ? c.amount : 0.0f);
    return rig.render(20, CallbackRig::noteOnAt(0));
}

TEST(ModulationCallback, DestinationsDrivenByAnLFOChangeTheRender)
{
    // Each render is 20 blocks, 9600 samples. The checks start at sample 2400, 50 ms in, to leave
    // out the onset.
    constexpr double sr = CallbackRig::sampleRate;
    const auto nothing = [](CallbackRig&) {};

    const RenderCase cases[] = {
        { "Pitch rises two semitones", nothing, LFODest::Pitch, 1.0f,
          [](const auto& plain, const auto& modulated)
          {
              const double f0 = tq::test::zeroCrossingFrequency(plain, 2400, 9600, sr);
              const double f1 = tq::test::zeroCrossingFrequency(modulated, 2400, 9600, sr);
              EXPECT_NEAR(f0, 440.0, 1.0);
              // Full amount on Pitch is two semitones, a ratio of about 1.1225, which takes the
              // 440 Hz note to about 493.9 Hz.
              EXPECT_NEAR(f1 / f0, std::pow(2.0, 2.0 / 12.0), 0.002);
          } },
        { "Volume pulled to 0 silences the voice", nothing, LFODest::Volume, -1.0f,
          [](const auto& plain, const auto& modulated)
          {
              EXPECT_GT(tq::test::rms(plain, 2400, 9600), 0.05);
              EXPECT_LT(tq::test::peak(modulated, 2400, 9600), 1e-4);
          } },
        { "Cutoff opens a closed low-pass",
          [](CallbackRig& rig)
          {
              // The cutoff starts at 20 Hz, far below the 440 Hz note, so the plain render is
              // nearly silent and the route has to raise it at least tenfold.
              rig.set("FILT_ON", 1.0f);
              rig.set("FILT_CUTOFF", 20.0f);
          },
          LFODest::Cutoff, 1.0f,
          [](const auto& plain, const auto& modulated)
          { EXPECT_GT(tq::test::rms(modulated, 2400, 9600), 10.0 * tq::test::rms(plain, 2400, 9600)); } },
        { "ShpDep makes a depth-0 shaper over silent steps mute the output",
          [](CallbackRig& rig)
          {
              rig.set("SHAPER_ON", 1.0f);
              rig.set("SHAPER_DEPTH", 0.0f);
              rig.setShaperSteps(0.0f);
          },
          LFODest::ShpDep, 1.0f,
          [](const auto& plain, const auto& modulated)
          {
              // At depth 0 the silent steps have no effect, so the plain note must sound. That
              // shows the mute comes from the routed depth and not from the steps alone.
              EXPECT_GT(tq::test::rms(plain, 2400, 9600), 0.05);
              EXPECT_EQ(tq::test::peak(modulated, 2400, 9600), 0.0);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The two renders may run in either order, since each one builds its own rig.
        c.check(renderHeldNote(c, false), renderHeldNote(c, true));
    }
}

TEST(ModulationCallback, AllTwentyFourSlotsReachTheModulationSums)
{
    CallbackRig rig;
    rig.render(1);
    for (int n = 1; n <= 3; ++n)
        EXPECT_FLOAT_EQ(rig.processor.engineParams.lfoPeak[(size_t)n - 1].load(), 1.0f);
    // With no routes yet, each sum must be exactly zero; otherwise the total checked later could
    // include something other than the 24 slots.
    for (int d = 1; d <= tq::numModTargets; ++d)
        ASSERT_EQ(rig.sum(d), 0.0f) << d;

    for (int n = 1; n <= 3; ++n)
    {
        rig.setFlatCurve(n, 1.0f);
        for (int slot = 1; slot <= 8; ++slot)
            rig.route(n, slot, LFODest::Drive, 0.04f);
    }
    rig.render(1);

    // A single lost slot would lower the total of 0.96 by 0.04, far more than the tolerance, so
    // this proves that all three LFOs and all eight slots count.
    EXPECT_NEAR(rig.sum(LFODest::Drive), 24 * 0.04f, 1e-5f);
    for (int n = 1; n <= 3; ++n)
        EXPECT_FLOAT_EQ(rig.processor.engineParams.lfoPeak[(size_t)n - 1].load(), 1.0f);
}

TEST(ModulationCallback, SyncedLFOsAndTheShaperFollowTheHostTempo)
{
    struct Case
    {
        const char* what;
        bool withPlayHead;
        juce::Optional<double> bpm;
        double lfoHz, shaperHz;
    };
    // A quarter note lasts one beat, so 90 bpm gives 90 / 60 = 1.5 Hz. Without a tempo the
    // expected 2 Hz is that of 120 bpm.
    const Case cases[] = {
        { "90 bpm", true, 90.0, 1.5, 1.5 },
        { "a play head without tempo", true, juce::nullopt, 2.0, 2.0 },
        { "no play head", false, juce::nullopt, 2.0, 2.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CallbackRig rig;
        FixedTempoPlayHead playHead(c.bpm);
        if (c.withPlayHead)
            rig.processor.setPlayHead(&playHead);

        rig.set("LFO1_SYNC", 6); // "1/4"
        // The route is needed for the query too: a synced LFO that drives nothing does not ask for
        // the tempo, as the next test shows.
        rig.route(1, 1, LFODest::Pitch, 0.5f);
        rig.set("LFO2_SYNC", 4); // "1 bar"
        rig.route(2, 1, LFODest::Pitch, 0.5f);
        rig.set("SHAPER_ON", 1.0f);
        rig.set("SHAPER_SYNC", 3); // "1/4"
        rig.set("DLY_ON", 1.0f);
        rig.set("DLY_SYNC", 3);

        rig.render(3);

        EXPECT_NEAR(rig.processor.lfos[0].rate, c.lfoHz, 1e-5);
        // A bar of four beats runs at a quarter of the beat rate: 1.5 Hz becomes 0.375 Hz.
        EXPECT_NEAR(rig.processor.lfos[1].rate, c.lfoHz / 4.0, 1e-5);
        EXPECT_NEAR(TarquellProcessorTestAccess::volumeShaper(rig.processor).getRate(), c.shaperHz, 1e-5);
        // One query per block, shared by every synced stage.
        EXPECT_EQ(playHead.queries, c.withPlayHead ? 3 : 0);
        // The play head is declared after the rig and so is destroyed first; detaching it keeps
        // the processor from holding a dangling pointer.
        rig.processor.setPlayHead(nullptr);
    }
}

// The stages that do run, LFO3 and the shaper, use their free rates, so two blocks must leave the
// query count at zero.
TEST(ModulationCallback, NothingSyncedMeansNoPlayHeadQuery)
{
    CallbackRig rig;
    FixedTempoPlayHead playHead(90.0);
    rig.processor.setPlayHead(&playHead);
    rig.set("LFO3_RATE", 5.0f);
    rig.route(3, 1, LFODest::Cutoff, 1.0f);
    rig.set("LFO1_SYNC", 6); // synced, but drives nothing
    rig.set("SHAPER_ON", 1.0f);
    rig.set("SHAPER_RATE", 3.0f);
    rig.set("DLY_SYNC", 3); // synced, but the delay is off

    rig.render(2);

    EXPECT_EQ(playHead.queries, 0);
    EXPECT_NEAR(rig.processor.lfos[2].rate, 5.0, 1e-5);
    EXPECT_NEAR(TarquellProcessorTestAccess::volumeShaper(rig.processor).getRate(), 3.0f, 1e-5f);
    rig.processor.setPlayHead(nullptr);
}

TEST(ModulationCallback, TheFirstNoteOnRestartsRetriggeredLFOsAtTheBlockStart)
{
    CallbackRig rig;
    rig.set("LFO1_RATE", 1.0f);
    rig.set("LFO2_RATE", 1.0f);
    rig.route(1, 1, LFODest::Vein, 0.5f);
    rig.route(2, 1, LFODest::Flux, 0.5f);
    rig.set("LFO1_RETRIG", 1.0f);
    const double blockAdvance = CallbackRig::blockSize / CallbackRig::sampleRate;

    // A block without a note start leaves the phases running; a note-off does not restart.
    juce::MidiBuffer noteOff;
    // A note-on with velocity 0 counts as a note-off in MIDI, so this event must not restart
    // anything.
    noteOff.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)0), 10);
    rig.processor.lfos[0].phase.store(0.6);
    rig.processor.lfos[1].phase.store(0.6);
    rig.render(1, noteOff);
    EXPECT_NEAR(rig.processor.lfos[0].phase.load(), 0.6 + blockAdvance, 1e-6);

    // The note sits at sample 300, yet LFO1 must end at 0.01, a full block after its restart.
    // Restarting at the note itself would give 180 / 48000 = 0.00375.
    rig.render(1, CallbackRig::noteOnAt(300));

    EXPECT_NEAR(rig.processor.lfos[0].phase.load(), blockAdvance, 1e-6);
    // LFO2 has no retrigger and serves as the control: two blocks take it from 0.6 to 0.62.
    EXPECT_NEAR(rig.processor.lfos[1].phase.load(), 0.6 + 2.0 * blockAdvance, 1e-6);
    // The restart came before the block's value was read: the sine's start, 0.5.
    EXPECT_FLOAT_EQ(rig.sum(LFODest::Vein), 0.25f);
}

TEST(ModulationCallback, TheShaperRestartsAtTheSampleOfTheFirstNote)
{
    for (const bool retrigger : { true, false })
    {
        SCOPED_TRACE(retrigger ? "retrigger on" : "retrigger off");
        CallbackRig rig;
        rig.set("SHAPER_ON", 1.0f);
        rig.set("SHAPER_RATE", 1.0f);
        rig.set("SHAPER_RETRIG", retrigger ? 1.0f : 0.0f);
        rig.render(3);
        const double before = TarquellProcessorTestAccess::volumeShaper(rig.processor).getPhase();

        rig.render(1, CallbackRig::noteOnAt(37));

        // Unlike the LFOs, the shaper restarts at the note's own sample: 443 samples remain after
        // sample 37, so the phase ends at about 0.00923. Without retrigger it just gains 0.01.
        const double expected = retrigger ? (CallbackRig::blockSize - 37) / CallbackRig::sampleRate
                                          : before + CallbackRig::blockSize / CallbackRig::sampleRate;
        EXPECT_NEAR(TarquellProcessorTestAccess::volumeShaper(rig.processor).getPhase(), expected, 1e-9);
    }
}

TEST(ModulationCallback, AResetRestartsTheShaperAndASwitchedOffShaperHolds)
{
    CallbackRig rig;
    rig.set("SHAPER_ON", 1.0f);
    rig.render(2);
    ASSERT_GT(TarquellProcessorTestAccess::volumeShaper(rig.processor).getPhase(), 0.0);

    rig.set("SHAPER_ON", 0.0f);
    // Switching off must freeze the phase where it stands, not clear it, hence the exact
    // comparison after two more blocks.
    const double held = TarquellProcessorTestAccess::volumeShaper(rig.processor).getPhase();
    rig.render(2);
    EXPECT_DOUBLE_EQ(TarquellProcessorTestAccess::volumeShaper(rig.processor).getPhase(), held);

    // The next block carries out this request. The shaper is still off, so its phase stays at
    // exactly zero instead of moving on within that block.
    rig.processor.resetRequested = true;
    rig.render(1);
    EXPECT_DOUBLE_EQ(TarquellProcessorTestAccess::volumeShaper(rig.processor).getPhase(), 0.0);
}

TEST(ModulationCallback, TheShaperAlsoRunsOnAMonoOutput)
{
    // The run with the shaper off proves that the note sounds in mono, so the silence of the other
    // run can only come from the shaper.
    for (const bool shaperOn : { false, true })
    {
        SCOPED_TRACE(shaperOn ? "shaper on" : "shaper off");
        CallbackRig rig;
        rig.usePlainSine();
        rig.set("SHAPER_ON", shaperOn ? 1.0f : 0.0f);
        rig.set("SHAPER_DEPTH", 1.0f);
        rig.setShaperSteps(0.0f);

        // The last argument makes the buffer one channel wide. The first block is left out of the
        // measurements below.
        const auto out = rig.render(10, CallbackRig::noteOnAt(0), 1);

        if (shaperOn)
        {
            EXPECT_EQ(tq::test::peak(out, 480, 4800), 0.0);
        }
        else
        {
            EXPECT_GT(tq::test::rms(out, 480, 4800), 0.05);
        }
    }
}
} // namespace
