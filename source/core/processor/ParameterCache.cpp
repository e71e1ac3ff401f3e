/*
 * Connects the parameter tree to the state the audio engine reads, in both directions. Cached
 * pointers let the audio callback read values without looking up IDs, while listeners carry
 * changes of curve entries into the tables and note changed LFO waves in flags. Tables can also be
 * pushed back out to their parameters. A generation counter and a delayed call keep the modified
 * flag down for a period after a load, unless a real modification ends it sooner.
 */
#include "core/processor/ParameterIds.h"
#include "core/processor/ParameterListeners.h"

#include <cmath>

namespace
{
namespace ids = tq::paramIds;

// Shares its order with the wavetables arrays in pushTablesToParameters() and
// curveParameterChanged(), which pair the two by index; reordering one alone would send harmonics
// to the wrong oscillator.
constexpr const char* harmonicPrefixes[] = { ids::mod1HarmonicPrefix, ids::mod2HarmonicPrefix,
                                             ids::carHarmonicPrefix };
constexpr const char* shaperPrefix = ids::shaperStepPrefix;
} // namespace

void TarquellProcessor::cacheParameterPointers()
{
    // The tree owns the atomics, so these pointers stay valid as long as it does. An ID it doesn't
    // know yields null.
    auto raw = [this](const juce::String& id) { return apvts.getRawParameterValue(id); };
    auto& e = engineParams;

    e.mod1On = raw(ids::mod1On);
    e.mod1Wave = raw(ids::mod1Wave);
    e.mod1Kb = raw(ids::mod1Kb);
    e.mod1Level = raw(ids::mod1Level);
    e.mod1Coarse = raw(ids::mod1Coarse);
    e.mod1Fine = raw(ids::mod1Fine);
    e.mod1FixedFreq = raw(ids::mod1FixedFreq);
    e.mod1Multi = raw(ids::mod1Multi);
    e.env1A = raw(ids::env1A);
    e.env1D = raw(ids::env1D);
    e.env1S = raw(ids::env1S);
    e.env1R = raw(ids::env1R);

    e.mod2On = raw(ids::mod2On);
    e.mod2Wave = raw(ids::mod2Wave);
    e.mod2Kb = raw(ids::mod2Kb);
    e.mod2Level = raw(ids::mod2Level);
    e.mod2Coarse = raw(ids::mod2Coarse);
    e.mod2Fine = raw(ids::mod2Fine);
    e.mod2FixedFreq = raw(ids::mod2FixedFreq);
    e.mod2Multi = raw(ids::mod2Multi);
    e.env2A = raw(ids::env2A);
    e.env2D = raw(ids::env2D);
    e.env2S = raw(ids::env2S);
    e.env2R = raw(ids::env2R);

    e.carWave = raw(ids::carWave);
    e.carCoarse = raw(ids::carCoarse);
    e.carFine = raw(ids::carFine);
    e.carFixedFreq = raw(ids::carFixedFreq);
    e.carMulti = raw(ids::carMulti);
    e.carKb = raw(ids::carKb);
    e.carNoise = raw(ids::carNoise);
    e.carSpread = raw(ids::carSpread);
    e.env3A = raw(ids::env3A);
    e.env3D = raw(ids::env3D);
    e.env3S = raw(ids::env3S);
    e.env3R = raw(ids::env3R);

    e.tremor = raw(ids::tremor);
    e.vein = raw(ids::vein);
    e.flux = raw(ids::flux);
    e.xorOn = raw(ids::xorOn);
    e.sync = raw(ids::sync);
    e.fmAlgo = raw(ids::fmAlgo);

    e.penvOn = raw(ids::penvOn);
    e.penvAmt = raw(ids::penvAmt);
    e.penvA = raw(ids::penvA);
    e.penvD = raw(ids::penvD);
    e.penvS = raw(ids::penvS);
    e.penvR = raw(ids::penvR);

    e.filtOn = raw(ids::filtOn);
    e.filtCutoff = raw(ids::filtCutoff);
    e.filtRes = raw(ids::filtRes);
    e.filtType = raw(ids::filtType);

    e.volume = raw(ids::volume);
    e.drive = raw(ids::drive);
    e.mono = raw(ids::mono);
    e.retrig = raw(ids::retrig);
    e.porta = raw(ids::porta);
    e.dispAmt = raw(ids::dispAmt);
    e.carDrift = raw(ids::carDrift);
    e.vortex = raw(ids::vortex);
    e.helix = raw(ids::helix);
    e.plasma = raw(ids::plasma);
    e.macroTime = raw(ids::macroTime);
    e.octave = raw(ids::octave);

    // These groups are filled by position, so each list must follow the member order declared in
    // its struct.
    delayParams = { raw(ids::dlyOn),   raw(ids::dlyTime), raw(ids::dlySync), raw(ids::dlyFeed),
                    raw(ids::dlyDamp), raw(ids::dlyMix),  raw(ids::dlyPing), raw(ids::dlySpread) };
    reverbParams = { raw(ids::revOn),  raw(ids::revSize),  raw(ids::revDamp),
                     raw(ids::revMix), raw(ids::revWidth), raw(ids::revPdly) };
    liquidParams = { raw(ids::liqOn),   raw(ids::liqRate), raw(ids::liqDepth),
                     raw(ids::liqTone), raw(ids::liqFeed), raw(ids::liqMix) };
    rubberParams = { raw(ids::rubOn),   raw(ids::rubTone), raw(ids::rubStretch),
                     raw(ids::rubWarp), raw(ids::rubMix),  raw(ids::rubFeed) };
    shaperParams = { raw(ids::shaperOn), raw(ids::shaperSync), raw(ids::shaperRate), raw(ids::shaperDepth),
                     raw(ids::shaperRetrig) };

    for (int n = 1; n <= 3; ++n)
    {
        // IDs count LFOs and slots from 1, the arrays from 0: LFO 3, slot 1 lands in
        // lfoRouting[2].dest[0].
        auto& r = lfoRouting[(size_t)n - 1];
        r.rate = raw(ids::lfoRate(n));
        r.wave = raw(ids::lfoWave(n));
        r.sync = raw(ids::lfoSync(n));
        r.retrig = raw(ids::lfoRetrig(n));
        for (int slot = 1; slot <= tq::LFORouting::numSlots; ++slot)
        {
            r.dest[(size_t)slot - 1] = raw(ids::lfoDest(n, slot));
            r.amt[(size_t)slot - 1] = raw(ids::lfoAmt(n, slot));
        }
    }
}

