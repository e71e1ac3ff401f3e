#pragma once

#include "core/processor/ScopeRing.h"
#include "editor/visualiser/FlubberVisualizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq::test
{

// A small desktop window holding only the visualiser, standing in for the
// editor: its paint writes the visualiser's paint stamp as the editor's does.
// Small because the software renderer ray-marches every pixel.
class VisualiserWindow : public juce::Component
{
public:
    explicit VisualiserWindow(juce::Rectangle<int> bounds = { 100, 100, 160, 100 });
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
    FlubberVisualizer visualiser{ &left, &right };
};

} // namespace tq::test
