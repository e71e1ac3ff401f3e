#pragma once

#include "core/presets/PresetCloud.h"
#include "core/presets/PresetEntry.h"
#include "core/processor/EffectParams.h"
#include "core/processor/ScopeRing.h"
#include "engine/DelayEffect.h"
#include "engine/EngineParams.h"
#include "engine/FMSynthesiser.h"
#include "engine/HarmonicWavetable.h"
#include "engine/LFO.h"
#include "engine/LFORouting.h"
#include "engine/LiquidEffect.h"
#include "engine/RelaxedAtomic.h"
#include "engine/ReverbEffect.h"
#include "engine/RubberEffect.h"
#include "engine/VolumeShaper.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The object a host creates for each plug-in instance. It owns the parameter
// tree with its undo history and everything else that lives as long as the
// instance. Member order matters: members are destroyed in reverse, so the
// public and private members below stay interleaved in that order.
//
// Public is what the editor, the patch generator and the online services use;
// the audio plumbing, the pointer cache and the state and preset internals are
// private. Tests reach those through TarquellProcessorTestAccess.
class TarquellProcessor : public juce::AudioProcessor
{
public:
    TarquellProcessor();
    ~TarquellProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 12.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsMPE() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    // Defined beside the preset service, which builds on the core.
    static std::unique_ptr<tq::PresetCloud> makePresetCloud(TarquellProcessor& processor);
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    void setDisplayName(const juce::String& name);
    void setStatusMessage(const juce::String& message);

    // The preset library: factory presets from the embedded resources, user
    // presets from the Presets folder. Message thread only.
    void scanPresets();
    // The list scanPresets builds, made on any thread, and its installation
    // (message thread): the cloud sync builds it beside the message thread.
    static std::vector<PresetEntry> buildPresetList();
    void installPresetList(std::vector<PresetEntry> list);
    juce::StringArray getBrowserPacks() const;
    void loadPreset(int index);
    static juce::File getUserPresetFolder();
    static juce::String makeLegalPresetFileName(const juce::String& name);
    // False when no file was written; the status message then says why.
    bool saveUserPreset(const juce::String& name, const juce::String& category);
    void loadUserPreset(const juce::String& name);
    bool deleteUserPreset(const juce::String& name);
    void loadPresetFromXml(const juce::String& xmlText);
    juce::String getLoadedPresetName();
    // The loaded preset's own name, user or factory, whether or not the sound
    // was changed since; empty when no preset is loaded. Message thread (it
    // reads the preset list); a host loading on a thread of its own never
    // holds it up.
    juce::String getLoadedPresetTitle() const;

    // Favourite preset names, shared by every instance through favorites.txt.
    bool isFavorite(const juce::String& name) const;
    void toggleFavorite(const juce::String& name);

    // The modified marker: a quiet period after loads and saves, and an
    // immediate mark after generated changes.
    void markModified();

    // True during the quiet period after a load or save, while parameter
    // changes still belong to the loaded sound. Views that rebuild tables or
    // curves from parameters wait for it to end. Any thread.
    bool isDirtySuppressed() const noexcept { return suppressDirty.load(); }

    // True until a sound has been given to this instance from outside: a host
    // state, a program, a factory or user preset, or preset XML. The editor
    // starts a fresh instance on the first preset; any other instance keeps
    // the sound it has. Any thread.
    bool isFreshInstance() const noexcept { return freshInstance.load(); }

    // Whether LFO lfo's wave (0..2) has changed since the last call, clearing
    // the mark. A wave change marks its LFO unless a state or preset is being
    // applied, the quiet period after a load runs, or an undo or redo makes
    // it (an undo step carries its own curves). The LFO panel takes the marks
    // on the message thread and gives the LFO its wave's default curve; with
    // no editor open nobody does, and the curves stay. Any thread.
    bool takeWaveChange(int lfo) noexcept;
    // Forgets every mark: the curves now in place win over earlier wave changes.
    void discardWaveChanges() noexcept;

private:
    friend struct TarquellProcessorTestAccess;

    void setUserPresetName(const juce::String& name);

    // State trees shared by host states and presets.
    void migrateState(juce::ValueTree& state);
    void writeTableAttributes(juce::ValueTree& state);
    void readTableAttributes(const juce::ValueTree& state);
    void readHarmonicsAttribute(const juce::ValueTree& state, const juce::Identifier& name,
                                tq::HarmonicWavetable& table);

    void loadFavorites();

    // Parameter tree <-> engine plumbing.
    void cacheParameterPointers();
    void addParameterListeners();
    void removeParameterListeners();
    void pushTablesToParameters();
    void curveParameterChanged(const juce::String& parameterID, float newValue);

    void markCleanAfterLoad();
    static constexpr int quietPeriodMs = 300;
    // Ends the quiet period of the given clean generation once it has lasted
    // quietPeriodMs since startedMs (a high-resolution millisecond counter).
    void endQuietPeriodWhenDue(int64_t generation, double startedMs);

    // Applies a migrated tree to the parameters, with unreadable values replaced
    // by defaults, then closes the load: history, generation, quiet period.
    void replaceParameterState(juce::ValueTree& state);
    void sanitiseParameterValues(juce::ValueTree& state) const;
    // Writes the default into the tree for every parameter it holds no value
    // for, so that the parameter tree records every later change in the undo
    // history.
    void completeParameterValues(juce::ValueTree& state) const;
    void finishStateApply();
    int getNumPresetEntries() const { return (int)presets.size(); }

    // Applies a checked preset tree: migration, parameters, tables, then the
    // end of a load.
    void applyPresetTree(juce::ValueTree& state, const std::optional<juce::String>& userName);

    // The host's tempo, or the default when it reports none.
    float hostTempo() const;

