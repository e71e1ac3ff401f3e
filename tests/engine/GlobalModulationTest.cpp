/*
 * Runs tq::advanceGlobalLFOs block by block on a rig of three LFOs and reads back what it
 * publishes. A test sets curves, rates and slots, advances a block, then looks at the sums per
 * destination, the peaks, and the LFOs' own phase and rate. The value is taken at the block's
 * starting phase, multiplied by the slot's amount and added to the destination, and the phase
 * moves on afterwards. An LFO with no destination stays frozen, and the host tempo is fetched on
 * demand.
 */
#include <gtest/gtest.h>

#include "engine/GlobalModulation.h"
#include "engine/LFODest.h"

#include <array>
#include <vector>

namespace
{
using tq::LFODest;

// Three global LFOs with their routing pointing at this rig's own parameter
// values (all 0: free running at 0 Hz, no destinations, no sync).
class GlobalLFORig
{
public:
    // The routing holds plain pointers into this rig's own values, so both must stay at one
    // address. The atomics in Values already rule out copying a rig. The pointers are taken in the
    // body because values is declared last and is not yet constructed while routing is.
    explicit GlobalLFORig(double sampleRate = 48000.0)
    {
        for (size_t n = 0; n < 3; ++n)
        {
            auto& v = values[n];
            auto& r = routing[n];
            r.rate = &v.rate;
            r.wave = &v.wave;
            r.sync = &v.sync;
            r.retrig = &v.retrig;
            for (size_t k = 0; k < 8; ++k)
            {
                r.dest[k] = &v.dest[k];
                r.amt[k] = &v.amt[k];
            }
            lfos[n].sampleRate = sampleRate;
        }
    }

    // lfo and slot count from 1, as the parameter names do.
    void route(int lfo, int slot, int destination, float amount)
    {
        // Parameters are floats, so the destination index is stored as one. lfo must be 1 to 3 and
        // slot 1 to 8: a 0 would wrap to a huge index.
        values[(size_t)lfo - 1].dest[(size_t)slot - 1].store((float)destination);
        values[(size_t)lfo - 1].amt[(size_t)slot - 1].store(amount);
    }
    void setRate(int lfo, float hz) { values[(size_t)lfo - 1].rate.store(hz); }
    void setSync(int lfo, int index) { values[(size_t)lfo - 1].sync.store((float)index); }
    void setWave(int lfo, int index) { values[(size_t)lfo - 1].wave.store((float)index); }
    // Two points at the same height give y at whatever phase the LFO has, so expected sums need no
    // phase arithmetic.
    void setFlatCurve(int lfo, float y) { lfos[(size_t)lfo - 1].setCurvePoints({ { 0, y }, { 1, y } }); }
    tq::LFO& lfo(int n) { return lfos[(size_t)n - 1]; }

    // One block at a fixed host tempo; counts how often the tempo was asked for.
    void advance(int numSamples, float hostTempo = 120.0f)
    {
        const auto query = [this, hostTempo]
        {
            ++tempoQueries;
            return hostTempo;
        };
        // Made anew for each block, so a tempo fetched in one block is not carried into the next.
        // tempoQueries, in contrast, adds up over the rig's life.
        tq::BlockTempo tempo(query);
        tq::advanceGlobalLFOs(lfos, routing, params, numSamples, tempo);
    }

    float sum(int destination) const { return params.modulation[(size_t)destination - 1].load(); }
    float peak(int lfo) const { return params.lfoPeak[(size_t)lfo - 1].load(); }

    // The destinations whose sum is not 0.
    std::vector<int> modulatedDestinations() const
    {
        // The comparison with 0 is exact, so slots that cancel each other out leave their
        // destination off the list.
        std::vector<int> found;
        for (int d = 1; d <= tq::numModTargets; ++d)
            if (sum(d) != 0.0f)
                found.push_back(d);
        return found;
    }

