/*
 * Constructs TarquellProcessor objects directly and checks their starting values, the bypassed
 * callback, two string setters and the rule for when an instance stops being fresh. The freshness
 * rule runs from a table: each action is applied to a new processor, and isFreshInstance() is read
 * before and after it. A sound given from outside ends freshness even if it cannot be loaded,
 * while indices outside the list, saving and moving a knob leave it. Processors are local to a
 * test or loop pass, so no case inherits another's state.
 */
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"

#include <functional>

namespace
{
TEST(ProcessorLifecycle, AFreshProcessorStartsFromTheDefaultPatch)
{
    TarquellProcessor processor;

    EXPECT_EQ(processor.presetIndex, -1);
    EXPECT_FALSE(processor.undoManager.canUndo());
    for (auto& step : processor.shaperTable)
        EXPECT_FLOAT_EQ(step.load(), 1.0f);
    for (auto* table : { &processor.mod1Harmonics, &processor.mod2Harmonics, &processor.carHarmonics })
    {
        EXPECT_FLOAT_EQ(table->amplitudes[0].load(), 1.0f);
        EXPECT_FLOAT_EQ(table->amplitudes[1].load(), 0.0f);
    }

    const auto sine = tq::LFO::curveToString(tq::LFO::defaultCurveForWave(0));
    for (auto& lfo : processor.lfos)
        EXPECT_EQ(lfo.getCurveString(), sine);

    EXPECT_EQ(processor.getName(), "Tarquell");
    EXPECT_DOUBLE_EQ(processor.getTailLengthSeconds(), 12.0);
    EXPECT_EQ(processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
}

TEST(ProcessorLifecycle, TheBypassedCallbackLeavesSilenceAndAdvancesNothing)
{
    TarquellProcessor processor;
    processor.prepareToPlay(48000.0, 256);
    // A non-zero phase makes a reset to 0 as visible as an advance; starting from 0, a reset would
    // go unnoticed.
    processor.lfos[0].phase.store(0.25);

    juce::AudioBuffer<float> buffer(2, 256);
    // Start from a non-zero level, so that the silence checked below has to come from the
    // callback.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 0.5f, 256);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);

    processor.processBlockBypassed(buffer, midi);

    EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f);
    EXPECT_TRUE(midi.isEmpty());
    EXPECT_DOUBLE_EQ(processor.lfos[0].phase.load(), 0.25);
}

TEST(ProcessorLifecycle, StatusAndDisplayStringsAreSetUnderTheirLocks)
{
    TarquellProcessor processor;
    processor.setStatusMessage("Saved");
    processor.setDisplayName("Random");
    EXPECT_EQ(processor.statusMessage, "Saved");
    EXPECT_EQ(processor.displayName, "Random");
}

struct FreshnessCase
{
    const char* what;
    std::function<void(TarquellProcessor&)> act;
    // The expected isFreshInstance() after act has run.
    bool staysFresh;
};

// Serialises an untouched processor. The returned block owns its bytes, so it outlives the local
// source.
juce::MemoryBlock stateOfAFreshInstance()
{
    TarquellProcessor source;
    juce::MemoryBlock state;
    source.getStateInformation(state);
    return state;
}

TEST(FreshInstance, EndsWithTheFirstSoundGivenFromOutsideEvenWhenItCannotBeApplied)
{
    // The length 11 given with the unparsable state counts its characters without the terminating
    // null.
    const FreshnessCase cases[] = {
        { "a host state saved before any preset was chosen",
          [](TarquellProcessor& p)
          {
              const auto state = stateOfAFreshInstance();
              p.setStateInformation(state.getData(), (int)state.getSize());
          },
          false },
        { "a host state that does not parse",
          [](TarquellProcessor& p) { p.setStateInformation("not a state", 11); }, false },
        { "a program", [](TarquellProcessor& p) { p.setCurrentProgram(1); }, false },
        { "a factory preset", [](TarquellProcessor& p) { p.loadPreset(0); }, false },
        { "a user preset that is missing", [](TarquellProcessor& p) { p.loadUserPreset("Nowhere"); }, false },
        { "preset XML that does not parse", [](TarquellProcessor& p) { p.loadPresetFromXml("<Tarq"); },
          false },
        { "a program outside the list", [](TarquellProcessor& p) { p.setCurrentProgram(-1); }, true },
        { "a preset index past the end", [](TarquellProcessor& p) { p.loadPreset((int)p.presets.size()); },
          true },
        { "saving the host state",
          [](TarquellProcessor& p)
          {
              juce::MemoryBlock state;
              p.getStateInformation(state);
          },
          true },
        { "moving a knob",
          [](TarquellProcessor& p) { p.apvts.getParameter("VOLUME")->setValueNotifyingHost(0.9f); }, true },
    };

    for (const auto& c : cases)
    {
        TarquellProcessor processor;
        // Without a fresh start the check after the action would prove nothing, so a failure here
        // ends the whole test.
        ASSERT_TRUE(processor.isFreshInstance()) << c.what;
        c.act(processor);
        EXPECT_EQ(processor.isFreshInstance(), c.staysFresh) << c.what;
    }
}

TEST(FreshInstance, ARestoredSoundThatIsNoPresetIsNoLongerFresh)
{
    const auto state = stateOfAFreshInstance();
    TarquellProcessor restored;
    restored.setStateInformation(state.getData(), (int)state.getSize());

    EXPECT_FALSE(restored.isFreshInstance());
    // -1 is also the index of an untouched processor, so presetIndex alone cannot tell a restored
    // sound from a fresh instance.
    EXPECT_EQ(restored.presetIndex, -1);
}
} // namespace
