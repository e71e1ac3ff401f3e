/*
 * Checks when the processor reports its parameter values to the host again after a saved state is
 * restored. A program change followed by a state, with no block in between, makes the next
 * processBlock report every parameter once; a state alone, or a program already played for a
 * block, must not. The recording listener is cleared after the restore, so it then holds just what
 * the block reports.
 */
#include <gtest/gtest.h>

#include "core/processor/ParameterIds.h"
#include "core/processor/PluginProcessor.h"

#include <map>

// What a VST3 host learns of parameter values goes through the processor's
// listeners; these tests stand in for JUCE's VST3 client and record what it
// would queue for the host.
namespace
{
// Keeps the latest value per parameter index, so the size of the map counts distinct parameters,
// not calls.
struct HostQueue : juce::AudioProcessorListener
{
    std::map<int, float> values;

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        values[index] = value;
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
};

void renderOneBlock(TarquellProcessor& processor)
{
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
}

// Uses a processor of its own, so the edit reaches the one under test only through the saved
// bytes. The volume is normalised, from 0 to 1.
juce::MemoryBlock stateWithEdits(float volume)
{
    TarquellProcessor source;
    source.apvts.getParameter(tq::paramIds::volume)->setValueNotifyingHost(volume);
    juce::MemoryBlock state;
    source.getStateInformation(state);
    return state;
}

int volumeIndex(TarquellProcessor& processor)
{
    return processor.apvts.getParameter(tq::paramIds::volume)->getParameterIndex();
}

TEST(HostProgramBeforeState, TheFirstBlockAfterTheStateTellsTheHostTheRestoredValues)
{
    const auto state = stateWithEdits(0.25f);
    TarquellProcessor processor;
    processor.prepareToPlay(48000.0, 64);
    HostQueue host;
    processor.addListener(&host);

    // A project restore: the host chooses a program, then sends the saved state.
    processor.setCurrentProgram(1);
    processor.setStateInformation(state.getData(), (int)state.getSize());
    host.values.clear(); // what the client ignores while the state is applied

    renderOneBlock(processor);

    const auto restored = processor.apvts.getParameter(tq::paramIds::volume)->getValue();
    EXPECT_FLOAT_EQ(restored, 0.25f);
    // Asserted before the map is indexed: operator[] would insert a missing volume as 0 and so
    // hide it from the size check further down.
    ASSERT_EQ(host.values.count(volumeIndex(processor)), 1u);
    EXPECT_FLOAT_EQ(host.values[volumeIndex(processor)], restored);
    EXPECT_EQ(host.values.size(), processor.getParameters().size());

    host.values.clear();
    renderOneBlock(processor);
    EXPECT_TRUE(host.values.empty()) << "told only once";
    // The processor keeps a plain pointer to the listener, and host, declared later, is destroyed
    // first.
    processor.removeListener(&host);
}

TEST(HostProgramBeforeState, NothingIsRetoldWithoutAProgramBeforeTheState)
{
    const auto state = stateWithEdits(0.25f);
    struct Case
    {
        const char* name;
        bool programFirst, blockBetween;
    };
    for (const auto& c :
         { Case{ "a state alone", false, false }, Case{ "a program played before the state", true, true } })
    {
        SCOPED_TRACE(c.name);
        TarquellProcessor processor;
        processor.prepareToPlay(48000.0, 64);
        HostQueue host;
        processor.addListener(&host);

        if (c.programFirst)
            processor.setCurrentProgram(1);
        // This block falls between the program and the state, so nothing is left to retell once
        // the state arrives.
        if (c.blockBetween)
            renderOneBlock(processor);
        processor.setStateInformation(state.getData(), (int)state.getSize());
        host.values.clear();

        renderOneBlock(processor);
        EXPECT_TRUE(host.values.empty());
        processor.removeListener(&host);
    }
}
} // namespace
