// The update banner: its box and layout, its buttons and every way of closing
// it, and how the editor shows it, hides it and hands it back.

#include "editor/EditorTestSupport.h"
#include "support/StubLinkOpener.h"

// Gives the tests access to the overlay's labels and buttons. It keeps only a reference, so the
// overlay must outlive it.
class UpdateOverlayProbe
{
public:
    explicit UpdateOverlayProbe(UpdateOverlay& o)
        : overlay(o)
    {
    }

    juce::Label& title() { return overlay.titleLabel; }
    juce::Label& notes() { return overlay.notesLabel; }
    juce::TextButton& skip() { return overlay.skipButton; }
    juce::TextButton& remind() { return overlay.remindButton; }
    juce::TextButton& download() { return overlay.downloadButton; }

private:
    UpdateOverlay& overlay;
};

namespace
{
using tq::UpdateChecker;

// Builds an offer of version 2.0.0. Tests pass empty notes to get the smaller box, or an empty
// second argument to leave the download button without an address.
UpdateChecker::UpdateInfo offer(const juce::String& notes = "Lighter on the processor.",
                                const juce::String& windowsUrl = "https://maker.example/download")
{
    return { "2.0.0", "https://maker.example/tarquell", windowsUrl, notes };
}

// A banner of its own in an editor-sized area; the process-wide checker's
// state goes into this test's data root, and any offer left pending is
// taken away again.
class UpdateBanner : public ::testing::Test
{
protected:
    UpdateBanner()
    {
        banner.setBounds(0, 0, 920, 615);
        banner.onDismiss = [this] { ++dismissals; };
    }

    // The body runs before the members are destroyed, so the temporary data root is still in place
    // when the offer is taken.
    ~UpdateBanner() override { UpdateChecker::getInstance().takePendingUpdate(); }

    void click(juce::Point<float> at) { banner.mouseDown(tq::test::mouseEventAt(banner, at)); }

