/*
 * Declares the processor through which the host drives an instance, with state in public members
 * that other code can reach directly. Parameter edits go through the value tree, which records
 * them in the undo manager. The two texts are the exception to free access: each is paired with a
 * spin lock that has to be held around it.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The object a host creates for each plug-in instance. It owns the parameter
// tree with its undo history and everything else that lives as long as the
// instance.
class TarquellProcessor : public juce::AudioProcessor
{
public:
    TarquellProcessor();
    ~TarquellProcessor() override;

    // Static because the constructor calls it while initialising apvts, before the object is
    // complete; it must not depend on instance members.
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

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    // Has to agree with createEditor: answer true only once that returns a real editor.
    bool hasEditor() const override { return false; }

    int getNumPrograms() override;
    int getCurrentProgram() override { return presetIndex; }
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    void setDisplayName(const juce::String& name);
    void setStatusMessage(const juce::String& message);

    // Must stay declared above apvts: members are built in declaration order and destroyed in
    // reverse, and apvts keeps a pointer to this manager. The numbers cap the stored history at
    // about 30000 units while keeping at least 30 transactions.
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState apvts;

    int presetIndex = -1;
    bool isUserPreset = false;
    juce::String userPresetName;

    juce::String displayName;
    // Hold this for reads too, since replacing a juce::String can free the text a reader is still
    // copying.
    juce::SpinLock displayNameLock;

    juce::String statusMessage;
    juce::SpinLock statusLock;

    int newerSchemaVersion = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE(TarquellProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TarquellProcessor)
};
