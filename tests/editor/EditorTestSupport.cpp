/*
 * Paints components off screen, checks for a display, and finds and ticks the timer owners below a
 * component, whichever of the two timer kinds they use.
 */
#include "editor/EditorTestSupport.h"

namespace tq::test
{

bool displayAvailable()
{
    // An unset and an empty DISPLAY both end here, before the Desktop is asked.
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
        return false;
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

juce::Image paintWhole(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, component.getWidth()),
                      juce::jmax(1, component.getHeight()), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

bool TimerOwner::isTimerRunning() const
{
    // One of the two pointers must be set; timerOwningDescendants fills exactly one.
    return timer != nullptr ? timer->isTimerRunning() : sharedTimer->isTimerRunning();
}

void TimerOwner::timerCallback() const
{
    if (timer != nullptr)
        timer->timerCallback();
    else
        sharedTimer->timerCallback();
}

std::vector<TimerOwner> timerOwningDescendants(juce::Component& root)
{
    std::vector<TimerOwner> owners;
    for (auto* child : root.getChildren())
    {
        if (auto* timer = dynamic_cast<juce::Timer*>(child))
            owners.push_back({ child, timer, nullptr });
        else if (auto* shared = dynamic_cast<SharedTimer*>(child))
            owners.push_back({ child, nullptr, shared });
        // Descends into owners too, so nested owners are found, parents listed before their
        // children.
        const auto below = timerOwningDescendants(*child);
        owners.insert(owners.end(), below.begin(), below.end());
    }
    return owners;
}

} // namespace tq::test
