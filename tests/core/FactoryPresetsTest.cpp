#include <gtest/gtest.h>

#include "core/presets/EmbeddedResources.h"
#include "core/processor/PluginProcessor.h"
#include "support/HeldNote.h"
#include "support/LogTail.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Every factory preset, loaded one after another into one processor as the
// preset browser does, must load without a complaint, end up at the current
// schema and play a usable, unclipped level on a low and a high note.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double heldSeconds = 3.0;
constexpr float quietestPeakDb = -36.0f;
constexpr int currentSchema = 7;
constexpr int numFactoryPresets = 154;

std::vector<std::string> factoryPresetNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < getNumEmbeddedResources(); ++i)
    {
        const juce::String file(getEmbeddedResourceFileName(i));
        if (file.endsWith(".prst"))
            names.push_back(file.dropLastCharacters(5).toStdString());
    }
    return names;
}

std::string testNameFor(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = std::to_string(1000 + info.index).substr(1) + "_";
    for (const char c : info.param)
        name += std::isalnum((unsigned char)c) ? c : '_';
    return name;
}

int factoryIndexOf(const TarquellProcessor& processor, const juce::String& name)
{
    for (size_t i = 0; i < processor.presets.size(); ++i)
        if (processor.presets[i].isFactory && processor.presets[i].name == name)
            return (int)i;
    return -1;
}

juce::StringArray warningsAndErrors(const tq::test::LogTail& tail)
{
    juce::StringArray found;
    for (const auto& line : tail.newLines())
        if (line.contains("[WARN ]") || line.contains("[ERROR]"))
            found.add(line);
    return found;
}

class FactoryPreset : public ::testing::TestWithParam<std::string>
{
protected:
    static void SetUpTestSuite()
    {
        processor = std::make_unique<TarquellProcessor>();
        processor->setPlayConfigDetails(0, 2, sampleRate, blockSize);
        processor->prepareToPlay(sampleRate, blockSize);
    }

    static void TearDownTestSuite() { processor.reset(); }

    static std::unique_ptr<TarquellProcessor> processor;
};

std::unique_ptr<TarquellProcessor> FactoryPreset::processor;

TEST_P(FactoryPreset, LoadsCleanlyAtCurrentSchemaAndPlaysLowAndHighNotesAtUsableLevel)
{
    const juce::String name(GetParam());
    const int index = factoryIndexOf(*processor, name);
    ASSERT_GE(index, 0) << "not in the preset list";

    for (const int note : { 48, 72 })
    {
        SCOPED_TRACE("note " + std::to_string(note));
        const tq::test::LogTail tail;

        processor->loadPreset(index);

        EXPECT_EQ(warningsAndErrors(tail), juce::StringArray());
        EXPECT_EQ(processor->presetIndex, index);
        EXPECT_EQ((int)processor->apvts.state.getProperty("schemaVersion"), currentSchema);

        // A load asks the audio thread to silence everything, which also drops
        // the MIDI of that block; a host's next note comes a block later.
        const auto render = tq::test::renderHeldNote(*processor, note, heldSeconds, sampleRate, blockSize);
        EXPECT_TRUE(render.finite);
        EXPECT_GE(tq::test::toDecibels(render.peak), quietestPeakDb);
        EXPECT_LT(tq::test::toDecibels(render.peak), 0.0f) << "a single note clips";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFactoryPreset, FactoryPreset, ::testing::ValuesIn(factoryPresetNames()),
                         testNameFor);

TEST(FactoryPresetSet, HoldsEveryPresetAndStoresEveryOlderSchema)
{
    const auto names = factoryPresetNames();
    ASSERT_EQ((int)names.size(), numFactoryPresets);

    std::set<int> schemas;
    // The stored schemas are read from the bytes themselves, so that a preset
    // the migration would have to bring up to date is really in the set.
    for (int i = 0; i < getNumEmbeddedResources(); ++i)
    {
        const juce::String file(getEmbeddedResourceFileName(i));
        if (!file.endsWith(".prst"))
            continue;
        int size = 0;
        const char* data = lookupEmbeddedResource(getEmbeddedResourceIdentifier(i), size);
        ASSERT_NE(data, nullptr) << file;
        const auto xml = juce::parseXML(juce::String::fromUTF8(data, size));
        ASSERT_NE(xml, nullptr) << file;
        schemas.insert(xml->getIntAttribute("schemaVersion", 1));
    }
    EXPECT_EQ(schemas, (std::set<int>{ 1, 2, 3, 4, 6, 7 }));
}

TEST(FactoryPresetSet, InitSetsEveryParameterToItsDefault)
{
    TarquellProcessor processor;
    const int index = factoryIndexOf(processor, "Init");
    ASSERT_GE(index, 0);

    // Move everything away from its default first, so that the load has to
    // put each value back.
    for (auto* parameter : processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            ranged->setValueNotifyingHost(ranged->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
    }

    processor.loadPreset(index);

    EXPECT_EQ(processor.presets[(size_t)index].category, "Init");
    for (auto* parameter : processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
        {
            EXPECT_NEAR(ranged->getValue(), ranged->getDefaultValue(), 1e-5f) << ranged->paramID;
        }
    }
}
} // namespace
