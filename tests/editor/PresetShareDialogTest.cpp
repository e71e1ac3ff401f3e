// The preset overlay's share dialog against the fake preset service: which
// presets it opens for, what reaches the service, and how its answers become
// the status toast without ever closing a dialog they do not belong to.

#include "editor/PresetProbes.h"
#include "services/CloudTestRig.h"

using namespace tq::test;

namespace
{
const juce::String sharedPackUuid = "0f0e0d0c0b0a09080706050403020100";
const juce::String noUuidText =
    juce::String::fromUTF8("This preset has no cloud UUID yet \xe2\x80\x94 save it first.");
} // namespace

class PresetShareDialog : public CloudTestRig
{
protected:
    void SetUp() override
    {
        CloudTestRig::SetUp();
        // Saved before the service is attached: these saves upload nothing.
        ASSERT_TRUE(processor.saveUserPreset("Deep Bass", "Bass"));
        writePreset("No Uuid", {});
        const auto traded = writePreset("Traded", sharedPackUuid);
        traded.replaceWithText(traded.loadFileAsString().replace("pack=\"User\"", "pack=\"Shared\""));

        processor.cloud = makeManager();
        processor.scanPresets();
        overlay = std::make_unique<PresetOverlay>(processor, &filter);
        overlay->setBounds(0, 0, 912, 577);
        overlay->open();
        probe = std::make_unique<PresetOverlayProbe>(*overlay);
        processor.statusMessage.clear();
    }

    void TearDown() override
    {
        probe.reset();
        overlay.reset();
    }

    void rightClickCard(const juce::String& name)
    {
        const int card = probe->cardNamed(processor, name);
        ASSERT_GE(card, 0) << name;
        probe->rightClick(probe->body(card));
    }

    juce::String takeStatus()
    {
        auto status = processor.statusMessage;
        processor.statusMessage.clear();
        return status;
    }

    // Waits until a result has reached the status message.
    bool waitForStatus()
    {
        return waitFor([this] { return processor.statusMessage.isNotEmpty(); });
    }

    juce::Array<juce::var> sends() { return service.requestsTo("POST", "/sharing/send"); }

    static juce::var delayed(double seconds)
    {
        return juce::Array<juce::var>{ jsonObject({ { "delay", seconds }, { "pass", true } }) };
    }

    PresetFilterState filter;
    std::unique_ptr<PresetOverlay> overlay;
    std::unique_ptr<PresetOverlayProbe> probe;
};

TEST_F(PresetShareDialog, OpensOnlyForTheUsersOwnPresetsWithACloudUuidAndAnAccount)
{
    rightClickCard(probe->cardNames(processor)[0]); // a factory preset
    rightClickCard("Traded");                       // a user preset of another pack
    EXPECT_FALSE(probe->shareDialogOpen());
    EXPECT_EQ(takeStatus(), "");

    rightClickCard("No Uuid");
    EXPECT_FALSE(probe->shareDialogOpen());
    EXPECT_EQ(takeStatus(), noUuidText);

    credentials->set(credentials->accountName, {});
    rightClickCard("Deep Bass");
    EXPECT_FALSE(probe->shareDialogOpen());
    EXPECT_TRUE(takeStatus().containsIgnoreCase("account"));

    credentials->set(credentials->accountName, "tester");
    rightClickCard("Deep Bass");
    ASSERT_TRUE(probe->shareDialogOpen());
    EXPECT_EQ(probe->shareName(), "Deep Bass");
    ASSERT_NE(probe->usernameField(), nullptr);
    EXPECT_TRUE(probe->usernameField()->isVisible());
    EXPECT_TRUE(probe->usernameField()->isEmpty());

    // While it is open it has the mouse: a click beside it closes it and
    // loads nothing.
    const int loaded = processor.presetIndex;
    probe->click({ 4, 560 });
    EXPECT_FALSE(probe->shareDialogOpen());
    EXPECT_FALSE(probe->usernameField()->isVisible());
    EXPECT_EQ(processor.presetIndex, loaded);
    EXPECT_TRUE(sends().isEmpty());
}

