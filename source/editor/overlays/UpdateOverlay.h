#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The notice of a newer version that covers the whole editor. There is no
// update check yet, so it is never shown; it draws nothing.
class UpdateOverlay : public juce::Component
{
public:
    UpdateOverlay() = default;

    std::function<void()> onDismiss;

    // Takes the current palette into its labels and buttons. None yet.
    void applyThemeColours() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UpdateOverlay)
};
