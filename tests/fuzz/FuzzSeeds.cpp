#include "FuzzInput.h"

#include "core/presets/EmbeddedResources.h"

#include <iostream>

// Writes the fuzzer's starting corpus: states the plug-in saves and presets it
// ships, one file per reader each, with the reader's byte in front.
namespace
{
void writeSeed(const juce::File& folder, const juce::String& name, tq::fuzz::Reader reader, const void* data,
               size_t size)
{
    juce::MemoryBlock seed;
    seed.append(&reader, 1);
    seed.append(data, size);
    folder.getChildFile(name).replaceWithData(seed.getData(), seed.getSize());
}

void writeStateSeed(const juce::File& folder, const juce::String& name)
{
    juce::MemoryBlock state;
    tq::fuzz::processor().getStateInformation(state);
    writeSeed(folder, name, tq::fuzz::Reader::hostState, state.getData(), state.getSize());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: tarquell_fuzz_seeds <corpus folder>\n";
        return 2;
    }

    tq::fuzz::initialise();
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    if (!folder.deleteRecursively() || !folder.createDirectory())
        return 1;

    writeStateSeed(folder, "state-default");

    // Two factory presets: the plain starting point and a busy one with
    // drawn curves and custom spectra.
    for (const char* identifier : { "Init_prst", "Psy_Bass_prst" })
    {
        int size = 0;
        const char* data = lookupEmbeddedResource(identifier, size);
        if (data == nullptr)
        {
            std::cerr << "missing factory preset " << identifier << "\n";
            return 1;
        }

        writeSeed(folder, juce::String("text-") + identifier, tq::fuzz::Reader::presetText, data,
                  (size_t)size);
        writeSeed(folder, juce::String("file-") + identifier, tq::fuzz::Reader::presetFile, data,
                  (size_t)size);

        tq::fuzz::processor().loadPresetFromXml(juce::String::fromUTF8(data, size));
        writeStateSeed(folder, juce::String("state-") + identifier);
    }
    return 0;
}
