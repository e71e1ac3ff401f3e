#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "generator/GeneratorTestSupport.h"
#include "generator/PatchGenerator.h"
#include "support/MessageLoop.h"
#include "support/ProcessorSnapshot.h"

#include <string>
#include <vector>

// Randomize and Mutate as the user undoes and redoes them: each step gives
// back exactly what was there, whatever was loaded before, and the history
// holds only the steps the user made, however long the message loop runs
// between them.

namespace
{
using tq::test::ProcessorSnapshot;
using tq::test::undoMismatch;

int presetIndexOf(const TarquellProcessor& processor, const juce::String& name)
{
    for (size_t i = 0; i < processor.presets.size(); ++i)
        if (processor.presets[i].name == name)
            return (int)i;
    return -1;
}

std::vector<float> spectra(TarquellProcessor& processor)
{
    std::vector<float> amplitudes;
    for (auto* table : { &processor.mod1Harmonics, &processor.mod2Harmonics, &processor.carHarmonics })
        for (const auto& amplitude : table->amplitudes)
            amplitudes.push_back(amplitude.load());
    return amplitudes;
}

enum class Step
{
    randomize,
    mutate
};

void generate(PatchGenerator& generator, Step step)
{
    if (step == Step::randomize)
        generator.randomize(0);
    else
        generator.mutate(1.0f, 0);
}

// These factory presets store their spectra only as tables, with no harmonic
// parameters: a load leaves those parameters with what the preset before
// them had, and the generator is the first to write them afterwards.
TEST(GeneratedUndo, UndoGivesBackAPresetThatStoresNoHarmonicParameters)
{
    TarquellProcessor processor;
    PatchGenerator generator{ processor };

    for (const char* name :
         { "Bassissm", "Bulldog", "Retrology", "twangy", "Toy Piano", "Base Kick", "Kick Body" })
    {
        const int index = presetIndexOf(processor, name);
        ASSERT_GE(index, 0) << name;

        for (const auto step : { Step::randomize, Step::mutate })
        {
            SCOPED_TRACE(juce::String(name) + (step == Step::randomize ? ", Randomize" : ", Mutate"));
            processor.loadPreset(0);
            processor.loadPreset(index);
            const ProcessorSnapshot loaded(processor);
            const auto loadedSpectra = spectra(processor);

            generator.setSeed(1);
            generate(generator, step);
            ASSERT_NE(spectra(processor), loadedSpectra) << "the step must write harmonics to prove anything";

            processor.undoManager.undo();
            tq::test::rebuildDirtyWavetables(processor);
            EXPECT_EQ(undoMismatch(ProcessorSnapshot(processor), loaded, processor), "");
        }
    }
}

// Whether a parameter that the undo history restores to `real` settles on
// another real value: a probe processor takes the same write the parameter
// tree makes for a restored value.
bool settlesBeside(TarquellProcessor& probe, const juce::String& parameterID, float real)
{
    auto* parameter = probe.apvts.getParameter(parameterID);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(real));
    return probe.apvts.getRawParameterValue(parameterID)->load() != real;
}

std::vector<float> realValues(TarquellProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            values.push_back(ranged->convertFrom0to1(ranged->getValue()));
    return values;
}

// JUCE's parameter tree flushes changed values into its undo history on a
// timer; a restored value that settles one float step beside what the history
// recorded must not come back as a step of its own and take the redo away.
TEST(GeneratedUndo, RedoSurvivesTheMessageLoopAfterAnUndo)
{
    TarquellProcessor processor, probe;
    PatchGenerator generator{ processor };
    auto& history = processor.undoManager;
    const auto parameters = processor.getParameters();

    // A Randomize followed by a Mutate whose undo restores a value that
    // settles beside itself; among neighbouring seeds one comes up quickly.
    for (int seed = 1; seed <= 200; ++seed)
    {
        history.clearUndoHistory();
        generator.setSeed(seed);
        generator.randomize(0);
        tq::test::rebuildDirtyWavetables(processor);
        const ProcessorSnapshot randomized(processor);
        const auto randomizedValues = realValues(processor);

        generator.mutate(1.0f, 0);
        const auto mutatedValues = realValues(processor);
        bool restoresASettlingValue = false;
        for (int i = 0; i < parameters.size() && !restoresASettlingValue; ++i)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]))
                restoresASettlingValue =
                    mutatedValues[(size_t)i] != randomizedValues[(size_t)i] &&
                    settlesBeside(probe, ranged->getParameterID(), randomizedValues[(size_t)i]);
        if (!restoresASettlingValue)
            continue;

        SCOPED_TRACE("seed " + std::to_string(seed));
        tq::test::rebuildDirtyWavetables(processor);
        const ProcessorSnapshot mutated(processor);

        history.undo();
        tq::test::pumpMessages(500);
        tq::test::rebuildDirtyWavetables(processor);
        EXPECT_EQ(undoMismatch(ProcessorSnapshot(processor), randomized, processor), "");
        EXPECT_EQ(history.getUndoDescription(), "Randomize");
        ASSERT_EQ(history.getRedoDescription(), "Mutate");

        history.redo();
        tq::test::pumpMessages(500);
        tq::test::rebuildDirtyWavetables(processor);
        EXPECT_EQ(undoMismatch(ProcessorSnapshot(processor), mutated, processor), "");
        EXPECT_FALSE(history.canRedo());
        ASSERT_EQ(history.getUndoDescription(), "Mutate");

        // The step below is still the next one down.
        history.undo();
        tq::test::rebuildDirtyWavetables(processor);
        EXPECT_EQ(undoMismatch(ProcessorSnapshot(processor), randomized, processor), "");
        EXPECT_EQ(history.getUndoDescription(), "Randomize");
        return;
    }
    FAIL() << "no seed restores a value that settles beside itself";
}

} // namespace
