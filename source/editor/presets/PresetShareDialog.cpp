// The preset overlay's share dialog: the user names another user of the
// preset service, and the preset goes to them through the processor's cloud
// service. Its outcome comes back as the status toast.

#include "core/processor/PluginProcessor.h"
#include "editor/EditorFonts.h"
#include "editor/PanelDrawing.h"
#include "editor/ThemePalette.h"
#include "editor/presets/PresetOverlay.h"

namespace
{
// layoutShareDialog centres the dialog with a literal 90, half of this height, so the two have to
// change together.
constexpr int dialogHeight = 180;
constexpr int buttonWidth = 90;
} // namespace

// Opens the dialog for one preset, or answers with a status message when the preset or the account
// is not ready for sharing. The uuid and name are kept in members, so a later change to the preset
// list does not alter what sendShare sends.
void PresetOverlay::openShareDialog(int presetIndex)
{
    if (!juce::isPositiveAndBelow(presetIndex, (int)processor.presets.size()))
        return;
    const auto& entry = processor.presets[(size_t)presetIndex];
    shareUuid = entry.uuid;
    shareName = entry.name;

    if (shareUuid.isEmpty())
    {
        processor.setStatusMessage(
            juce::String::fromUTF8("This preset has no cloud UUID yet \xe2\x80\x94 save it first."));
        return;
    }
    if (processor.cloud->getAccountName().isEmpty())
    {
        processor.setStatusMessage("Link your preset account on our website before sharing presets.");
        return;
    }

    // This must be set before layoutShareDialog below, which does nothing while the dialog is
    // closed.
    shareDialogOpen = true;
    shareSending = false;
    shareStatus.clear();
    // Numbers this opening, so that a result arriving late can be told apart from one that belongs
    // to the dialog now on screen.
    ++shareOpening;
    hoveredCard = -1;
    if (searchField != nullptr)
        searchField->setVisible(false);

    // The field is made at the first opening and kept hidden between uses; its callbacks are
    // therefore set once.
    if (shareUsernameField == nullptr)
    {
        shareUsernameField = std::make_unique<juce::TextEditor>();
        styleOverlayField(*shareUsernameField, "username");
        shareUsernameField->onReturnKey = [this] { sendShare(); };
        shareUsernameField->onEscapeKey = [this] { closeShareDialog(); };
        addChildComponent(*shareUsernameField);
    }

    // The field is emptied, shown and placed before it asks for the focus, since a hidden
    // component cannot take it.
    shareUsernameField->setText({}, juce::dontSendNotification);
    shareUsernameField->setVisible(true);
    layoutShareDialog();
    shareUsernameField->grabKeyboardFocus();
    repaint();
}

// Drops the dialog's state but does not recall a request already under way; its message still
// reaches the user. The field may not exist yet, hence the test.
void PresetOverlay::closeShareDialog()
{
    shareDialogOpen = false;
    shareSending = false;
    shareStatus.clear();
    shareUuid.clear();
    shareName.clear();
    if (shareUsernameField != nullptr)
    {
        if (shareUsernameField->hasKeyboardFocus(true))
            shareUsernameField->giveAwayKeyboardFocus();
        shareUsernameField->setVisible(false);
    }
    // Opening the dialog hid the search field; it returns only if its row is still shown.
    if (searchField != nullptr && searchRowVisible)
        searchField->setVisible(true);
    repaint();
}

void PresetOverlay::sendShare()
{
    // Return in the field and a click on Send both end here, and a request under way blocks
    // another until its result closes the dialog or the dialog is opened afresh.
    if (!shareDialogOpen || shareSending || shareUsernameField == nullptr)
        return;

    auto name = shareUsernameField->getText().trim();
    // One leading @ is dropped, so "@sam" is sent as "sam". A lone "@" becomes empty and gets the
    // prompt below.
    if (name.startsWithChar('@'))
        name = name.substring(1);
    if (name.isEmpty())
    {
        shareStatus = "Enter a username.";
        repaint();
        return;
    }

    // Set before the call, so the dialog is already locked by the time any result can come back.
    shareSending = true;
    shareStatus = "Sending...";
    repaint();

    // The result is the user's to read whatever became of the dialog since;
    // it closes the dialog only if that is still the one it was sent from.
    processor.cloud->sendPresetAsync(shareUuid, name,
                                     [overlay = juce::Component::SafePointer<PresetOverlay>(this),
                                      opening = shareOpening](bool, const juce::String& message)
                                     {
                                         // The result is handed to the message thread, where
                                         // components may be touched, and the message is copied
                                         // because the reference ends with the callback. The
                                         // overlay may be gone by then, which turns its pointer
                                         // null.
                                         juce::MessageManager::callAsync(
                                             [overlay, opening, message]
                                             {
                                                 if (overlay == nullptr)
                                                     return;
                                                 overlay->processor.setStatusMessage(message);
                                                 // If opening 3 sent the request and the user has
                                                 // since closed it and made opening 4, the message
                                                 // appears but the new dialog stays.
                                                 if (overlay->shareDialogOpen &&
                                                     overlay->shareOpening == opening)
                                                     overlay->closeShareDialog();
                                             });
                                     });
}

