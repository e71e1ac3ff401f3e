/*
 * Builds a modal-looking notice whose box height depends on whether there is a note to show.
 * setUpdateInfo() stores the update and lays the children out again, and the button handlers later
 * read the version and download address from that stored copy. Both paint() and resized() take the
 * box from getBoxBounds(), as does the click test, so drawing, layout and clicks agree on where it
 * is.
 */
#include "editor/overlays/UpdateOverlay.h"

#include "editor/EditorFonts.h"
#include "editor/ShadowCache.h"
#include "editor/ThemePalette.h"
#include "services/LinkLauncher.h"

namespace
{
constexpr float boxCorner = 14.0f;
constexpr float dimmingAlpha = 0.72f;
} // namespace

UpdateOverlay::UpdateOverlay()
{
    titleLabel.setJustificationType(juce::Justification::centred);
    titleLabel.setFont(monoFont(13.0f));
    notesLabel.setJustificationType(juce::Justification::centred);
    notesLabel.setFont(monoFont(10.0f));

    // Each handler finishes its own work before dismiss(), so the owner's callback runs with the
    // choice already made and nothing here uses the overlay afterwards.
    skipButton.onClick = [this]
    {
        tq::UpdateChecker::getInstance().skipVersion(info.version);
        dismiss();
    };
    remindButton.onClick = [this]
    {
        tq::UpdateChecker::getInstance().snoozeReminder();
        dismiss();
    };
    downloadButton.onClick = [this]
    {
        // Without an address no browser opens, but the notice still closes.
        if (info.windowsUrl.isNotEmpty())
            tq::LinkLauncher::openInBrowser(info.windowsUrl);
        dismiss();
    };

    for (auto* child : std::initializer_list<juce::Component*>{ &titleLabel, &notesLabel, &skipButton,
                                                                &remindButton, &downloadButton })
        addAndMakeVisible(child);

    applyThemeColours();
}

void UpdateOverlay::dismiss()
{
    if (onDismiss)
        onDismiss();
}

void UpdateOverlay::setUpdateInfo(const tq::UpdateChecker::UpdateInfo& update)
{
    info = update;
    titleLabel.setText("Tarquell " + info.version + " is available", juce::dontSendNotification);
    notesLabel.setText(info.notes, juce::dontSendNotification);
    // The note decides the box height and the button row, and a new text does not change the
    // component's bounds, so the layout has to be run by hand.
    resized();
}

// The labels and buttons keep the colours given here, so this must run again after a palette
// change; paint() reads the palette itself.
void UpdateOverlay::applyThemeColours()
{
    const auto text = themeColour(4);
    titleLabel.setColour(juce::Label::textColourId, text);
    notesLabel.setColour(juce::Label::textColourId, text.withAlpha(0.55f));
    for (auto* button : { &skipButton, &remindButton, &downloadButton })
    {
        button->setColour(juce::TextButton::buttonColourId, themeColour(0));
        button->setColour(juce::TextButton::textColourOffId, text);
        button->setColour(juce::TextButton::textColourOnId, text);
    }
}

juce::Rectangle<int> UpdateOverlay::getBoxBounds() const
{
    const auto area = getLocalBounds();
    const int h = notesLabel.getText().isNotEmpty() ? boxHeightWithNotes : boxHeightWithoutNotes;
    // In an area of 1000 by 700 with a note, the box starts at x = 250, y = 266. In an area
    // narrower than the box x turns negative and the box overhangs both sides equally.
    return { area.getX() + (area.getWidth() - boxWidth) / 2, area.getY() + (area.getHeight() - h) / 2,
             boxWidth, h };
}

void UpdateOverlay::paint(juce::Graphics& g)
{
    g.fillAll(themeColour(0).withAlpha(dimmingAlpha)); // the editor shows through, dimmed

    const auto box = getBoxBounds().toFloat();
    juce::Path outline;
    outline.addRoundedRectangle(box, boxCorner);
    // The shadows go first, so the box's own fill covers whatever part of them falls inside it.
    ShadowCache::drawForPath(g, shadowStyles[2], outline);
    ShadowCache::drawForPath(g, shadowStyles[3], outline);
    g.setColour(themeColour(0));
    g.fillRoundedRectangle(box, boxCorner);
}

void UpdateOverlay::resized()
{
    const auto box = getBoxBounds();
    const int bx = box.getX(), by = box.getY();
    titleLabel.setBounds(bx + 24, by + 20, 452, 24);

    const bool hasNotes = notesLabel.getText().isNotEmpty();
    notesLabel.setVisible(hasNotes);
    if (hasNotes)
        notesLabel.setBounds(bx + 24, by + 48, 452, 20);

    // The row ends 20 pixels above the box's lower edge at either height. Three buttons of 144
    // with gaps of 10 fill the 452 pixels between the side margins of 24.
    const int buttonTop = by + box.getHeight() - 48;
    skipButton.setBounds(bx + 24, buttonTop, 144, 28);
    remindButton.setBounds(bx + 178, buttonTop, 144, 28);
    downloadButton.setBounds(bx + 332, buttonTop, 144, 28);
}

void UpdateOverlay::mouseDown(const juce::MouseEvent& e)
{
    // Inside the box the buttons handle their own clicks.
    if (!getBoxBounds().contains(e.getPosition()))
        dismiss();
}
