#include <benchmark/benchmark.h>

#include "editor/TarquellEditor.h"

#include <memory>

// The editor drawn with JUCE's software renderer into an image, as a host's
// window would be drawn, without a window. "OpenEditor" runs from the
// editor's construction to its first full paint; "RepaintPage" is one full
// repaint of a page (0 home, 1 advanced) in a theme (0 light, 1 dark).
namespace
{
void paintWholeEditor(TarquellEditor& editor, juce::Image& image)
{
    juce::Graphics g(image);
    editor.paintEntireComponent(g, true);
}

// A new window's first paint, into a new image as a window's first paint is.
juce::Image paintWholeEditor(TarquellEditor& editor)
{
    juce::Image image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true,
                      juce::SoftwareImageType());
    paintWholeEditor(editor, image);
    return image;
}

// fresh = 0: an instance that already has its sound, as a host restores it.
// fresh = 1: a new instance, whose first window also loads the first preset;
// building the instance itself is not timed.
void BM_OpenEditor(benchmark::State& state)
{
    const bool fresh = state.range(0) != 0;
    auto processor = std::make_unique<TarquellProcessor>();
    if (!fresh)
        processor->loadPreset(0);

    for (auto _ : state)
    {
        auto editor = std::make_unique<TarquellEditor>(*processor);
        auto image = paintWholeEditor(*editor);
        benchmark::DoNotOptimize(image.getPixelAt(0, 0));

        state.PauseTiming();
        editor.reset();
        if (fresh)
        {
            processor.reset();
            processor = std::make_unique<TarquellProcessor>();
        }
        state.ResumeTiming();
    }
}

void BM_RepaintPage(benchmark::State& state)
{
    const bool advanced = state.range(0) != 0;
    const bool dark = state.range(1) != 0;
    TarquellLookAndFeel::setDarkMode(dark);
    {
        TarquellProcessor processor;
        processor.loadPreset(0);
        TarquellEditor editor(processor);
        editor.setAdvancedPage(advanced);
        auto image = paintWholeEditor(editor); // the first paint fills the font and image caches

        for (auto _ : state)
        {
            paintWholeEditor(editor, image);
            benchmark::DoNotOptimize(image.getPixelAt(0, 0));
        }
    }
    TarquellLookAndFeel::setDarkMode(false);
}
} // namespace

BENCHMARK(BM_OpenEditor)->ArgName("fresh")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintPage)
    ->ArgNames({ "advanced", "dark" })
    ->ArgsProduct({ { 0, 1 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond);
