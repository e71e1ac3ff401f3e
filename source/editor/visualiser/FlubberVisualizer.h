#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct ScopeRing;

// The view of the output in the middle of the home page. It does not render
// yet: it takes its place in the layout and draws nothing.
class FlubberVisualizer : public juce::Component
{
public:
    FlubberVisualizer(ScopeRing* left, ScopeRing* right)
        : lastEditorPaintMs(juce::Time::getMillisecondCounter())
    {
    }

    // The millisecond counter at the editor's last paint: while the editor
    // paints, the window is on screen and the view is worth rendering.
    juce::uint32 lastEditorPaintMs;

    // Asks for a fresh frame after a theme change. Nothing is rendered yet.
    void triggerRepaint() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FlubberVisualizer)
};