void TarquellProcessor::addParameterListeners()
{
    // The tree keeps raw listener pointers. On a repeated call, the assignments below destroy the
    // old listeners, so they must be unregistered first or the tree would call freed objects.
    removeParameterListeners();

    curveListener = std::make_unique<CurveListener>(*this);
    for (const auto& id : curveParameterIDs())
        apvts.addParameterListener(id, curveListener.get());

    // Covers the curve and wave parameters too, so those notify two listeners for one change.
    dirtyListener = std::make_unique<DirtyListener>(*this);
    for (const auto& id : allParameterIDs())
        apvts.addParameterListener(id, dirtyListener.get());

    // Added here for the processor's whole life: JUCE's listener lists take
    // no lock, so adding or removing one while a host automates would race.
    for (int n = 1; n <= (int)waveListeners.size(); ++n)
    {
        // The listener gets the zero-based index, which later picks the entry of waveChanged.
        waveListeners[(size_t)n - 1] = std::make_unique<WaveListener>(*this, n - 1);
        apvts.addParameterListener(ids::lfoWave(n), waveListeners[(size_t)n - 1].get());
    }
}

// Can run before any listener exists, hence the null checks. The listener objects are kept, only
// unregistered, and the ID lists must match those used when adding.
void TarquellProcessor::removeParameterListeners()
{
    if (curveListener != nullptr)
        for (const auto& id : curveParameterIDs())
            apvts.removeParameterListener(id, curveListener.get());

    if (dirtyListener != nullptr)
        for (const auto& id : allParameterIDs())
            apvts.removeParameterListener(id, dirtyListener.get());

    for (int n = 1; n <= (int)waveListeners.size(); ++n)
        if (waveListeners[(size_t)n - 1] != nullptr)
            apvts.removeParameterListener(ids::lfoWave(n), waveListeners[(size_t)n - 1].get());
}

void TarquellProcessor::waveParameterChanged(int lfo) noexcept
{
    // Changes that come from applying a state or fall in the quiet period after a load don't count
    // as a new wave choice.
    if (applyingState.load() || suppressDirty.load())
        return;
    // The undo manager is the message thread's: only there may it be asked.
    // (JUCE's own message-thread check takes a lock, which the audio thread
    // must not.)
    if (juce::Thread::getCurrentThreadId() == messageThread.load() && undoManager.isPerformingUndoRedo())
        return;
    // Automation may call this on the audio thread, so it only raises a flag for takeWaveChange()
    // to collect.
    waveChanged[(size_t)lfo].store(true);
}

// Reading and clearing are one atomic step, so a change arriving at that moment is either returned
// now or kept for the next call. Several changes between two calls count as one. The range check
// comes first, so a bad index gives false without touching the array.
bool TarquellProcessor::takeWaveChange(int lfo) noexcept
{
    return lfo >= 0 && lfo < (int)waveChanged.size() && waveChanged[(size_t)lfo].exchange(false);
}

void TarquellProcessor::discardWaveChanges() noexcept
{
    for (auto& changed : waveChanged)
        changed.store(false);
}

// Lists 128 IDs: three harmonic tables and the shaper table, 32 entries each.
juce::StringArray TarquellProcessor::curveParameterIDs()
{
    juce::StringArray ids;
    for (const char* prefix : harmonicPrefixes)
        for (int i = 0; i < 32; ++i)
            ids.add(ids::tableEntry(prefix, i));
    for (int i = 0; i < 32; ++i)
        ids.add(ids::tableEntry(shaperPrefix, i));
    return ids;
}

