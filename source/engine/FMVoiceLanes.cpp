#include "engine/FMVoice.h"
#include "engine/FMVoiceRun.h"

#include "engine/ControlLanes.h"
#include "engine/FilterLanes.h"
#include "engine/FoldLanes.h"

#include "engine/HarmonicWavetable.h"
#include "engine/OscillatorLanes.h"
#include "engine/SimdKernels.h"

#include <algorithm>
#include <new>
#include <optional>

// The render call of a group of voices: their notes (a voice's own and the
// one it was stolen from, while that fades) go through the runs together,
// stage by stage, and the oscillators' phases step side by side in the lanes
// of the pack layer. Each note's states advance in the order of its own
// samples, so a note renders what it would render alone.

namespace tq
{
namespace
{
// A published table's view that may be absent (a wavetable pointer is null
// until the processor sets it). Views pin their table and cannot move, so
// this holds one in place.
template <typename View>
class OptionalView
{
public:
    OptionalView() = default;
    OptionalView(const OptionalView&) = delete;
    OptionalView& operator=(const OptionalView&) = delete;
    ~OptionalView()
    {
        if (engaged)
            view()->~View();
    }

    template <typename Source>
    void pin(const Source* source) noexcept
    {
        if (source == nullptr)
            return;
        new (storage) View(source->readTable());
        engaged = true;
    }

    const float* data() const noexcept { return engaged ? view()->data() : nullptr; }

private:
    const View* view() const noexcept { return std::launder(reinterpret_cast<const View*>(storage)); }

    alignas(View) unsigned char storage[sizeof(View)];
    bool engaged = false;
};
} // namespace

struct FMVoice::PinnedTables
{
    // Only the Custom wave reads a harmonic table. Each pin is a few atomic
    // read-modify-writes, which add up over small blocks, so the tables of
    // the other waves stay unpinned.
    PinnedTables(const EngineParams& engine, const LFO& lfoPitch, const LFO& lfoFilter,
                 const std::array<Oscillator, 4>& osc) noexcept
        : pitch(lfoPitch.readTable())
        , filter(lfoFilter.readTable())
    {
        if (osc[0].waveType == Oscillator::Custom)
            mod1.pin(engine.mod1Wavetable);
        if (osc[1].waveType == Oscillator::Custom)
            mod2.pin(engine.mod2Wavetable);
        if (osc[2].waveType == Oscillator::Custom)
            carrier.pin(engine.carWavetable);
    }

    LFO::Table::View pitch, filter;
    OptionalView<HarmonicWavetable::Table::View> mod1, mod2, carrier;
};

void FMVoice::bindTables(Lane& note, const PinnedTables& tables) noexcept
{
    lfoPitchTable = tables.pitch.data();
    lfoFilterTable = tables.filter.data();
    note.osc[0].customTable = tables.mod1.data();
    note.osc[1].customTable = tables.mod2.data();
    note.osc[2].customTable = note.osc[3].customTable = tables.carrier.data();
}

namespace
{
constexpr int maxNotes = 2 * FMVoice::maxVoicesTogether;

// Collects the lanes of one oscillator stage and steps them in one call.
struct PhaseStep
{
    OscillatorLanes lanes;

    void add(Oscillator& osc, const double* frequency, const float* pm, const double* restart, double* wraps,
             double* positions, double* increments) noexcept
    {
        const int l = lanes.count++;
        lanes.inverseRate = 1.0 / osc.sampleRate;
        lanes.osc[l] = &osc;
        lanes.frequency[l] = frequency;
        lanes.pm[l] = pm;
        lanes.restart[l] = restart;
        lanes.wraps[l] = wraps;
        lanes.positions[l] = positions;
        lanes.increments[l] = osc.readsIncrements() ? increments : nullptr;
    }

