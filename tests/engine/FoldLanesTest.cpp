#include <gtest/gtest.h>

#include "engine/FoldLanes.h"
#include "engine/SimdKernels.h"
#include "engine/XorShift.h"
#include "support/RunnableKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

// The DC blocker and fold of many notes side by side, through every kernel
// set this CPU runs, against the scalar stages one channel at a time.
namespace
{
using tq::test::runnableKernels;

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A note's channel: partials that drive the fold's sines far round their
// cycle, an offset for the blocker to take off, and noise.
std::vector<float> channelSignal(int length, float level, int seed)
{
    std::uint32_t noise = (std::uint32_t)(12345 + 7919 * seed);
    std::vector<float> x((size_t)length);
    const double f = 0.003 + 0.0007 * seed;
    for (int i = 0; i < length; ++i)
    {
        const double partials = std::sin(2.0 * 3.141592653589793 * f * i) +
                                0.6 * std::sin(2.0 * 3.141592653589793 * 3.7 * f * i + seed);
        const double noisy = 0.2 * ((double)tq::advanceXorshift(noise) / 2147483648.0 - 1.0);
        x[(size_t)i] = (float)(level * (0.9 * partials + noisy + 0.3));
    }
    return x;
}

struct Note
{
    std::array<tq::DCBlocker, 2> dc;
    std::array<tq::FoldStage, 2> fold;
    std::vector<float> left, right;
};

// States away from rest, each note its own, so that loading and storing a
// lane's state in the wrong place shows.
Note startingNote(int index, int length, float level)
{
    Note note;
    for (int side = 0; side < 2; ++side)
    {
        const float k = (float)(2 * index + side + 1);
        note.dc[(size_t)side].pole = tq::dcBlockerPole(48000.0 + 1000.0 * k);
        note.dc[(size_t)side].x1 = 0.01 * k;
        note.dc[(size_t)side].y1 = -0.003 * k;
        note.fold[(size_t)side].pole = 0.9993f - 0.0001f * k;
        note.fold[(size_t)side].previous = 0.02f * k;
        note.fold[(size_t)side].u1 = -0.01f * k;
        note.fold[(size_t)side].y1 = 0.005f * k;
    }
    note.left = channelSignal(length, level, 2 * index);
    note.right = channelSignal(length, level, 2 * index + 1);
    return note;
}

// Steps the notes through the kernel in runs whose lengths cross its chunks
// at odd places.
void runThroughKernel(const tq::simd::Kernels& set, std::vector<Note>& notes, const float* amounts,
                      int length)
{
    static const int runLengths[] = { 1, 37, 512, 64, 65, 3, 200 };
    tq::FoldLanes lanes;
    lanes.count = (int)notes.size();
    for (int l = 0; l < lanes.count; ++l)
    {
        lanes.dc[l] = &notes[(size_t)l].dc;
        lanes.fold[l] = &notes[(size_t)l].fold;
        lanes.amount[l] = amounts[l];
    }
    for (int start = 0, r = 0; start < length; ++r)
    {
        const int n = std::min(runLengths[r % 7], length - start);
        for (int l = 0; l < lanes.count; ++l)
        {
            lanes.left[l] = notes[(size_t)l].left.data() + start;
            lanes.right[l] = notes[(size_t)l].right.data() + start;
        }
        set.foldLanes(lanes, n);
        start += n;
    }
}

// One channel of the kernel's note against the scalar stages stepped here
// from the same start.
void expectChannelFollowsTheScalarStages(const Note& ours, Note scalar, int side, float amount)
{
    SCOPED_TRACE(side == 0 ? "left" : "right");
    const auto& in = side == 0 ? scalar.left : scalar.right;
    const auto& out = side == 0 ? ours.left : ours.right;
    auto& dc = scalar.dc[(size_t)side];
    auto& fold = scalar.fold[(size_t)side];
    const tq::FoldStage untouched = fold;
    const bool passedBy = amount < tq::FoldStage::minimumAmount;

    double worst = 0.0, signal = 0.0, error = 0.0;
    int blockedApart = 0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const float blocked = (float)dc.process(in[i]);
        const float want = fold.process(blocked, amount);
        if (passedBy && !sameBits(out[i], blocked))
            ++blockedApart;
        const double apart = (double)out[i] - want;
        worst = std::max(worst, std::abs(apart));
        signal += (double)want * want;
        error += apart * apart;
    }
    EXPECT_EQ(blockedApart, 0);
    // The fold's feedback can carry a sine's last bit on for a while, so
    // single samples stray further than the error's energy does.
    EXPECT_LE(worst, 1e-4);
    EXPECT_LE(10.0 * std::log10(std::max(error, 1e-300) / signal), -115.0);

    const auto& dcOurs = ours.dc[(size_t)side];
    EXPECT_TRUE(sameBits(dcOurs.x1, dc.x1) && sameBits(dcOurs.y1, dc.y1));

    const auto& foldOurs = ours.fold[(size_t)side];
    if (passedBy)
    {
        EXPECT_TRUE(sameBits(foldOurs.previous, untouched.previous) && sameBits(foldOurs.u1, untouched.u1) &&
                    sameBits(foldOurs.y1, untouched.y1));
    }
    else
    {
        EXPECT_NEAR(foldOurs.previous, fold.previous, 1e-5f);
        EXPECT_NEAR(foldOurs.u1, fold.u1, 1e-5f);
        EXPECT_NEAR(foldOurs.y1, fold.y1, 1e-5f);
    }
}
} // namespace

// The blocker to the bit, the fold within float roundings, and a passed-by
// fold's state left alone, whatever the mix of amounts beside a note.
TEST(FoldLanes, EveryNoteFollowsTheScalarStagesWhateverItsNeighbours)
{
    const float amounts[] = { 0.0f, 0.0005f, 0.2f, 0.5f, 0.9f, 1.0f };
    constexpr int amountCount = (int)(sizeof amounts / sizeof amounts[0]);
    const float levels[] = { 2.0f, 1e-3f }; // loud enough to fold many times over; quiet
    const int counts[] = { 1, 3, 16 };
    constexpr int length = 24000;

    for (const auto* set : runnableKernels())
        for (float level : levels)
            for (int count : counts)
                // A single note takes each amount in turn; more notes mix them.
                for (int offset = 0; offset < (count == 1 ? amountCount : 2); ++offset)
                {
                    SCOPED_TRACE(testing::Message() << set->name << ", level " << level << ", " << count
                                                    << " notes, offset " << offset);
                    std::vector<Note> notes;
                    float noteAmounts[tq::FoldLanes::maxLanes];
                    for (int l = 0; l < count; ++l)
                    {
                        notes.push_back(startingNote(l, length, level));
                        noteAmounts[l] = amounts[(l + offset) % amountCount];
                    }
                    const std::vector<Note> before = notes;
                    runThroughKernel(*set, notes, noteAmounts, length);

                    for (int l = 0; l < count; ++l)
                    {
                        SCOPED_TRACE(testing::Message() << "note " << l << ", amount " << noteAmounts[l]);
                        for (int side = 0; side < 2; ++side)
                            expectChannelFollowsTheScalarStages(notes[(size_t)l], before[(size_t)l], side,
                                                                noteAmounts[l]);
                    }
                }
}
