/*
 * Sets up an instance with one stereo output and no input bus, and answers the host's calls.
 * Construction builds the parameter tree against the undo manager and ends by emptying the
 * history. Audio blocks come out silent, bypassed or not, and the two text setters each write
 * under their own lock.
 */
#include "core/PluginProcessor.h"

#include "core/PluginLog.h"

TarquellProcessor::TarquellProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
    , apvts(*this, &undoManager, "TarquellState", createParameterLayout())
{
    tq::PluginLog::installCrashHandler();
    tq::PluginLog::instance().log(0, "TarquellProcessor constructed");

    // Drops whatever was recorded while the tree was being set up, so a first undo cannot reach
    // back into construction.
    undoManager.clearUndoHistory();
}

TarquellProcessor::~TarquellProcessor() = default;

const juce::String TarquellProcessor::getName() const
{
    return "Tarquell";
}

void TarquellProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    juce::ignoreUnused(sampleRate, samplesPerBlock);
}

void TarquellProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    juce::ignoreUnused(midi);
    // The buffer may arrive holding old samples, which would be heard if it were returned
    // untouched.
    buffer.clear();
}

void TarquellProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    // Unlike processBlock, the bypassed path also empties the MIDI buffer, so no event is passed
    // on.
    midi.clear();
}

int TarquellProcessor::getNumPrograms()
{
    return 1;
}

void TarquellProcessor::setCurrentProgram(int index)
{
    juce::ignoreUnused(index);
}

const juce::String TarquellProcessor::getProgramName(int index)
{
    juce::ignoreUnused(index);
    return {};
}

void TarquellProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::ignoreUnused(destData);
}

void TarquellProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    juce::ignoreUnused(data, sizeInBytes);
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
