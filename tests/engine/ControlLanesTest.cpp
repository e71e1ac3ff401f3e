/*
 * Runs groups of notes through each control kernel this machine can run, and the same notes one at
 * a time through a plain scalar loop, then requires identical bits. Every note exists twice, with
 * separate states and outputs but shared inputs, so neither path can disturb the other. The states
 * carry over from one run to the next, so a difference left behind in a phase or a cached factor
 * would also spoil later runs. The notes are varied by their number to mix gliding, jumping,
 * steady and moving pitch within one group.
 */
#include <gtest/gtest.h>

#include "engine/ControlLanes.h"
#include "engine/LFO.h"
#include "engine/PhaseWrap.h"
#include "engine/SimdKernels.h"
#include "support/RunnableKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

// The notes' glide, private LFOs and pitch stepped side by side must give
// each note exactly what its own control loop gives it: the pitch feeds every
// oscillator, upstream of the voice's XOR stage, where a changed bit can turn
// into a whole changed sample.
namespace
{
// Comparing memory is stricter than ==, which takes 0.0 and -0.0 as equal, and it accepts a NaN
// that has the same bits on both sides.
template <typename T>
bool sameBits(T a, T b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// One note's control loop, sample by sample, as the voice steps it alone.
void stepAlone(const tq::ControlLanes::Lane& c, int n)
{
    // The states are worked on as local copies and written back after the last sample, so the next
    // run goes on from there.
    double glide = *c.glide, pitchPhase = *c.pitchPhase, filterPhase = *c.filterPhase;
    double semitonesOfFactor = *c.factorSemitones, factor = *c.factor;
    for (int i = 0; i < n; ++i)
    {
        // Each sample covers the fraction 1 - glideCoef of the distance left: from 100 towards 220
        // with 0.999 the first step gives 100.12. A coefficient of 0 jumps straight to the target.
        glide = c.glideCoef > 0.0 ? glide + (c.glideTarget - glide) * (1.0 - c.glideCoef) : c.glideTarget;

        // The table is read at the current phase before the phase advances, and its values from 0
        // to 1 are spread over -1 to 1.
        const float lfo = 2.0f * tq::LFO::interpolate(c.pitchTable, pitchPhase) - 1.0f;
        pitchPhase = tq::wrapPhase(pitchPhase + c.pitchLfoStep);
        c.index[i] = 1.0f + c.flux * lfo;

        c.filterLfoValue[i] = tq::LFO::interpolate(c.filterTable, filterPhase);
        filterPhase = tq::wrapPhase(filterPhase + c.filterLfoStep);

        // The order of the terms and the mix of float and double are part of the expected result,
        // since regrouping the sum can change the last bits.
        double semitones = 2.0 * c.pitchModulation[i] + 2.0 * c.tremor * lfo + c.bendSemitones +
                           (double)c.pitchEnvelope[i] * c.pitchEnvAmount;
        // The limit is four octaves either way: a modulation of 40 alone asks for 80 semitones, is
        // held at 48 and gives the factor 2^(48 / 12) = 16.
        semitones = std::clamp(semitones, -48.0, 48.0);
        // The exponential is worked out only when the semitones change. A NaN differs from
        // everything, so a note starting with one computes its factor on the first sample.
        if (semitones != semitonesOfFactor)
        {
            semitonesOfFactor = semitones;
            factor = std::exp2(semitones / 12.0);
        }
        c.pitch[i] = glide * factor;
    }
    *c.glide = glide;
    *c.pitchPhase = pitchPhase;
    *c.filterPhase = filterPhase;
    *c.factorSemitones = semitonesOfFactor;
    *c.factor = factor;
}

// A note's states, inputs and outputs, twice: for the lanes and alone.
struct NoteCase
{
    double state[2][5] = {};
    std::vector<float> modulation, envelope, index[2], filterValue[2];
    std::vector<double> pitch[2];
    // These hold pointers into the states and vectors above, so they are filled in again for each
    // run, after the vectors have been resized.
    tq::ControlLanes::Lane lane[2];
};
} // namespace

TEST(ControlLanes, EveryLaneStepsExactlyAsItsNoteAlone)
{
    // The fixed seed makes the notes the same on every execution, so a failure can be repeated.
    std::mt19937 random(99);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<float> curveA(tq::LFO::tableSize), curveB(tq::LFO::tableSize);
    for (int i = 0; i < tq::LFO::tableSize; ++i)
    {
        curveA[(size_t)i] = (float)unit(random);
        curveB[(size_t)i] = (float)(0.5 + 0.5 * std::sin(i * 0.3));
    }

    for (const auto* kernels : tq::test::runnableKernels())
    {
        // The counts include ones that leave a vector register partly filled as well as a full
        // group of 16.
        for (int count : { 1, 2, 3, 7, 16 })
        {
            SCOPED_TRACE(std::string(kernels->name) + ", " + std::to_string(count) + " lanes");
            std::vector<NoteCase> notes((size_t)count);
            for (int k = 0; k < count; ++k)
            {
                NoteCase& c = notes[(size_t)k];
                // glide, pitch and filter LFO phases, last semitones, factor;
                // the first note has never worked its factor out.
                const double start[5] = { 100.0 + 400.0 * unit(random), unit(random),
                                          k % 4 == 3 ? 1.5 : unit(random),
                                          k == 0 ? std::numeric_limits<double>::quiet_NaN() : 0.0, 1.0 };
                // Both copies start alike. For all but the first note the cached pair is already
                // consistent: 0 semitones and the factor 2^0 = 1.
                for (auto& copy : c.state)
                    std::copy(start, start + 5, copy);
            }

            for (int run = 0; run < 5; ++run)
            {
                // The first run has 64 samples and the later ones 1 to 63; a draw of 0.5, for
                // example, gives 1 + 31 = 32.
                const int n = run == 0 ? 64 : 1 + (int)(unit(random) * 63.0);
                tq::ControlLanes lanes;
                lanes.count = count;
                for (int k = 0; k < count; ++k)
                {
                    NoteCase& c = notes[(size_t)k];
                    c.modulation.resize((size_t)n);
                    c.envelope.resize((size_t)n);
                    // Held pitch, steady modulation, and pitch moving every sample.
                    const bool moving = k % 3 == 0;
                    for (int i = 0; i < n; ++i)
                    {
                        c.modulation[(size_t)i] = moving ? (float)(unit(random) - 0.5) : 0.25f;
                        c.envelope[(size_t)i] = moving ? (float)unit(random) : 0.0f;
                    }
                    if (k == 5)
                        c.modulation[0] = 40.0f; // past the pitch limit
                    // The last lanes neither hear nor show the pitch LFO.
                    const bool quiet = k >= 12;
                    const float flux = quiet ? 0.0f : (float)unit(random);
                    // Every fourth lane has no tremor but may keep its flux, so there the LFO
                    // moves the index and not the pitch.
                    const float tremor = quiet || k % 4 == 3 ? 0.0f : (float)unit(random);
                    for (int copy = 0; copy < 2; ++copy)
                    {
                        c.index[copy].assign((size_t)n, 0.0f);
                        c.filterValue[copy].assign((size_t)n, 0.0f);
                        c.pitch[copy].assign((size_t)n, 0.0);
                        tq::ControlLanes::Lane& l = c.lane[copy];
                        l.glide = &c.state[copy][0];
                        l.pitchPhase = &c.state[copy][1];
                        l.filterPhase = &c.state[copy][2];
                        l.factorSemitones = &c.state[copy][3];
                        l.factor = &c.state[copy][4];
                        l.glideTarget = 220.0 * (1 + k % 3);
                        l.glideCoef = k % 2 == 0 ? 0.999 : 0.0;
                        l.bendSemitones = 0.3 + 0.17 * k;
                        l.pitchLfoStep = 3.5 / 48000.0;
                        // With a step of 0.75 the filter phase passes 1 in about three samples out
                        // of four, where the slow step needs 24000 samples for one cycle.
                        l.filterLfoStep = k % 4 == 3 ? 0.75 : 2.0 / 48000.0;
                        l.flux = flux;
                        l.tremor = tremor;
                        l.pitchEnvAmount = moving ? 24.0f : 0.0f;
                        l.pitchTable = k % 2 == 0 ? curveA.data() : curveB.data();
                        l.filterTable = k % 2 == 0 ? curveB.data() : curveA.data();
                        l.pitchModulation = c.modulation.data();
                        l.pitchEnvelope = c.envelope.data();
                        l.index = c.index[copy].data();
                        l.filterLfoValue = c.filterValue[copy].data();
                        l.pitch = c.pitch[copy].data();
                    }
                    lanes.lanes[k] = c.lane[0];
                    stepAlone(c.lane[1], n);
                }
                // Called once all lanes are filled in, since it steps the whole group together.
                kernels->controlLanes(lanes, n);

                for (int k = 0; k < count; ++k)
                {
                    const NoteCase& c = notes[(size_t)k];
                    SCOPED_TRACE("run " + std::to_string(run) + ", lane " + std::to_string(k));
                    for (int i = 0; i < n; ++i)
                    {
                        // Stops at the first differing sample, as the ones after it would mostly
                        // repeat the same failure.
                        ASSERT_TRUE(sameBits(c.pitch[0][(size_t)i], c.pitch[1][(size_t)i])) << i;
                        ASSERT_TRUE(sameBits(c.index[0][(size_t)i], c.index[1][(size_t)i])) << i;
                        ASSERT_TRUE(sameBits(c.filterValue[0][(size_t)i], c.filterValue[1][(size_t)i])) << i;
                    }
                    for (int s = 0; s < 5; ++s)
                        EXPECT_TRUE(sameBits(c.state[0][s], c.state[1][s])) << s;
                }
            }
        }
    }
}
