#include <gtest/gtest.h>

#include "engine/HarmonicWavetable.h"
#include "engine/LFO.h"
#include "engine/TableSnapshot.h"

#include <atomic>
#include <thread>

// Writers on one thread, readers on others, as between the message thread and
// the audio thread. Each reader checks that every table it sees is one whole
// published table, never a mix of two. Also meant to be run under
// ThreadSanitizer (filter LFOConcurrency.*:HarmonicWavetableConcurrency.*).

namespace
{
using tq::LFO;

// Runs `reader` repeatedly on its own thread while `writer` runs on this one;
// returns how many reads overlapped the writes.
template <typename Writer, typename Reader>
int runAgainst(Writer&& writer, Reader&& reader)
{
    std::atomic<bool> started{ false }, done{ false };
    std::atomic<int> reads{ 0 };
    std::thread readerThread(
        [&]
        {
            while (!done.load())
            {
                reader();
                reads.fetch_add(1);
                started.store(true);
            }
        });

    while (!started.load())
        std::this_thread::yield();
    writer();
    done.store(true);
    readerThread.join();
    return reads.load();
}

std::vector<tq::CurvePoint> flatAt(float y)
{
    return { { 0, y, 0, 0 }, { 1, y, 0, 0 } };
}

TEST(LFOConcurrency, AudioReaderSeesOnlyCompleteTablesWhileCurvesChange)
{
    LFO lfo;
    lfo.setCurvePoints(flatAt(0.2f));
    std::atomic<int> tornTables{ 0 };

    const int reads = runAgainst(
        [&]
        {
            // Two writers of the table: curve changes and a legacy table import.
            std::thread importer(
                [&]
                {
                    for (int i = 0; i < 300; ++i)
                        lfo.setTableFromString("0.5,0.5,0.5");
                });
            for (int i = 0; i < 1500; ++i)
                lfo.setCurvePoints(flatAt(i % 2 == 0 ? 0.8f : 0.2f));
            importer.join();
        },
        [&]
        {
            const auto view = lfo.readTable();
            const float first = view[0];
            bool whole = first == 0.2f || first == 0.5f || first == 0.8f;
            for (int i = 1; i <= LFO::peakIndex; ++i)
                whole = whole && view[i] == first;
            if (!whole)
                tornTables.fetch_add(1);
        });

    EXPECT_GT(reads, 0);
    EXPECT_EQ(tornTables.load(), 0);
}

TEST(LFOConcurrency, EditorReadsPointsAndPhaseWhileTheAudioThreadPlays)
{
    LFO lfo;
    lfo.sampleRate = 48000.0;
    lfo.rate = 3.0;
    std::atomic<int> badReads{ 0 };

    const int reads = runAgainst(
        [&]
        {
            // The editor: curve edits, copies of the points, the play position.
            for (int i = 0; i < 500; ++i)
            {
                lfo.setCurveFromString(i % 2 == 0 ? "0,0.1;0.5,0.9;1,0.1"
                                                  : "0,0.3,0.2,0;0.4,0.6,0,1;1,0.3,0,0");
                const auto points = lfo.getCurvePoints();
                const double phase = lfo.phase.load();
                if (points.size() < 2 || !(phase >= 0.0 && phase < 1.0))
                    badReads.fetch_add(1);
            }
        },
        [&]
        {
            // The audio thread: one block of a global LFO.
            const auto view = lfo.readTable();
            const float value = LFO::interpolate(view.data(), lfo.phase.load());
            if (!(value >= 0.0f && value <= view[LFO::peakIndex] + 1e-6f))
                badReads.fetch_add(1);
            lfo.advance(256);
        });

    EXPECT_GT(reads, 0);
    EXPECT_EQ(badReads.load(), 0);
}

TEST(HarmonicWavetableConcurrency, VoiceSeesOnlyCompleteTablesWhileTheSpectrumChanges)
{
    // The two tables the writer alternates between, made beforehand.
    tq::HarmonicWavetable wavetable;
    const auto first = tq::test::snapshotTable(wavetable);
    wavetable.amplitudes[0].store(0.0f);
    wavetable.amplitudes[2].store(1.0f);
    wavetable.rebuild();
    const auto second = tq::test::snapshotTable(wavetable);

    std::atomic<int> tornTables{ 0 };
    const int reads = runAgainst(
        [&]
        {
            for (int i = 0; i < 60; ++i)
            {
                const bool sine = i % 2 == 0;
                wavetable.amplitudes[0].store(sine ? 1.0f : 0.0f);
                wavetable.amplitudes[2].store(sine ? 0.0f : 1.0f);
                wavetable.markDirty();
                if (wavetable.takeDirty())
                    wavetable.rebuild();
            }
        },
        [&]
        {
            const auto view = wavetable.readTable();
            const auto& reference = view[1] == first[1] ? first : second;
            for (int i = 0; i <= tq::HarmonicWavetable::tableSize; ++i)
            {
                if (view[i] != reference[(size_t)i])
                {
                    tornTables.fetch_add(1);
                    break;
                }
            }
            // Amplitudes are read whole while another thread writes them.
            if (!std::isfinite(wavetable.amplitudes[0].load()))
                tornTables.fetch_add(1);
        });

    EXPECT_GT(reads, 0);
    EXPECT_EQ(tornTables.load(), 0);
}

} // namespace
