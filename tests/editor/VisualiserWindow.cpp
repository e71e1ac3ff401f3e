/*
 * Shows a visualiser in a bare desktop window and pumps messages while refreshing its paint stamp,
 * so that it stays attached until enough frames are drawn.
 */
#include "editor/VisualiserWindow.h"

#include "support/MessageLoop.h"

namespace tq::test
{

VisualiserWindow::VisualiserWindow(juce::Rectangle<int> bounds, const Factory& make)
    : owned(make ? make(&left, &right) : std::make_unique<FlubberVisualizer>(&left, &right))
    , visualiser(*owned)
{
    setOpaque(true);
    setBounds(bounds);
    visualiser.setBounds(getLocalBounds());
    addAndMakeVisible(visualiser);
    addToDesktop(0);
    setVisible(true);
}

VisualiserWindow::~VisualiserWindow()
{
    // The window leaves the desktop and lets go of its child before the visualiser is destroyed;
    // the messages pumped last let pending work finish.
    removeFromDesktop();
    removeChildComponent(&visualiser);
    owned.reset();
    pumpMessages(20);
}

void VisualiserWindow::paint(juce::Graphics& g)
{
    visualiser.lastEditorPaintMs = juce::Time::getMillisecondCounter();
    g.fillAll(juce::Colours::magenta);
}

bool VisualiserWindow::keepPaintingUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!condition())
    {
        // The signed difference survives the counter's wrap: with end at 5 and the clock at
        // 4294967290 it is -11, so time remains.
        if ((juce::int32)(juce::Time::getMillisecondCounter() - end) > 0)
            return false;
        visualiser.lastEditorPaintMs = juce::Time::getMillisecondCounter();
        pumpMessages(5);
    }
    return true;
}

bool VisualiserWindow::waitForFrames(int n, int timeoutMs)
{
    const int target = report().framesDrawn.load() + n;
    const bool drawn = keepPaintingUntil([&] { return report().framesDrawn.load() >= target; }, timeoutMs);
    // The frame is swapped onto the screen just after it is drawn.
    pumpMessages(50);
    return drawn;
}

} // namespace tq::test