void PresetOverlay::layoutShareDialog()
{
    if (!shareDialogOpen)
        return;

    const auto bounds = getLocalBounds();
    // At least 16 pixels stay free on both sides: an overlay 800 wide gives a dialog of 360 at x
    // 220, one 300 wide gives 268 at x 16.
    const int dialogWidth = juce::jmin(bounds.getWidth() - 32, 360);
    const int x = bounds.getX() + (bounds.getWidth() - dialogWidth) / 2;
    // Centred vertically, but held 12 pixels below the top of the grid when the overlay is low.
    const int y = juce::jmax(bounds.getY() + bounds.getHeight() / 2 - 90, gridTop + 12);
    shareDialogBounds = { x, y, dialogWidth, dialogHeight };

    const int w = juce::jmax(dialogWidth - 40, 0);
    shareFieldBounds = { x + 20, y + 60, w, 28 };
    if (shareUsernameField != nullptr)
        shareUsernameField->setBounds(shareFieldBounds);

    // Cancel at the left edge of the inner area, Send at its right edge.
    const int cancelWidth = juce::jmin(w, buttonWidth);
    // Send gets what Cancel leaves, so the two cannot overlap. At the full width w is 320 and both
    // are 90 wide; with w at 120, Cancel keeps 90 and Send shrinks to 30.
    const int sendWidth = juce::jmin(w - cancelWidth, buttonWidth);
    shareCancelBounds = { x + 20, y + 128, cancelWidth, 32 };
    shareSendBounds = { x + 20 + w - sendWidth, y + 128, sendWidth, 32 };
}

// Clicks are ignored while sending. Otherwise a press outside the dialog counts as Cancel, while
// one inside it that misses both buttons does nothing.
void PresetOverlay::shareDialogMouseDown(juce::Point<int> position)
{
    if (shareSending)
        return;
    if (shareSendBounds.contains(position))
        sendShare();
    else if (shareCancelBounds.contains(position) || !shareDialogBounds.contains(position))
        closeShareDialog();
}

void PresetOverlay::paintShareDialog(juce::Graphics& g) const
{
    // A translucent layer of the background colour dims the cards but leaves them recognisable
    // behind the dialog.
    g.setColour(themeColour(0).withAlpha(0.78f));
    g.fillRect(getLocalBounds());

    const auto box = shareDialogBounds;
    drawRaisedPanel(g, box.toFloat(), 10.0f);

    g.setFont(monoFont(12.0f, true));
    g.setColour(themeColour(4));
    g.drawText("Send  \"" + shareName + "\"  to:",
               juce::Rectangle<int>(box.getX() + 20, box.getY() + 16, juce::jmax(box.getWidth() - 40, 0), 32),
               juce::Justification::centredLeft, true);

    if (shareStatus.isNotEmpty())
    {
        g.setFont(monoFont(10.0f));
        // The accent marks a request in progress; a prompt such as the one for a missing name is
        // dimmed text.
        g.setColour(shareSending ? themeColour(5) : themeColour(4).withAlpha(0.7f));
        g.drawText(shareStatus,
                   juce::Rectangle<int>(shareFieldBounds.getX(), shareFieldBounds.getBottom() + 10,
                                        shareFieldBounds.getWidth(), 16),
                   juce::Justification::centredLeft, true);
    }

    paintShareButton(g, shareCancelBounds, "Cancel", false);
    paintShareButton(g, shareSendBounds, shareSending ? "Sending..." : "Send", true);
}

// The buttons are drawn shapes rather than components, so hover comes from the overlay's mouse
// position. Sending disables both at once. Each branch leaves the text colour set last for the
// label drawn at the end.
void PresetOverlay::paintShareButton(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text,
                                     bool primary) const
{
    const bool disabled = shareSending;
    const bool hovered = !disabled && area.contains(mousePosition);
    const auto pill = area.toFloat().reduced(2.0f);
    const float corner = pill.getHeight() / 2.0f;
    const auto accent = themeColour(5);

    if (primary)
    {
        g.setColour(disabled ? accent.withAlpha(0.25f) : hovered ? accent : accent.withAlpha(0.85f));
        g.fillRoundedRectangle(pill, corner);
        g.setColour(themeColour(0));
    }
    else
    {
        g.setColour(hovered ? themeColour(0).darker(0.04f) : themeColour(0));
        g.fillRoundedRectangle(pill, corner);
        g.setColour(themeColour(10).withAlpha(0.35f));
        g.drawRoundedRectangle(pill, corner, 1.0f);
        g.setColour(themeColour(4).withAlpha(disabled ? 0.4f : 1.0f));
    }

    g.setFont(monoFont(10.0f, true));
    g.drawText(text, area, juce::Justification::centred, false);
}
