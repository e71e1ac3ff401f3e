#include <benchmark/benchmark.h>

#include "core/processor/PluginProcessor.h"
#include "editor/TarquellLookAndFeel.h"
#include "editor/presets/PresetOverlay.h"

#include <memory>

// The preset overlay over a large library: 2 000 user presets beside the
// factory ones. "OpenPresetOverlay" runs from the rescan that opening starts
// to the first full paint of the page; "FilterPresetOverlay" is one typed
// character in the search field: the filter, the new cards and their paint.
namespace
{
constexpr int userPresets = 2000;
const juce::Rectangle<int> pageArea{ 4, 34, 912, 577 }; // the editor's content area

// Fills the user preset folder once per run: one saved preset copied under
// 2 000 names, as a long-used library would hold them.
void fillUserLibrary(TarquellProcessor& processor)
{
    const auto folder = TarquellProcessor::getUserPresetFolder();
    if (folder.findChildFiles(juce::File::findFiles, false, "*.prst").size() >= userPresets)
        return;
    processor.saveUserPreset("Template", "Pad");
    const auto text = folder.getChildFile("Template.prst").loadFileAsString();
    const juce::StringArray categories{ "Bass", "Lead", "Pluck", "Keys", "Pad", "Texture", "Drums", "FX" };
    for (int i = 0; i < userPresets - 1; ++i)
    {
        const auto name = "User " + categories[i % 8] + " " + juce::String(i);
        folder.getChildFile(name + ".prst")
            .replaceWithText(text.replace("name=\"Template\"", "name=\"" + name + "\"")
                                 .replace("category=\"Pad\"", "category=\"" + categories[i % 8] + "\""));
    }
}

void paintOverlay(PresetOverlay& overlay, juce::Image& image)
{
    juce::Graphics g(image);
    overlay.paintEntireComponent(g, true);
}

struct LargeLibrary
{
    LargeLibrary()
    {
        lookAndFeel.installAsDefault();
        fillUserLibrary(processor);
        processor.scanPresets();
        processor.loadPreset(0);
    }

    ~LargeLibrary() { lookAndFeel.removeAsDefault(); }

    TarquellLookAndFeel lookAndFeel;
    TarquellProcessor processor;
    PresetFilterState filter;
    juce::Image image{ juce::Image::ARGB, pageArea.getWidth(), pageArea.getHeight(), true,
                       juce::SoftwareImageType() };
};

void BM_OpenPresetOverlay(benchmark::State& state)
{
    LargeLibrary library;
    PresetOverlay overlay(library.processor, &library.filter);
    for (auto _ : state)
    {
        overlay.setVisible(true);
        overlay.open();
        overlay.setBounds(pageArea);
        paintOverlay(overlay, library.image);
        benchmark::DoNotOptimize(library.image.getPixelAt(0, 0));

        state.PauseTiming();
        overlay.setVisible(false);
        overlay.setBounds({});
        state.ResumeTiming();
    }
    state.counters["presets"] = (double)library.processor.presets.size();
}

void BM_FilterPresetOverlay(benchmark::State& state)
{
    LargeLibrary library;
    library.filter.searchText = " "; // opens with the search row
    PresetOverlay overlay(library.processor, &library.filter);
    overlay.setVisible(true);
    overlay.open();
    overlay.setBounds(pageArea);
    paintOverlay(overlay, library.image);

    PresetOverlay::SearchField* field = nullptr;
    for (auto* child : overlay.getChildren())
        if (auto* found = dynamic_cast<PresetOverlay::SearchField*>(child))
            field = found;
    if (field == nullptr)
    {
        state.SkipWithError("no search field");
        return;
    }

    // Typing "user pad 1" and deleting it again, one character at a time.
    const juce::String typed{ "user pad 1" };
    int step = 0;
    for (auto _ : state)
    {
        const int length = step < typed.length() ? step + 1 : 2 * typed.length() - step - 1;
        step = (step + 1) % (2 * typed.length());
        field->setText(typed.substring(0, length), false);
        field->onTextChange();
        paintOverlay(overlay, library.image);
        benchmark::DoNotOptimize(library.image.getPixelAt(0, 0));
    }
}
} // namespace

BENCHMARK(BM_OpenPresetOverlay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterPresetOverlay)->Unit(benchmark::kMillisecond);
