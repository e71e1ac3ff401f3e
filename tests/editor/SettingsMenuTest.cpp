/*
 * Checks the editor's settings menu: how it closes, what its items do, and what happens when its
 * window goes first. The item tests call settingsMenuItemChosen with an id, so they need no
 * visible menu, and then look at the theme flag, the theme file or the link a stub opener
 * received. Only the last test puts the editor in a host window and shows a real menu.
 */
#include "editor/HostWindow.h"

#include "services/OnlineSettings.h"
#include "support/MessageLoop.h"
#include "support/StubLinkOpener.h"

namespace
{
class SettingsMenu : public tq::test::EditorTest
{
protected:
    // The modal manager is shared by the process, so 0 also means that no earlier window left a
    // menu behind.
    static int openMenus() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }
};

TEST_F(SettingsMenu, AClickWhileTheMenuIsMarkedOpenOnlyClosesIt)
{
    auto& editor = openEditor();
    // Set without a notification, so the button is marked on while no menu has been opened.
    probe->menuButton().setToggleState(true, juce::dontSendNotification);
    editor.showSettingsMenu();
    EXPECT_FALSE(probe->menuButton().getToggleState());
    EXPECT_EQ(openMenus(), 0);
}

TEST_F(SettingsMenu, DarkModeSwitchesTheThemeAndTheFileAndOtherItemsKeepIt)
{
    auto& editor = openEditor();
    // 0 is what a JUCE popup menu reports when it is dismissed without a choice.
    for (int id : { 0, 3, 4 })
    {
        editor.settingsMenuItemChosen(id);
        EXPECT_FALSE(darkModeEnabled.load()) << "item " << id;
    }
    editor.settingsMenuItemChosen(1);
    EXPECT_TRUE(darkModeEnabled.load());
    EXPECT_EQ(TarquellLookAndFeel::getThemePrefsFile().loadFileAsString(), "dark");

    editor.settingsMenuItemChosen(1);
    EXPECT_FALSE(darkModeEnabled.load());
    EXPECT_EQ(TarquellLookAndFeel::getThemePrefsFile().loadFileAsString(), "light");
}

TEST_F(SettingsMenu, ManageAccountOpensTheAccountPageWithoutAShellAndOnlyAnHttpsOne)
{
    tq::test::StubLinkOpener opener;
    auto& editor = openEditor();
    // Puts the process-wide settings back on every way out of the test, a failed assertion
    // included.
    struct Settings
    {
        ~Settings() { tq::OnlineSettings::resetForProcess(); }
    } restore;

    tq::OnlineSettings settings;
    settings.accountPageUrl = "https://maker.example/dashboard\"; touch pwned";
    tq::OnlineSettings::setForProcess(settings);
    editor.settingsMenuItemChosen(4);
    EXPECT_EQ(opener.waitForArguments(300), "");

    settings.accountPageUrl = "https://maker.example/dashboard";
    tq::OnlineSettings::setForProcess(settings);
    editor.settingsMenuItemChosen(4);
    EXPECT_EQ(opener.waitForArguments(), "https://maker.example/dashboard\n");
}

// Closing the window while its menu is open must not leave the menu behind,
// and the menu's late answer must not reach the window that is gone. As in a
// host, the editor sits in a frame window that stays and keeps the focus.
TEST_F(SettingsMenu, ClosingTheWindowWithTheMenuOpenDismissesIt)
{
    tq::test::HostWindow host;
    if (!host.open())
        GTEST_SKIP() << "needs a display";

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "first window" : "a new window");
        auto& editor = openEditor();
        host.hold(editor);

        editor.showSettingsMenu();
        tq::test::pumpMessages(200);
        ASSERT_TRUE(probe->menuButton().getToggleState());
        ASSERT_GT(openMenus(), 0);

        probe.reset();
        window.reset();
        // Messages still queued for the menu are delivered here, with the window already gone.
        tq::test::pumpMessages(300);
        EXPECT_EQ(openMenus(), 0);
        // A late answer handled as item 1 would have switched the theme.
        EXPECT_FALSE(darkModeEnabled.load());
    }
}
} // namespace
