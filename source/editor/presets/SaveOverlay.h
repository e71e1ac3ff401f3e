#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TarquellProcessor;

// The page on which the user saves the sound as a user preset: a name, one of
// the eight categories, a refusal of factory names, a second press before an
// existing preset file is overwritten. Message thread only.
class SaveOverlay : public juce::Component
{
public:
    explicit SaveOverlay(TarquellProcessor& processor);
    ~SaveOverlay() override;

    std::function<void()> onSaved;
    std::function<void()> onCancel;

    // Called each time the editor shows the dialog.
    void open();

    // Save and Return: saves, or asks first, or refuses with a red flash.
    void save();
    // Cancel and Escape.
    void cancel();

    // The name field's text colour and placeholder for the current state.
    void applyColours();

    static constexpr int flashMs = 800;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    friend class SaveOverlayProbe; // tests type names and press the buttons

    void setOverwritePending(bool pending);
    void flashRefusal();
    juce::Rectangle<int> dialogArea() const;

    TarquellProcessor& processor;
    juce::TextEditor nameField;
    juce::OwnedArray<juce::TextButton> categoryButtons;
    juce::String selectedCategory{ "Bass" };
    juce::TextButton saveButton{ "Save" };
    juce::TextButton cancelButton{ "Cancel" };
    bool overwritePending = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE(SaveOverlay)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SaveOverlay)
};
