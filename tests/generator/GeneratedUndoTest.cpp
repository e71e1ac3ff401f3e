#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "generator/GeneratorTestSupport.h"
#include "generator/PatchGenerator.h"
#include "support/ProcessorSnapshot.h"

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

} // namespace