    std::array<tq::LFO, 3> lfos;
    std::array<tq::LFORouting, 3> routing;
    tq::EngineParams params;
    int tempoQueries = 0;

private:
    struct Values
    {
        std::atomic<float> rate{ 0.0f }, wave{ 0.0f }, sync{ 0.0f }, retrig{ 0.0f };
        std::array<std::atomic<float>, 8> dest{}, amt{};
    };
    std::array<Values, 3> values;
};

TEST(GlobalModulation, EveryDestinationReceivesAmountTimesTheCurveValue)
{
    for (int d = 1; d <= tq::numModTargets; ++d)
    {
        for (const float amount : { 1.0f, -1.0f })
        {
            SCOPED_TRACE(tq::lfoDestinationNames()[d] + " amount " + juce::String(amount));
            GlobalLFORig rig;
            rig.setFlatCurve(1, 1.0f);
            rig.route(1, 1, d, amount);

            rig.advance(256);

            EXPECT_FLOAT_EQ(rig.sum(d), amount);
            EXPECT_EQ(rig.modulatedDestinations(), std::vector<int>{ d });
        }
    }
}

TEST(GlobalModulation, TheCurveValueIsUnipolarSoTheSignOfTheAmountSetsTheDirection)
{
    GlobalLFORig rig;
    // A curve read as -1 to 1 would turn 0.25 into -0.5. Taken as it stands it gives 0.25 * 1 and
    // 0.25 * -0.5 = -0.125.
    rig.setFlatCurve(1, 0.25f);
    rig.route(1, 1, LFODest::Cutoff, 1.0f);
    rig.route(1, 2, LFODest::Res, -0.5f);

    rig.advance(256);

    EXPECT_FLOAT_EQ(rig.sum(LFODest::Cutoff), 0.25f);
    EXPECT_FLOAT_EQ(rig.sum(LFODest::Res), -0.125f);
}

TEST(GlobalModulation, SlotsOnOneDestinationAddUpAcrossLFOsWithoutLimit)
{
    GlobalLFORig rig;
    rig.setFlatCurve(1, 1.0f);
    rig.setFlatCurve(3, 1.0f);
    // The four slots give 0.5 + 0.5 + 1 + 0.5 = 2.5, well past 1, so a clamp on the sum would
    // show.
    rig.route(1, 1, LFODest::Volume, 0.5f);
    rig.route(1, 8, LFODest::Volume, 0.5f);
    rig.route(3, 4, LFODest::Volume, 1.0f);
    rig.route(2, 1, LFODest::Volume, 1.0f); // LFO 2 plays its curve at the start: 0.5

    rig.advance(256);

    EXPECT_FLOAT_EQ(rig.sum(LFODest::Volume), 2.5f);
}

TEST(GlobalModulation, SlotsWithoutAValidDestinationContributeNothing)
{
    for (const int destination : { 0, -1, 65, 200 })
    {
        SCOPED_TRACE(destination);
        GlobalLFORig rig;
        rig.setFlatCurve(1, 1.0f);
        rig.route(1, 1, destination, 1.0f);
        // A valid slot after the bad one shows that an invalid destination is skipped without
        // ending the LFO's remaining slots.
        rig.route(1, 2, LFODest::Drive, 0.5f);

        rig.advance(256);

        EXPECT_EQ(rig.modulatedDestinations(), std::vector<int>{ LFODest::Drive });
        EXPECT_FLOAT_EQ(rig.sum(LFODest::Drive), 0.5f);
    }
}

TEST(GlobalModulation, ADestinationThatLosesItsLastSlotReturnsToZeroNextBlock)
{
    GlobalLFORig rig;
    rig.setFlatCurve(2, 1.0f);
    rig.route(2, 3, LFODest::RevMix, 0.7f);
    rig.advance(128);
    ASSERT_FLOAT_EQ(rig.sum(LFODest::RevMix), 0.7f);

    // The amount stays at 0.7 and just the destination is cleared, so the old sum has to be reset
    // by the next block itself.
    rig.route(2, 3, LFODest::None, 0.7f);
    rig.advance(128);

    EXPECT_TRUE(rig.modulatedDestinations().empty());
}

TEST(GlobalModulation, AnLFOWithoutDestinationReportsPeakOneAndKeepsItsPhase)
{
    GlobalLFORig rig;
    rig.lfo(1).setCurvePoints(tq::LFO::defaultCurveForWave(4)); // S&H, peaks at 0.8
    rig.setRate(1, 2.0f);
    rig.setWave(1, 4);
    // An amount without a destination does not make the LFO active. Its curve would peak at 0.8,
    // so the reported 1 cannot have come from the curve.
    rig.route(1, 1, LFODest::None, 1.0f);
    rig.lfo(1).phase.store(0.3);

    rig.advance(4800);

    EXPECT_FLOAT_EQ(rig.peak(1), 1.0f);
    EXPECT_DOUBLE_EQ(rig.lfo(1).phase.load(), 0.3);
    EXPECT_DOUBLE_EQ(rig.lfo(1).rate, 1.0); // the LFO's own initial rate, untouched
    EXPECT_EQ(rig.lfo(1).waveIndex.load(), 0);

    // Given a destination, it continues from where it froze.
    rig.route(1, 5, LFODest::Flux, 1.0f);
    // 4800 samples are 0.1 s, or 0.2 of a cycle at 2 Hz, so the phase goes from 0.3 to 0.5. Had it
    // moved during the frozen block too, it would end at 0.7.
    rig.advance(4800);

    EXPECT_FLOAT_EQ(rig.peak(1), 0.8f);
    EXPECT_NEAR(rig.lfo(1).phase.load(), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(rig.lfo(1).rate, 2.0);
    EXPECT_EQ(rig.lfo(1).waveIndex.load(), 4);
    EXPECT_FLOAT_EQ(rig.sum(LFODest::Flux), 0.8f); // the S&H value over 0.25..0.5
}

TEST(GlobalModulation, TheValueIsSampledOnceAtTheBlocksStartingPhase)
{
    GlobalLFORig rig;
    rig.lfo(1).setCurvePoints(tq::LFO::defaultCurveForWave(1)); // straight-line triangle
    rig.setRate(1, 1.0f);
    rig.route(1, 1, LFODest::Tremor, 1.0f);
    rig.lfo(1).phase.store(0.125); // halfway up the first rise: 0.75

    rig.advance(512);

    // By the end of the block the phase is about 0.1357 and the triangle about 0.771, so the
    // tolerance tells a value taken at the start from one taken at the end.
    EXPECT_NEAR(rig.sum(LFODest::Tremor), 0.75f, 1e-5f);
    EXPECT_NEAR(rig.lfo(1).phase.load(), 0.125 + 512.0 / 48000.0, 1e-12);

    // The phase wraps into [0, 1).
    rig.lfo(1).phase.store(0.995);
    rig.advance(512);
    EXPECT_NEAR(rig.lfo(1).phase.load(), 0.995 + 512.0 / 48000.0 - 1.0, 1e-12);
}

TEST(GlobalModulation, SyncedRatesFollowTheHostTempo)
{
    struct Case
    {
        int sync;
        float tempo;
        double hz;
    };
    // At 120 bpm a quarter note lasts half a second, hence 2 Hz. A bar is four quarters, 2 / 4 =
    // 0.5 Hz, and eight bars give 0.0625 Hz. A triplet runs 1.5 times as fast: 2 * 1.5 = 3 Hz for
    // the quarter and 8 * 1.5 = 12 Hz for the sixteenth.
    const Case cases[] = {
        { 6, 120.0f, 2.0 },    // "1/4"
        { 4, 120.0f, 0.5 },    // "1 bar"
        { 1, 120.0f, 0.0625 }, // "8 bar"
        { 12, 120.0f, 12.0 },  // "1/16T"
        { 10, 120.0f, 3.0 },   // "1/4T"
        { 6, 90.0f, 1.5 },     // "1/4" at 90 bpm
        { 7, 150.0f, 5.0 },    // "1/8" at 150 bpm
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.sync) + " at " + juce::String(c.tempo));
        GlobalLFORig rig;
        rig.setRate(2, 7.0f); // ignored while synced
        rig.setSync(2, c.sync);
        rig.route(2, 1, LFODest::Vein, 1.0f);

        rig.advance(480, c.tempo);

        EXPECT_NEAR(rig.lfo(2).rate, c.hz, 1e-5);
        EXPECT_NEAR(rig.lfo(2).phase.load(), 480.0 * c.hz / 48000.0, 1e-7);
        EXPECT_EQ(rig.tempoQueries, 1);
    }
}

