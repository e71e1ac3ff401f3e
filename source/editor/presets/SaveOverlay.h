#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TarquellProcessor;

// The page on which the user saves the sound as a user preset. Its fields are
// not built yet: it draws nothing and never calls its hooks.
class SaveOverlay : public juce::Component
{
public:
    explicit SaveOverlay(TarquellProcessor& processor) {}

    std::function<void()> onSaved;
    std::function<void()> onCancel;

    // Called each time the editor shows the dialog. Nothing to reset yet.
    void open() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SaveOverlay)
};