juce::StringArray TarquellProcessor::allParameterIDs() const
{
    juce::StringArray ids;
    // Parameters without an ID are skipped, as listeners are registered by ID.
    for (auto* parameter : getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
            ids.add(withID->getParameterID());
    return ids;
}

void TarquellProcessor::pushTablesToParameters()
{
    // Parameter listeners run inside the pushes below, so the flag must be up before the first
    // one. It is cleared at the end rather than restored, so a caller that needs it up afterwards
    // has to set it again.
    applyingState.store(true);

    auto push = [this](const juce::String& id, float value)
    {
        // The host call takes a normalised value, so an entry of 1.2 goes out as 1. An ID with no
        // parameter is passed over.
        if (auto* parameter = apvts.getParameter(id))
            parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, value));
    };

    tq::HarmonicWavetable* wavetables[] = { &mod1Harmonics, &mod2Harmonics, &carHarmonics };
    for (size_t w = 0; w < 3; ++w)
        for (int i = 0; i < 32; ++i)
            push(ids::tableEntry(harmonicPrefixes[w], i), wavetables[w]->amplitudes[(size_t)i].load());

    for (int i = 0; i < 32; ++i)
        push(ids::tableEntry(shaperPrefix, i), shaperTable[(size_t)i].load());

    applyingState.store(false);
}

void TarquellProcessor::curveParameterChanged(const juce::String& parameterID, float newValue)
{
    // Reads the entry number from what follows the prefix: a tail of "31" gives the last entry,
    // while "32" fails inTable and is ignored. Text without digits reads as 0, so only table IDs
    // should be passed in.
    auto indexAfter = [&parameterID](const char* prefix)
    { return parameterID.substring((int)std::strlen(prefix)).getIntValue(); };
    auto inTable = [](int index) { return index >= 0 && index < 32; };

    tq::HarmonicWavetable* wavetables[] = { &mod1Harmonics, &mod2Harmonics, &carHarmonics };
    for (size_t w = 0; w < 3; ++w)
    {
        if (parameterID.startsWith(harmonicPrefixes[w]))
        {
            const int index = indexAfter(harmonicPrefixes[w]);
            if (inTable(index))
            {
                // The value goes in before the mark, so work prompted by the mark finds the new
                // amplitude.
                wavetables[w]->amplitudes[(size_t)index].store(newValue);
                wavetables[w]->markDirty();
            }
            return;
        }
    }

    if (parameterID.startsWith(shaperPrefix))
    {
        // The shaper reads this table directly in the audio callback, so storing the entry is
        // enough.
        const int index = indexAfter(shaperPrefix);
        if (inTable(index))
            shaperTable[(size_t)index].store(newValue);
    }
}

void TarquellProcessor::markCleanAfterLoad()
{
    isDirty.store(false);
    suppressDirty.store(true);
    // The new generation makes the delayed call of any earlier load give up, so two loads in quick
    // succession get one full quiet period, counted from the second.
    endQuietPeriodWhenDue(++cleanGeneration, juce::Time::getMillisecondCounterHiRes());
}

void TarquellProcessor::endQuietPeriodWhenDue(int64_t generation, double startedMs)
{
    // JUCE's timer thread counts the time it spent waiting for a busy message
    // thread against timers started meanwhile, so a delayed call can come
    // early (after a slow load, say); the period re-arms for what is left
    // until it has really lasted its length.
    const auto remainingMs = quietPeriodMs - (juce::Time::getMillisecondCounterHiRes() - startedMs);
    // The delayed call can outlive the processor, so it holds a weak reference and does nothing
    // once that is null.
    juce::WeakReference<TarquellProcessor> weakThis(this);
    // Rounding up avoids waking just short of the end: 12.3 ms left becomes 13, not 12. The
    // minimum of 1 covers a period that has already run out.
    juce::Timer::callAfterDelay(juce::jmax(1, (int)std::ceil(remainingMs)),
                                [weakThis, generation, startedMs]
                                {
                                    auto* processor = weakThis.get();
                                    if (processor == nullptr ||
                                        processor->cleanGeneration.load() != generation)
                                        return;
                                    if (juce::Time::getMillisecondCounterHiRes() - startedMs < quietPeriodMs)
                                    {
                                        // Passes on the original start time, so re-arming waits
                                        // out the remainder instead of beginning a new period.
                                        processor->endQuietPeriodWhenDue(generation, startedMs);
                                        return;
                                    }
                                    processor->suppressDirty.store(false);
                                    // Cleared again to drop any mark set while the load was
                                    // settling.
                                    processor->isDirty.store(false);
                                });
}

void TarquellProcessor::markModified()
{
    // Must change so that a pending quiet-period call finds a different generation and returns;
    // otherwise it would clear the mark set here. Lifting the suppression also ends the quiet
    // period at once.
    ++cleanGeneration;
    suppressDirty.store(false);
    isDirty.store(true);
}
