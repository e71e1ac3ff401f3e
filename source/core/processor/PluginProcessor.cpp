#include "core/processor/PluginProcessor.h"

#include "core/processor/ParameterListeners.h"
#include "core/processor/RestoredValueListener.h"

#include "core/base/PluginLog.h"
#include "engine/FMSound.h"
#include "engine/FMVoice.h"

namespace
{
constexpr int numVoices = 8;
// Room for the events of a slice of a busy host block; a slice holds at most
// what the host sent, so this only bounds a pathological flood.
constexpr int sliceMidiBytes = 64 * 1024;
} // namespace

TarquellProcessor::TarquellProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
    , apvts(*this, &undoManager, "TarquellState", createParameterLayout())
{
    for (auto& step : shaperTable)
        step.store(1.0f);

    tq::PluginLog::installCrashHandler();
    tq::PluginLog::instance().log(tq::PluginLog::Info, "TarquellProcessor constructed");

    cacheParameterPointers();
    engineParams.mod1Wavetable = &mod1Harmonics;
    engineParams.mod2Wavetable = &mod2Harmonics;
    engineParams.carWavetable = &carHarmonics;

    synth.addSound(new tq::FMSound());
    // A sequence of the instance's own: its noise and drift do not depend on
    // how many instances the process made before it.
    tq::SeedSequence seeds;
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice(new tq::FMVoice(engineParams, seeds));
    synth.setNoteStealingEnabled(true);

    addParameterListeners();
    restoredValueListener = std::make_unique<RestoredValueListener>(*this);
    pushTablesToParameters();

    for (size_t n = 0; n < lfos.size(); ++n)
        if (auto* wave = lfoRouting[n].wave)
            lfos[n].setCurvePoints(tq::LFO::defaultCurveForWave((int)wave->load()));

    undoManager.clearUndoHistory();

    scanPresets();
    loadFavorites();

    cloud->syncAsync();
}

TarquellProcessor::~TarquellProcessor()
{
    removeParameterListeners();
    masterReference.clear();
}

const juce::String TarquellProcessor::getName() const
{
    return "Tarquell";
}

void TarquellProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    synth.setCurrentPlaybackSampleRate(sampleRate);
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<tq::FMVoice*>(synth.getVoice(i)))
            voice->prepare(sampleRate);

    for (auto& lfo : lfos)
    {
        lfo.sampleRate = sampleRate;
        lfo.phase.store(0.0);
    }

    delayEffect.prepare(sampleRate);
    reverbEffect.prepare(sampleRate);
    liquidEffect.prepare(sampleRate);
    rubberEffect.prepare(sampleRate);
    volumeShaper.prepare(sampleRate);
    sliceMidi.ensureSize((size_t)sliceMidiBytes);
    juce::ignoreUnused(samplesPerBlock);
}

int TarquellProcessor::getNumPrograms()
{
    const std::lock_guard lock(stateLock);
    return juce::jmax(1, getNumPresetEntries());
}

int TarquellProcessor::getCurrentProgram()
{
    // VST3 hosts see the program as a parameter between 0 and 1 that JUCE
    // derives from this index, so "no preset" cannot be told to them as -1.
    // They are told program 0 instead, which also keeps a host that re-sends
    // its program after restoring a state from loading it over that state.
    const std::lock_guard lock(stateLock);
    return juce::jmax(0, presetIndex.load());
}

void TarquellProcessor::setCurrentProgram(int index)
{
    loadPreset(index);
    programSinceLastBlock.store(true);
}

const juce::String TarquellProcessor::getProgramName(int index)
{
    const std::lock_guard lock(stateLock);
    return juce::isPositiveAndBelow(index, getNumPresetEntries()) ? presets[(size_t)index].name
                                                                  : juce::String();
}

void TarquellProcessor::setDisplayName(const juce::String& name)
{
    const juce::SpinLock::ScopedLockType guard(displayNameLock);
    displayName = name;
}

void TarquellProcessor::setStatusMessage(const juce::String& message)
{
    const juce::SpinLock::ScopedLockType guard(statusLock);
    statusMessage = message;
}

// The entry point JUCE's plug-in client calls for every new instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarquellProcessor();
}
