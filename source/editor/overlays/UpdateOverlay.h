#pragma once

#include "services/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The notice of a newer version. The editor shows it over its whole area: the
// editor dims behind a centred raised box with a title, the release note and
// three buttons. Every way of closing it ends in onDismiss; it never hides
// itself. Message thread.
class UpdateOverlay : public juce::Component
{
public:
    UpdateOverlay();

    // Called after each button's action and on a click outside the box.
    std::function<void()> onDismiss;

    void setUpdateInfo(const tq::UpdateChecker::UpdateInfo& update);
    const tq::UpdateChecker::UpdateInfo& getUpdateInfo() const noexcept { return info; }

    // Takes the current palette into the labels and buttons.
    void applyThemeColours();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;

    juce::Rectangle<int> getBoxBounds() const;

    static constexpr int boxWidth = 500;
    static constexpr int boxHeightWithNotes = 168;
    static constexpr int boxHeightWithoutNotes = 140;

private:
    friend class UpdateOverlayProbe; // tests press the buttons and read the labels

    void dismiss();

    tq::UpdateChecker::UpdateInfo info;
    juce::Label titleLabel, notesLabel;
    juce::TextButton skipButton{ "Skip this version" }, remindButton{ "Remind me later" },
        downloadButton{ "Download now" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UpdateOverlay)
};
