/*
 * Steps the same oscillators twice, side by side through a kernel's advanceLanes and one at a time
 * through advanceRun, and requires both results to agree bit for bit. A LaneCase holds the two
 * copies of an oscillator, the inputs they share and separate outputs for each. In a run the test
 * fills the inputs, points an OscillatorLanes at them, advances the lone copies, then calls the
 * kernel and compares. State carries over, so a later run starts where the earlier one ended.
 */
#include <gtest/gtest.h>

#include "engine/OscillatorLanes.h"
#include "engine/SimdKernels.h"
#include "support/RunnableKernels.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The phase stepping of several oscillators side by side must give every lane
// exactly what the oscillator's own advanceRun gives it: everything upstream
// of the voice's XOR stage has to keep its bits.
namespace
{
// Compares bytes because == would call 0.0 and -0.0 equal and a NaN unequal to itself. The hostile
// situation feeds NaN in, so identical NaN results have to pass.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// One lane's inputs and a copy of its oscillator that steps alone.
struct LaneCase
{
    // The second oscillator is a copy, since one built from seeds would draw different seed
    // values. This relies on lanes being declared before alone, because members are initialised in
    // declaration order.
    explicit LaneCase(tq::SeedSequence& seeds)
        : lanes(seeds)
        , alone(lanes)
    {
    }

    tq::Oscillator lanes, alone;
    std::vector<double> frequency, restart;
    std::vector<float> pm;
    bool withPm = false, withRestart = false, withWraps = false;
    std::vector<double> positions, increments, wraps;
    std::vector<double> alonePositions, aloneIncrements, aloneWraps;
};

struct Situation
{
    const char* name;
    int count;
    bool drift, sync, pm, hostile;
};
} // namespace