TEST(GlobalModulation, TheTempoIsAskedForOnlyWhenAnActiveLFOIsSynced)
{
    GlobalLFORig rig;
    rig.setRate(1, 3.0f);
    rig.route(1, 1, LFODest::Pitch, 1.0f); // free and active
    rig.setSync(2, 6);                     // synced but inactive
    rig.advance(256);
    EXPECT_EQ(rig.tempoQueries, 0);
    EXPECT_DOUBLE_EQ(rig.lfo(1).rate, 3.0);

    // Two synced, active LFOs share one query.
    rig.setSync(1, 5);
    rig.route(2, 1, LFODest::Helix, 1.0f);
    rig.advance(256);
    // The count was still 0 after the first block, so this 1 belongs to the second block alone,
    // although two LFOs needed the tempo there.
    EXPECT_EQ(rig.tempoQueries, 1);
    EXPECT_DOUBLE_EQ(rig.lfo(1).rate, 1.0);
    EXPECT_DOUBLE_EQ(rig.lfo(2).rate, 2.0);
}

TEST(GlobalModulation, AnEmptyBlockPublishesButDoesNotMove)
{
    GlobalLFORig rig;
    rig.setFlatCurve(3, 0.5f);
    // The rate is not 0, so the phase staying at exactly 0.4 is down to the block having no
    // samples.
    rig.setRate(3, 5.0f);
    rig.route(3, 2, LFODest::MacTime, 1.0f);
    rig.lfo(3).phase.store(0.4);

    rig.advance(0);

    EXPECT_DOUBLE_EQ(rig.lfo(3).phase.load(), 0.4);
    EXPECT_FLOAT_EQ(rig.sum(LFODest::MacTime), 0.5f);
    EXPECT_FLOAT_EQ(rig.peak(3), 0.5f);
}
} // namespace
