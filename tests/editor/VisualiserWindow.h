#pragma once

#include "core/processor/ScopeRing.h"
#include "editor/HostWindow.h"
#include "editor/visualiser/FlubberVisualizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tq::test
{

// A small desktop window holding only the visualiser, standing in for the
// editor: its paint writes the visualiser's paint stamp as the editor's does.
// Small because the software renderer ray-marches every pixel.
class VisualiserWindow : public juce::Component
{
    // First, so that it is taken before the window shows and let go last.
    std::unique_ptr<juce::InterProcessLock> displayLock = takeTheDisplay();

public:
    using Factory = std::function<std::unique_ptr<FlubberVisualizer>(ScopeRing*, ScopeRing*)>;

    // The factory makes the visualiser (a plain one when empty).
    explicit VisualiserWindow(juce::Rectangle<int> bounds = { 100, 100, 160, 100 }, const Factory& make = {});
    ~VisualiserWindow() override;

    void paint(juce::Graphics& g) override;

    // Runs the message loop, keeping the stamp fresh as a painting editor
    // would, until the condition holds or the time is up.
    bool keepPaintingUntil(const std::function<bool()>& condition, int timeoutMs);

    // Waits for n frames drawn after this call (and for the last to reach
    // the screen).
    bool waitForFrames(int n, int timeoutMs = 30000);

    const FlubberVisualizer::RenderReport& report() const { return visualiser.getRenderReport(); }

    ScopeRing left, right;
    std::unique_ptr<FlubberVisualizer> owned;
    FlubberVisualizer& visualiser; // *owned
};

} // namespace tq::test
