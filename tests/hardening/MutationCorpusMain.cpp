// tarquell_mutation_corpus <folder> [count] [seed]: writes the damaged states
// and presets that the hostile-input test feeds the plug-in, as files a
// fuzzer can start from. Seeded from a randomised sound, so the same
// arguments always write the same files.

#include "core/processor/PluginProcessor.h"
#include "hardening/MutationCorpus.h"
#include "support/RandomState.h"
#include "support/TempDataRoot.h"

#include <iostream>

int main(int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: tarquell_mutation_corpus <folder> [count, default 1000] [seed, default 1]\n";
        return 2;
    }

    const auto folder =
        juce::File::getCurrentWorkingDirectory().getChildFile(juce::CharPointer_UTF8(argv[1]));
    const int count = argc > 2 ? juce::jmax(1, juce::String(argv[2]).getIntValue()) : 1000;
    const juce::int64 seed = argc > 3 ? juce::String(argv[3]).getLargeIntValue() : 1;

    const juce::ScopedJuceInitialiser_GUI juce;
    tq::test::ScopedTempDataRoot dataRoot; // the processor scans and logs somewhere harmless

    TarquellProcessor processor;
    juce::Random random(seed);
    tq::test::randomiseState(processor, random);

    if (!tq::test::makeCorpusFrom(processor, seed).writeTo(folder, count))
    {
        std::cerr << "tarquell_mutation_corpus: cannot write into " << folder.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "Wrote " << count * 2 << " files to " << folder.getFullPathName() << "\n";
    return 0;
}