    // Declared before the banner, so it is set up first and removed last.
    tq::test::ScopedTempDataRoot root;
    UpdateOverlay banner;
    UpdateOverlayProbe probe{ banner };
    int dismissals = 0;
};

TEST_F(UpdateBanner, BoxAndLayoutWithAndWithoutNotes)
{
    banner.setUpdateInfo(offer());
    EXPECT_EQ(probe.title().getText(), "Tarquell 2.0.0 is available");
    // The box is centred in 920 x 615: (920 - 500) / 2 = 210, and (615 - 168) / 2 = 223.5, cut to
    // 223.
    EXPECT_EQ(banner.getBoxBounds(), juce::Rectangle<int>(210, 223, 500, 168)); // x 210..710, y 223..391
    EXPECT_TRUE(probe.notes().isVisible());
    EXPECT_EQ(probe.notes().getBounds(), juce::Rectangle<int>(234, 271, 452, 20));
    EXPECT_EQ(probe.title().getBounds(), juce::Rectangle<int>(234, 243, 452, 24));
    // Three buttons of 144 with gaps of 10 fill the 452 pixels between the margins of 24, which
    // puts them at x = 234, 388 and 542.
    EXPECT_EQ(probe.skip().getBounds(), juce::Rectangle<int>(234, 223 + 120, 144, 28));
    EXPECT_EQ(probe.remind().getBounds(), juce::Rectangle<int>(388, 223 + 120, 144, 28));
    EXPECT_EQ(probe.download().getBounds(), juce::Rectangle<int>(542, 223 + 120, 144, 28));

    banner.setUpdateInfo(offer(""));
    const auto box = banner.getBoxBounds();
    // Without notes the box is 28 pixels lower in height, and the buttons move up by the same
    // amount, from 120 to 92 below its top. Centring then gives (615 - 140) / 2 = 237.5, cut to
    // 237.
    EXPECT_EQ(box, juce::Rectangle<int>(210, 237, 500, 140));
    EXPECT_FALSE(probe.notes().isVisible());
    EXPECT_EQ(probe.skip().getY(), box.getY() + 92);
    EXPECT_EQ(probe.skip().getButtonText(), "Skip this version");
    EXPECT_EQ(probe.remind().getButtonText(), "Remind me later");
    EXPECT_EQ(probe.download().getButtonText(), "Download now");
}

TEST_F(UpdateBanner, AClickOnTheDimmedAreaDismissesAndOneOnTheBoxDoesNot)
{
    banner.setUpdateInfo(offer());
    click({ 230.0f, 300.0f }); // the box's empty area
    EXPECT_EQ(dismissals, 0);
    click({ 100.0f, 100.0f });
    EXPECT_EQ(dismissals, 1);
    // One pixel to the left of the box, whose edge is at 210.
    click({ 209.0f, 300.0f });
    EXPECT_EQ(dismissals, 2);

    // Calling an empty std::function throws, so the banner has to test the hook before using it.
    banner.onDismiss = nullptr;
    click({ 100.0f, 100.0f }); // no hook: nothing happens
}

TEST_F(UpdateBanner, SkipAndRemindRecordTheChoiceAndDismiss)
{
    banner.setUpdateInfo(offer());
    probe.skip().onClick();
    // Read back through loadState, so this covers the stored choice and not just the click.
    EXPECT_EQ(UpdateChecker::getInstance().loadState().skippedVersion, "2.0.0");
    EXPECT_EQ(dismissals, 1);

    // Taken before the click, so the lower bound holds however long the click takes.
    const auto before = juce::Time::currentTimeMillis();
    probe.remind().onClick();
    EXPECT_GE(UpdateChecker::getInstance().loadState().snoozeUntilMs, before + UpdateChecker::snoozeMs);
    EXPECT_EQ(dismissals, 2);
}

TEST_F(UpdateBanner, DownloadOpensTheDownloadPageWithoutAShell)
{
    tq::test::StubLinkOpener opener;
    // Only the download address is empty and the offer's other link is still set, so this also
    // shows that the button does not fall back to it. The banner closes all the same.
    banner.setUpdateInfo(offer({}, ""));
    probe.download().onClick();
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(opener.waitForArguments(300), ""); // nothing to open

    banner.setUpdateInfo(offer());
    probe.download().onClick();
    EXPECT_EQ(dismissals, 2);
    EXPECT_EQ(opener.waitForArguments(), "https://maker.example/download\n");
}

TEST_F(UpdateBanner, ThemeColoursFollowThePalette)
{
    // Light comes last, so the process-wide palette is left as other tests expect it.
    for (const bool dark : { true, false })
    {
        TarquellLookAndFeel::setDarkMode(dark);
        // The labels and buttons hold colours of their own, so a change of palette reaches them
        // through this call.
        banner.applyThemeColours();
        EXPECT_EQ(probe.title().findColour(juce::Label::textColourId), themeColour(4));
        EXPECT_EQ(probe.notes().findColour(juce::Label::textColourId), themeColour(4).withAlpha(0.55f));
        EXPECT_EQ(probe.download().findColour(juce::TextButton::buttonColourId), themeColour(0));
        EXPECT_EQ(probe.skip().findColour(juce::TextButton::textColourOffId), themeColour(4));
        EXPECT_EQ(probe.remind().findColour(juce::TextButton::textColourOnId), themeColour(4));
    }
}

class EditorUpdateOffer : public tq::test::EditorTest
{
protected:
    ~EditorUpdateOffer() override { UpdateChecker::getInstance().takePendingUpdate(); }
};

TEST_F(EditorUpdateOffer, TheTimerShowsAnOfferOverTheWholeWindowAndDismissRestoresThePage)
{
    auto& editor = openEditor();
    auto& banner = probe->updateOverlay();
    // A tick with no offer pending must leave the banner hidden.
    editor.timerCallback();
    EXPECT_FALSE(banner.isVisible());

    UpdateChecker::getInstance().setPendingUpdate(offer());
    editor.timerCallback();
    ASSERT_TRUE(banner.isVisible());
    EXPECT_EQ(banner.getBounds(), editor.getLocalBounds());
    EXPECT_EQ(banner.getUpdateInfo().version, "2.0.0");
    EXPECT_FALSE(probe->visualiser().isVisible());
    // JUCE draws the last child on top, so the banner covers everything else in the window.
    EXPECT_EQ(editor.getChildren().getLast(), &banner);

    // The editor installs this hook itself. Calling it does what a click on the dimmed area or a
    // button would lead to.
    ASSERT_TRUE(banner.onDismiss != nullptr);
    banner.onDismiss();
    EXPECT_FALSE(banner.isVisible());
    EXPECT_TRUE(probe->visualiser().isVisible());
}

TEST_F(EditorUpdateOffer, ClosingTheWindowWithTheBannerShowingHandsTheOfferToTheNextWindow)
{
    openEditor().timerCallback();
    UpdateChecker::getInstance().setPendingUpdate(offer());
    window->timerCallback();
    ASSERT_TRUE(probe->updateOverlay().isVisible());

    // No new offer is set here. The one shown next can only be the first window's, handed back to
    // the checker when that window closed. The probe is read again afterwards because it now has
    // to refer to the new window.
    auto& editor = openEditor(); // replaces the first window
    editor.timerCallback();
    ASSERT_TRUE(probe->updateOverlay().isVisible());
    EXPECT_EQ(probe->updateOverlay().getUpdateInfo().version, "2.0.0");
}

TEST_F(EditorUpdateOffer, ASkippedOfferIsNotShown)
{
    auto& editor = openEditor();
    // The version must equal the one offer() carries, since that is how a skipped offer is
    // recognised.
    UpdateChecker::getInstance().skipVersion("2.0.0");
    UpdateChecker::getInstance().setPendingUpdate(offer());
    editor.timerCallback();
    EXPECT_FALSE(probe->updateOverlay().isVisible());
}

TEST_F(EditorUpdateOffer, ASwitchOfThemeRecoloursTheShownBanner)
{
    auto& editor = openEditor();
    UpdateChecker::getInstance().setPendingUpdate(offer());
    editor.timerCallback();
    UpdateOverlayProbe bannerProbe(probe->updateOverlay());

    // applyThemeColours is not called here, so the editor has to pass the switch on to a banner
    // that is already showing.
    editor.settingsMenuItemChosen(1); // Dark Mode
    EXPECT_EQ(bannerProbe.title().findColour(juce::Label::textColourId), themeColour(4));
    EXPECT_EQ(bannerProbe.download().findColour(juce::TextButton::buttonColourId), themeColour(0));
}

} // namespace