TEST_F(PresetShareDialog, TheServicesAnswerBecomesTheToastAndClosesTheDialog)
{
    const juce::String oddName{ "o\"neil \\ {x}" };
    service.configure(
        jsonObject({ { "users", juce::Array<juce::var>{ juce::var("alice"), juce::var(oddName) } } }));

    const struct
    {
        const char* typed;
        juce::String recipient; // as the service receives it
        juce::var script;       // void: the service's own answer
        juce::String toast;
    } cases[] = {
        { "  @alice ", "alice", {}, "Sent to @alice." },
        { "@@alice", "@alice", {}, "User not found." }, // only one at-sign goes
        { "carol", "carol",
          juce::Array<juce::var>{ jsonObject(
              { { "status", 404 }, { "json", jsonObject({ { "error", "No such user: carol" } }) } }) },
          "No such user: carol" },
        { "alice", "alice",
          juce::Array<juce::var>{ jsonObject(
              { { "status", 400 }, { "json", jsonObject({ { "error", "Preset is not yours" } }) } }) },
          "Preset is not yours" },
        { "o\"neil \\ {x}", oddName, {}, "Sent to @" + oddName + "." },
    };

    for (const auto& c : cases)
    {
        if (!c.script.isVoid())
            service.script("POST /sharing/send", c.script);
        rightClickCard("Deep Bass");
        ASSERT_TRUE(probe->shareDialogOpen());

        const auto before = sends().size();
        probe->sendTo(c.typed);
        ASSERT_TRUE(waitForStatus()) << c.typed;
        EXPECT_EQ(takeStatus(), c.toast) << c.typed;
        EXPECT_FALSE(probe->shareDialogOpen()) << c.typed;

        // The name travels only inside the JSON body, whole.
        const auto sent = sends();
        ASSERT_EQ(sent.size(), before + 1) << c.typed;
        const auto& request = sent.getLast();
        EXPECT_EQ(juce::JSON::parse(request["body"].toString())["recipientUsername"].toString(), c.recipient);
        EXPECT_EQ(request["path"].toString(), "/sharing/send");
    }
}

TEST_F(PresetShareDialog, NothingIsSentWithoutARecipientOrTwiceWhileSending)
{
    rightClickCard("Deep Bass");
    for (const auto* blank : { "", "   ", "@", " @ " })
    {
        probe->sendTo(blank);
        EXPECT_EQ(probe->shareStatus(), "Enter a username.") << blank;
        EXPECT_FALSE(probe->shareSending());
    }
    pumpMessages(100);
    EXPECT_TRUE(sends().isEmpty());

    service.script("POST /sharing/send", delayed(0.8));
    probe->sendTo("alice");
    EXPECT_TRUE(probe->shareSending());
    EXPECT_EQ(probe->shareStatus(), "Sending...");

    // Return, Send and Cancel all do nothing while the request is under way.
    probe->sendTo("bob");
    probe->click(probe->shareSendButton().getCentre());
    probe->click(probe->shareCancelButton().getCentre());
    EXPECT_TRUE(probe->shareDialogOpen());

    ASSERT_TRUE(waitForStatus());
    EXPECT_EQ(takeStatus(), "Sent to @alice.");
    ASSERT_TRUE(settle(managerOf(processor)));
    EXPECT_EQ(sends().size(), 1);
}

TEST_F(PresetShareDialog, ALateResultIsShownButNeverClosesANewerDialog)
{
    service.script("POST /sharing/send", delayed(0.8));
    rightClickCard("Deep Bass");
    probe->sendTo("alice");

    // Escape closes even while sending; the dialog is then opened anew.
    probe->pressEscape();
    EXPECT_FALSE(probe->shareDialogOpen());
    rightClickCard("Deep Bass");
    ASSERT_TRUE(probe->shareDialogOpen());
    EXPECT_FALSE(probe->shareSending());

    ASSERT_TRUE(waitForStatus());
    EXPECT_EQ(takeStatus(), "Sent to @alice.");
    EXPECT_TRUE(probe->shareDialogOpen());
    EXPECT_TRUE(probe->usernameField()->isVisible());

    // The new dialog's own send still closes it.
    probe->sendTo("bob");
    ASSERT_TRUE(waitForStatus());
    EXPECT_EQ(takeStatus(), "Sent to @bob.");
    EXPECT_FALSE(probe->shareDialogOpen());
}

TEST_F(PresetShareDialog, AResultArrivingAfterTheOverlayIsGoneIsDropped)
{
    service.script("POST /sharing/send", delayed(0.5));
    rightClickCard("Deep Bass");
    probe->sendTo("alice");
    probe.reset();
    overlay.reset();

    ASSERT_TRUE(settle(managerOf(processor)));
    pumpMessages(50);
    EXPECT_EQ(processor.statusMessage, "");
    EXPECT_EQ(sends().size(), 1);
}
