// The settings menu behind the top bar's U+2630 button.

#include "editor/TarquellEditor.h"
#include "services/LinkLauncher.h"
#include "services/OnlineSettings.h"

namespace
{
enum SettingsItem
{
    darkModeItem = 1,
    syncPresetsItem = 3,
    manageAccountItem = 4,
};

constexpr int minimumMenuWidth = 244;
} // namespace

void TarquellEditor::showSettingsMenu()
{
    juce::PopupMenu::dismissAllActiveMenus();

    // The button's toggle state marks an open menu: a second click closes it.
    if (menuButton.getToggleState())
    {
        menuButton.setToggleState(false, juce::dontSendNotification);
        return;
    }
    menuButton.setToggleState(true, juce::dontSendNotification);

    juce::PopupMenu menu;
    menu.addItem(darkModeItem, "Dark Mode", true, darkModeEnabled.load());
    menu.addSeparator();
    menu.addItem(syncPresetsItem, "Sync Presets");
    menu.addItem(manageAccountItem, "Manage Account");

    int width = 0;
    for (const auto* text : { "Dark Mode", "Sync Presets", "Manage Account" })
    {
        int itemWidth = 0, itemHeight = 0;
        lookAndFeel.getIdealPopupMenuItemSize(text, false, 0, itemWidth, itemHeight);
        width = juce::jmax(width, itemWidth);
    }
    width = juce::jmax(minimumMenuWidth, width + 2 * lookAndFeel.getPopupMenuBorderSize());

    // The drawn panel is inset 12 by the look-and-feel: this target makes it
    // end flush with the button's right edge, just below the button.
    const auto button = menuButton.getScreenBounds();
    const auto options =
        juce::PopupMenu::Options()
            .withTargetComponent(&menuButton)
            .withDeletionCheck(*this)
            .withTargetScreenArea({ button.getRight() - width + 12, button.getBottom() - 9, 1, 1 })
            .withPreferredPopupDirection(juce::PopupMenu::Options::PopupDirection::downwards)
            .withMinimumWidth(width);

    // The window may be closed before the menu answers.
    menu.showMenuAsync(options,
                       [editor = juce::Component::SafePointer<TarquellEditor>(this)](int id)
                       {
                           if (editor != nullptr)
                               editor->settingsMenuItemChosen(id);
                       });
}

void TarquellEditor::settingsMenuItemChosen(int id)
{
    menuButton.setToggleState(false, juce::dontSendNotification);
    switch (id)
    {
        case darkModeItem:
            TarquellLookAndFeel::setDarkMode(!darkModeEnabled.load());
            applyTheme(true);
            break;
        case syncPresetsItem:
            processor.cloud->syncAsync();
            break;
        case manageAccountItem:
            tq::LinkLauncher::openInBrowser(tq::OnlineSettings::forProcess().accountPageUrl);
            break;
        default:
            break; // dismissed
    }
}
