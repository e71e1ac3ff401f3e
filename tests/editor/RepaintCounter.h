#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tq::test
{

// Counts the repaint requests that reach a component, with or without a
// window: a component with a cached image reports each repaint of itself, and
// of each visible descendant, to that image. Install it after the first paint
// (the component then paints through it, that is, not at all).
struct RepaintCounter : juce::CachedComponentImage
{
    // Installs a counter that the component owns, not counting the whole
    // repaint that installing a cached image asks for.
    static RepaintCounter& installOn(juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        component.setCachedComponentImage(counter);
        counter->count = counter->wholeRepaints = 0;
        return *counter;
    }

    void paint(juce::Graphics&) override {}

    bool invalidateAll() override
    {
        ++count;
        ++wholeRepaints;
        return true;
    }

    bool invalidate(const juce::Rectangle<int>& area) override
    {
        ++count;
        areas.push_back(area);
        return true;
    }

    void releaseResources() override {}

    int count = 0;
    int wholeRepaints = 0;
    std::vector<juce::Rectangle<int>> areas; // of the partial repaints, in the owner's coordinates
};

} // namespace tq::test