    void run(int n) noexcept
    {
        if (lanes.count > 0)
            simd::kernels().advanceLanes(lanes, n);
    }
};
} // namespace

void FMVoice::beginNote(Note& note, Lane& voiceLane, Run& run, std::optional<PinnedTables>& tables,
                        int numSamples) noexcept
{
    note.voice = this;
    note.lane = &voiceLane;
    note.run = &run;
    // The set-up picks the waves, and with them the tables to pin.
    note.setup = setUpBlock(voiceLane, numSamples);
    tables.emplace(engine, lfoPitch, lfoFilter, voiceLane.osc);
    bindTables(voiceLane, *tables);
    // A running fade-out ends the note on its last sample: nothing after that
    // sample is rendered.
    note.count = voiceLane.fadeOutCount > 0 ? std::min(numSamples, voiceLane.fadeOutCount) : numSamples;
}

void FMVoice::renderRunTogether(Note* const* notes, int count) noexcept
{
    const int n = notes[0]->run->length;
    {
        ControlLanes controls;
        for (int k = 0; k < count; ++k)
        {
            notes[k]->voice->controlInputs(*notes[k]->lane, notes[k]->setup, *notes[k]->run);
            controls.lanes[controls.count++] = notes[k]->run->controls;
        }
        simd::kernels().controlLanes(controls, n);
        for (int k = 0; k < count; ++k)
            renderSmoothedValues(*notes[k]->lane, *notes[k]->run);
    }

    {
        PhaseStep step;
        for (int k = 0; k < count; ++k)
        {
            Note& note = *notes[k];
            Run& run = *note.run;
            modulator1Frequencies(note.setup, run);
            step.add(note.lane->osc[0], run.frequency, nullptr, nullptr,
                     note.setup.sync ? run.syncRestart : nullptr, run.positions[0], run.increments[0]);
        }
        step.run(n);
        for (int k = 0; k < count; ++k)
            notes[k]->voice->finishModulator1(*notes[k]->lane, notes[k]->setup, *notes[k]->run);
    }

    {
        PhaseStep step;
        for (int k = 0; k < count; ++k)
        {
            Note& note = *notes[k];
            Run& run = *note.run;
            if (modulator2Frequencies(note.setup, run))
                step.add(note.lane->osc[1], run.frequency,
                         modulatedByModulator1(note.setup) ? run.pm1 : nullptr, nullptr, nullptr,
                         run.positions[0], run.increments[0]);
        }
        step.run(n);
        for (int k = 0; k < count; ++k)
            notes[k]->voice->finishModulator2(*notes[k]->lane, notes[k]->setup, *notes[k]->run);
    }

    {
        PhaseStep step;
        for (int k = 0; k < count; ++k)
        {
            Note& note = *notes[k];
            Run& run = *note.run;
            carrierFrequencies(note.setup, run);
            const double* restart = note.setup.sync ? run.syncRestart : nullptr;
            step.add(note.lane->osc[2], run.frequency, run.carrierPm, restart, nullptr, run.positions[0],
                     run.increments[0]);
            step.add(note.lane->osc[3], run.rightFrequency, run.carrierPm, restart, nullptr, run.positions[1],
                     run.increments[1]);
        }
        step.run(n);
        for (int k = 0; k < count; ++k)
            notes[k]->voice->finishCarriers(*notes[k]->lane, *notes[k]->run);
    }

    for (int k = 0; k < count; ++k)
        notes[k]->voice->renderShaping(*notes[k]->lane, notes[k]->setup, *notes[k]->run);

    // The filter's recursion, for the notes whose filter is on, a call for
    // each type among them (all of them share one but for a change of type
    // read between two notes' set-ups).
    for (int type = 0; type < 4; ++type)
    {
        FilterLanes filters;
        filters.type = type;
        for (int k = 0; k < count; ++k)
        {
            const Note& note = *notes[k];
            if (!note.setup.filterOn || note.setup.filterType != type)
                continue;
            const int l = filters.count++;
            filters.states[l] = &note.lane->filterState;
            filters.a1[l] = note.run->filterA1;
            filters.a2[l] = note.run->filterA2;
            filters.a3[l] = note.run->filterA3;
            filters.k[l] = note.run->filterK;
            filters.left[l] = note.run->left;
            filters.right[l] = note.run->right;
        }
        if (filters.count > 0)
            simd::kernels().filterLanes(filters, n);
    }

    // The fold's feedback makes each channel wait on its sines from sample
    // to sample; the notes' channels side by side fill that wait.
    FoldLanes folds;
    for (int k = 0; k < count; ++k)
    {
        Note& note = *notes[k];
        const int l = folds.count++;
        folds.dc[l] = &note.lane->dc;
        folds.fold[l] = &note.lane->fold;
        folds.amount[l] = note.setup.foldAmount;
        folds.left[l] = note.run->left;
        folds.right[l] = note.run->right;
    }
    simd::kernels().foldLanes(folds, n);
    for (int k = 0; k < count; ++k)
        renderDrive(*notes[k]->run);
}

void FMVoice::renderTogether(FMVoice* const* voices, int count, juce::AudioBuffer<float>& buffer,
                             int startSample, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    for (int first = 0; first < count; first += maxVoicesTogether)
    {
        const int groupSize = std::min(maxVoicesTogether, count - first);
        FMVoice* const* group = voices + first;

        // The notes that sound, a voice's stolen note before its own. The
        // pinned tables stay in place for the whole call.
        Note notes[maxNotes];
        std::optional<PinnedTables> pins[maxNotes];
        int noteCount = 0;
        Note* stolenNote[maxVoicesTogether] = {};
        Note* ownNote[maxVoicesTogether] = {};
        const auto addNote = [&](FMVoice& voice, Lane& lane, Run& run) -> Note*
        {
            Note& note = notes[noteCount];
            voice.beginNote(note, lane, run, pins[noteCount], numSamples);
            ++noteCount;
            return &note;
        };

        for (int v = 0; v < groupSize; ++v)
        {
            FMVoice& voice = *group[v];
            if (voice.stolenLane.isFadingOut())
                stolenNote[v] = addNote(voice, voice.stolenLane, *voice.runs[1]);
            if (voice.lane.env[Env3].isActive())
                ownNote[v] = addNote(voice, voice.lane, *voice.runs[0]);
            else
            {
                voice.lane.fadeOutCount = 0;
                voice.clearCurrentNote();
            }
        }

        for (int start = 0; start < numSamples; start += maxRun)
        {
            const int length = std::min(maxRun, numSamples - start);

            // Notes whose fade-out ends inside the run render it alone.
            Note* together[maxNotes];
            int togetherCount = 0;
            for (int k = 0; k < noteCount; ++k)
            {
                Note& note = notes[k];
                if (note.ended || start >= note.count)
                    continue;
                note.run->length = std::min(length, note.count - start);
                if (note.run->length == length)
                    together[togetherCount++] = &note;
                else
                {
                    Note* alone = &note;
                    renderRunTogether(&alone, 1);
                }
            }
            if (togetherCount > 0)
                renderRunTogether(together, togetherCount);

            // Added voice by voice, as each voice's own render call adds.
            float* left = buffer.getWritePointer(0, startSample + start);
            float* right =
                buffer.getNumChannels() > 1 ? buffer.getWritePointer(1, startSample + start) : nullptr;
            for (int v = 0; v < groupSize; ++v)
            {
                FMVoice& voice = *group[v];
                voice.mixTail(buffer, startSample + start, length);
                for (Note* note : { stolenNote[v], ownNote[v] })
                {
                    if (note == nullptr || note->ended || start >= note->count)
                        continue;
                    if (voice.writeRun(*note->lane, *note->run, left, right) < note->run->length)
                        note->ended = true;
                }
            }
        }

        for (int v = 0; v < groupSize; ++v)
        {
            FMVoice& voice = *group[v];
            if (stolenNote[v] != nullptr && stolenNote[v]->ended)
                endFadeOut(voice.stolenLane);
            if (ownNote[v] == nullptr)
                continue;
            if (ownNote[v]->ended)
            {
                endFadeOut(voice.lane);
                voice.clearCurrentNote();
            }
            else if (!voice.lane.env[Env3].isActive())
                voice.clearCurrentNote();
        }
    }
}

int FMVoice::renderVoice(Lane& voiceLane, Run& run, float* left, float* right, int numSamples) noexcept
{
    Note note;
    std::optional<PinnedTables> tables;
    beginNote(note, voiceLane, run, tables, numSamples);

    int written = 0;
    while (written < note.count)
    {
        run.length = std::min(maxRun, note.count - written);
        Note* alone = &note;
        renderRunTogether(&alone, 1);
        const int done =
            writeRun(voiceLane, run, left + written, right != nullptr ? right + written : nullptr);
        written += done;
        if (done < run.length)
            break;
    }
    return written;
}

} // namespace tq
