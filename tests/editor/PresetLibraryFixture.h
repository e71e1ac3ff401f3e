#pragma once

#include "core/processor/PluginProcessor.h"
#include "editor/PresetProbes.h"
#include "support/TempDataRoot.h"

#include <gtest/gtest.h>

namespace tq::test
{

// The factory presets beside a few user presets and favourites, in a data
// root of the test's own:
//   user presets "Glass Lead" (Lead), "glass pad" (Pad), "Init Mine" (Init),
//   "Zeta Bass" (Bass) and "Traded" (Bass, pack "Shared");
//   favourites "Crystal" (a factory Keys preset) and "glass pad".
class PresetLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addUserPreset("Glass Lead", "Lead");
        addUserPreset("glass pad", "Pad");
        addUserPreset("Init Mine", "Init");
        addUserPreset("Zeta Bass", "Bass");
        addUserPreset("Traded", "Bass", "Shared");
        processor.toggleFavorite("Crystal");
        processor.toggleFavorite("glass pad");
        processor.scanPresets();
    }

    void addUserPreset(const juce::String& name, const juce::String& category, const juce::String& pack = {})
    {
        ASSERT_TRUE(processor.saveUserPreset(name, category));
        if (pack.isNotEmpty())
        {
            const auto file = presetFile(name);
            file.replaceWithText(file.loadFileAsString().replace("pack=\"User\"", "pack=\"" + pack + "\""));
        }
    }

    static juce::File presetFile(const juce::String& fileBase)
    {
        return TarquellProcessor::getUserPresetFolder().getChildFile(fileBase + ".prst");
    }

    int indexOf(const juce::String& name) const
    {
        for (size_t i = 0; i < processor.presets.size(); ++i)
            if (processor.presets[i].name == name)
                return (int)i;
        return -1;
    }

    int factoryCount() const
    {
        int n = 0;
        for (const auto& entry : processor.presets)
            n += entry.isFactory ? 1 : 0;
        return n;
    }

    // The name of the preset that is loaded now.
    juce::String loadedName() const
    {
        if (processor.isUserPreset)
            return processor.userPresetName;
        if (const int index = processor.presetIndex.load();
            juce::isPositiveAndBelow(index, (int)processor.presets.size()))
            return processor.presets[(size_t)index].name;
        return {};
    }

    ScopedTempDataRoot root;
    TarquellProcessor processor;
    PresetFilterState filter;
};

} // namespace tq::test