    // One run of the callback's per-block steps over at most maxSliceSamples
    // samples; processBlock cuts longer host blocks into such slices.
    void processSlice(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    static juce::StringArray curveParameterIDs();
    juce::StringArray allParameterIDs() const;

public:
    // The editor and the patch generator open undo transactions on it.
    juce::UndoManager undoManager{ 30000, 30 };
    juce::AudioProcessorValueTreeState apvts;

    tq::EngineParams engineParams;

private:
    class CurveListener;
    class DirtyListener;
    class WaveListener;
    class RestoredValueListener;
    std::unique_ptr<CurveListener> curveListener;
    std::unique_ptr<DirtyListener> dirtyListener;
    std::array<std::unique_ptr<WaveListener>, 3> waveListeners;
    std::unique_ptr<RestoredValueListener> restoredValueListener;
    // Set by the wave listeners on whichever thread changed a wave.
    std::array<std::atomic<bool>, 3> waveChanged{};
    // The thread that made the processor: hosts make plug-ins on their
    // message thread.
    std::atomic<juce::Thread::ThreadID> messageThread{ juce::Thread::getCurrentThreadId() };
    void waveParameterChanged(int lfo) noexcept;

    tq::FMSynthesiser synth;

public:
    // The longest run the callback's per-block steps cover; the control rate
    // of the LFOs and the effect settings never falls below what this gives.
    static constexpr int maxSliceSamples = 512;

private:
    // The events of one slice of a long host block, re-stamped to the slice.
    // Sized when prepared, so that slicing allocates nothing.
    juce::MidiBuffer sliceMidi;

public:
    // The loaded preset. Hosts load programs and states on threads of their
    // own, under the state lock, while the editor reads which preset is
    // loaded without it; the user preset's name is written through
    // setUserPresetName and read elsewhere through getLoadedPresetTitle.
    std::atomic<int> presetIndex{ -1 };
    std::atomic<bool> isUserPreset{ false };
    juce::String userPresetName;

    // Guards displayName, and the user preset's name against readers outside
    // the state lock: held only for a copy.
    juce::String displayName;
    juce::SpinLock displayNameLock;

    std::vector<PresetEntry> presets;
    juce::StringArray favorites;

private:
    // Hosts restore and save states and change programs from threads of their
    // own while the message thread rescans or loads presets. This lock makes
    // each of those operations whole: it guards the preset list, the loaded
    // preset's index and names, and every apply or capture of the state. The
    // audio thread never takes it. (A standard mutex rather than JUCE's lock:
    // the real-time check lets JUCE's locks through for the synthesiser's
    // sake, and would not see this one on the audio thread.) Recursive: a save
    // rescans, and loads go through one another.
    mutable std::recursive_mutex stateLock;

public:
    std::array<tq::LFO, 3> lfos;

private:
    std::array<tq::LFORouting, 3> lfoRouting{};

    tq::DelayEffect delayEffect;
    tq::ReverbEffect reverbEffect;
    bool reverbWasOn = false, delayWasOn = false;
    DelayParams delayParams;
    ReverbParams reverbParams;
    tq::LiquidEffect liquidEffect;
    LiquidParams liquidParams;
    tq::RubberEffect rubberEffect;
    RubberParams rubberParams;

public:
    // Volume-shaper step gains 0..1, the mirror of SHAPER_S00..SHAPER_S31.
    std::array<tq::RelaxedAtomic<float>, 32> shaperTable;

    // Where the volume shaper stands in its cycle (0..1), published by the
    // audio thread once per block for the editor's playhead.
    tq::RelaxedAtomic<double> shaperPhase{ 0.0 };
    static_assert(std::atomic<double>::is_always_lock_free, "the audio thread must not lock to publish");

private:
    tq::VolumeShaper volumeShaper;
    ShaperParams shaperParams;

public:
    tq::HarmonicWavetable mod1Harmonics, mod2Harmonics, carHarmonics;

    std::atomic<bool> auditionNoteOn{ false }, auditionNoteOff{ false }, resetRequested{ false };
    std::atomic<bool> applyingState{ false };
    std::atomic<int> stateGeneration{ 0 };
    std::atomic<bool> isDirty{ false };

private:
    std::atomic<bool> suppressDirty{ false };
    std::atomic<int64_t> cleanGeneration{ 0 };

public:
    ScopeRing scopeLeft, scopeRight;

    // The online preset service, made beside it (the core never includes it).
    std::unique_ptr<tq::PresetCloud> cloud = makePresetCloud(*this);

    juce::String statusMessage;
    juce::SpinLock statusLock;

    // The schema version of the last state applied when it is newer than this
    // build's, else 0. A host applies states on a thread of its own; the
    // editor's timer reads it.
    std::atomic<int> newerSchemaVersion{ 0 };

private:
    // Cleared on entry to every apply, even one that then fails and keeps the
    // current state: the host or the user chose a sound for this instance,
    // and replacing whatever it now has with the first preset when the editor
    // opens would lose that choice. A program index outside the list is no
    // choice (it is ignored entirely), and saving or reading the state is none.
    std::atomic<bool> freshInstance{ true };

    // A host that restores a project may choose a program first and send the
    // saved state right after, before any audio block. JUCE's VST3 client
    // queues the program's parameter values for the host when they change off
    // its message thread and hands them over at the end of the next block, but
    // it ignores the changes a state makes. Those queued values would then
    // reach the host after the state and replace the restored sound, so the
    // first block after such a state tells the host every value again.
    std::atomic<bool> programSinceLastBlock{ false }, announceValuesNextBlock{ false };
    void announceRestoredValuesToHost();

    JUCE_DECLARE_WEAK_REFERENCEABLE(TarquellProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TarquellProcessor)
};
