#pragma once

#include "engine/PublishedTable.h"
#include "engine/RelaxedAtomic.h"

#include <array>
#include <atomic>

namespace tq
{

// The single-cycle table of an operator's Custom wave, summed from 32
// harmonic amplitudes. Amplitudes change from any thread; rebuild renders them
// into a fresh table on the message thread and publishes it, so the voices
// read without locking.
class HarmonicWavetable
{
public:
    static constexpr int numHarmonics = 32;
    static constexpr int tableSize = 4096;       // points of one cycle
    using Table = PublishedTable<tableSize + 1>; // plus a guard point equal to point 0

    // A pure sine: harmonic 1 at 1, the rest silent, already rebuilt.
    HarmonicWavetable();

    // Amplitude of harmonic h + 1 at index h: 0..1 from the parameters and the
    // editor, up to 16 from a stored spectrum.
    std::array<RelaxedAtomic<float>, numHarmonics> amplitudes{};

    // Sums the amplitudes into a new table, normalised to a peak of 1, and
    // publishes it. Clears the dirty flag first, so a change arriving during
    // the rebuild marks it dirty again.
    void rebuild();

    // Amplitudes changed without a rebuild; whoever owns the rebuild consumes
    // the flag with takeDirty and answers with rebuild.
    void markDirty() noexcept { dirty.store(1); }
    bool takeDirty() noexcept { return dirty.exchange(0) != 0; }
    bool isDirty() const noexcept { return dirty.load() != 0; }

    // The published table, pinned while the view lives: 4096 points and the
    // guard point.
    Table::View readTable() const noexcept { return tables.read(); }

private:
    Table tables;
    std::atomic<int> dirty{ 0 };
};

} // namespace tq