TEST(OscillatorLanes, EveryLaneStepsExactlyAsItsOscillatorAlone)
{
    const Situation situations[] = {
        { "one plain lane", 1, false, false, false, false },
        { "two lanes", 2, false, false, true, false },
        { "an odd count with drift", 3, true, false, true, false },
        { "five synced", 5, false, true, true, false },
        { "sixteen with everything", 16, true, true, true, false },
        { "every lane, runaway modulation", 32, true, true, true, true },
    };
    constexpr int runs = 6;

    for (const auto* kernels : tq::test::runnableKernels())
    {
        for (const auto& situation : situations)
        {
            SCOPED_TRACE(std::string(kernels->name) + ", " + situation.name);
            // Seeded anew here, so each kernel gets the same inputs for a situation and a failure
            // can be repeated.
            std::mt19937 random(1234);
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            tq::SeedSequence seeds;
            std::vector<std::unique_ptr<LaneCase>> cases;
            for (int l = 0; l < situation.count; ++l)
            {
                auto c = std::make_unique<LaneCase>(seeds);
                c->lanes.sampleRate = 48000.0;
                c->lanes.phase = unit(random);
                // Some lanes drift, others not, in one call.
                c->lanes.driftAmount = situation.drift && l % 3 != 1 ? (float)unit(random) : 0.0f;
                // Copied after the rate, phase and drift are set; copying earlier would start the
                // two from different states.
                c->alone = c->lanes;
                // With sync and pm on, lane 0 has modulation and restarts, lane 1 modulation and
                // wraps, lane 2 restarts alone and lane 3 modulation and wraps, so neighbouring
                // lanes differ in which pointers are null within one call.
                c->withPm = situation.pm && l % 4 != 2;
                c->withRestart = situation.sync && l % 2 == 0;
                c->withWraps = l % 2 == 1;
                cases.push_back(std::move(c));
            }

            for (int run = 0; run < runs; ++run)
            {
                const int n = run == 0 ? tq::Oscillator::maxRun : 1 + (int)(unit(random) * 63.0);
                tq::OscillatorLanes lanes;
                lanes.count = situation.count;
                lanes.inverseRate = 1.0 / 48000.0;
                for (int l = 0; l < situation.count; ++l)
                {
                    LaneCase& c = *cases[(size_t)l];
                    c.frequency.resize((size_t)n);
                    c.pm.resize((size_t)n);
                    c.restart.resize((size_t)n);
                    for (int i = 0; i < n; ++i)
                    {
                        // Low notes, notes near Nyquist, fixed 0 Hz, glides.
                        const double base = l % 5 == 4 ? 0.0 : 20.0 * std::pow(1000.0, unit(random));
                        // The base is spread evenly over the octaves from 20 to 20000 Hz: a draw
                        // of 0.5 gives about 632 Hz. Each seventh sample, from the first on, is
                        // raised by up to an octave, while 0 Hz stays 0.
                        c.frequency[(size_t)i] = i % 7 == 0 ? base * (1.0 + unit(random)) : base;
                        c.pm[(size_t)i] = (float)((unit(random) - 0.5) * 40.0);
                        c.restart[(size_t)i] = unit(random) < 0.1 ? unit(random) : -1.0;
                    }
                    if (situation.hostile)
                    {
                        // For n = 1 the three writes hit the same element and 3.0e30 remains.
                        c.pm[0] = std::numeric_limits<float>::quiet_NaN();
                        c.pm[(size_t)n / 2] = std::numeric_limits<float>::infinity();
                        c.pm[(size_t)n - 1] = 3.0e30f;
                    }
                    // Both sets are cleared so that nothing left from the previous run can match,
                    // and a lane without wraps compares zeros with zeros. This comes before the
                    // pointers are taken, as assign may reallocate.
                    for (auto* v : { &c.positions, &c.increments, &c.wraps, &c.alonePositions,
                                     &c.aloneIncrements, &c.aloneWraps })
                        v->assign((size_t)n, 0.0);

                    lanes.osc[l] = &c.lanes;
                    lanes.frequency[l] = c.frequency.data();
                    lanes.pm[l] = c.withPm ? c.pm.data() : nullptr;
                    lanes.restart[l] = c.withRestart ? c.restart.data() : nullptr;
                    lanes.wraps[l] = c.withWraps ? c.wraps.data() : nullptr;
                    lanes.positions[l] = c.positions.data();
                    lanes.increments[l] = c.increments.data();

                    c.alone.advanceRun({ c.frequency.data(), c.withPm ? c.pm.data() : nullptr,
                                         c.withRestart ? c.restart.data() : nullptr,
                                         c.withWraps ? c.aloneWraps.data() : nullptr, nullptr, n },
                                       c.alonePositions.data(), c.aloneIncrements.data());
                }
                kernels->advanceLanes(lanes, n);

                for (int l = 0; l < situation.count; ++l)
                {
                    const LaneCase& c = *cases[(size_t)l];
                    SCOPED_TRACE("run " + std::to_string(run) + ", lane " + std::to_string(l));
                    for (int i = 0; i < n; ++i)
                    {
                        ASSERT_TRUE(sameBits(c.positions[(size_t)i], c.alonePositions[(size_t)i])) << i;
                        ASSERT_TRUE(sameBits(c.increments[(size_t)i], c.aloneIncrements[(size_t)i])) << i;
                        ASSERT_TRUE(sameBits(c.wraps[(size_t)i], c.aloneWraps[(size_t)i])) << i;
                    }
                    // The end state is the next run's start, so it has to match as exactly as the
                    // samples.
                    EXPECT_TRUE(sameBits(c.lanes.phase, c.alone.phase));
                    EXPECT_TRUE(sameBits(c.lanes.frequency, c.alone.frequency));
                    EXPECT_TRUE(sameBits(c.lanes.increment, c.alone.increment));
                    EXPECT_EQ(c.lanes.wrapped, c.alone.wrapped);
                    EXPECT_EQ(c.lanes.wrapFraction, c.alone.wrapFraction);
                    EXPECT_TRUE(sameBits(c.lanes.driftRate, c.alone.driftRate));
                    EXPECT_TRUE(sameBits(c.lanes.driftPhase, c.alone.driftPhase));
                    EXPECT_EQ(c.lanes.driftState, c.alone.driftState);
                }
            }
        }
    }
}
