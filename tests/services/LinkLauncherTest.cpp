// Links reach the browser's opener as one argument, never through a shell.

#include "services/LinkLauncher.h"
#include "support/StubLinkOpener.h"

#include <gtest/gtest.h>

namespace
{
// The opener is a stub, run with the working folder in the stub's fresh
// folder, where a shell fed "touch pwned" would leave its file.
class LinkLauncherRig : public ::testing::Test
{
protected:
    // The working folder belongs to the whole process, so the old one is kept for TearDown to
    // restore. A relative "touch pwned" run by a shell would then write where strayFiles() looks.
    void SetUp() override
    {
        previousFolder = juce::File::getCurrentWorkingDirectory();
        opener.folder().setAsCurrentWorkingDirectory();
    }

    // Runs while the opener member still exists, so the process has left the stub's folder before
    // the stub is destroyed.
    void TearDown() override { previousFolder.setAsCurrentWorkingDirectory(); }

    // Looks at the top level only and skips the stub's own files, so whatever remains was written
    // by something else.
    juce::Array<juce::File> strayFiles() const
    {
        juce::Array<juce::File> stray;
        for (const auto& entry : juce::RangedDirectoryIterator(opener.folder(), false, "*"))
            if (!opener.isOwnFile(entry.getFile()))
                stray.add(entry.getFile());
        return stray;
    }

    tq::test::StubLinkOpener opener;
    juce::File previousFolder;
};

TEST(LinkValidation, OnlyWellFormedHttpsLinksPass)
{
    // The refused rows mostly differ from a valid link in one detail. A percent sign needs two hex
    // digits, for instance: %20 passes, while %2 and %zz fail.
    const struct
    {
        const char* url;
        bool openable;
    } cases[] = {
        { "https://maker.example/dashboard", true },
        { "https://maker.example", true },
        { "https://maker.example:8443/a/b?x=1&y=%20z#top", true },
        { "https://127.0.0.1/x", true },
        { "https://[::1]:443/x", true },
        { "https://maker.example/a;b$(c)", true }, // legal characters; no shell ever sees them
        { "http://maker.example/dashboard", false },
        { "HTTPS://maker.example/", false },
        { "https://", false },
        { "https:///path", false },
        { "https://maker.example/a b", false },
        { "https://maker.example/\"; touch pwned", false },
        { "https://maker.example/a\tb", false },
        { "https://maker.example/a\nb", false },
        { "https://maker.example/a\"b", false },
        { "https://maker.example/a`b`", false },
        { "https://maker.example/a<b>", false },
        { "https://maker.example/a%2", false },
        { "https://maker.example/a%zz", false },
        { "https://user:pw@maker.example/", false },
        { "https://maker.example:/", false },
        { "https://maker.example:99999999/", false },
        { "https://-maker.example/", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(tq::isOpenableWebLink(c.url), c.openable) << c.url;

    EXPECT_FALSE(tq::isOpenableWebLink(juce::String::fromUTF8("https://maker.example/caf\xc3\xa9")));
    // Every character is legal here, so the length of 2122 characters is the reason for refusal.
    EXPECT_FALSE(tq::isOpenableWebLink("https://maker.example/" + juce::String::repeatedString("a", 2100)));
}

TEST_F(LinkLauncherRig, TheOpenerGetsTheLinkAsItsOneArgument)
{
    // A shell expands $IFS to white space, so this link carries touch commands without containing
    // a space itself. It therefore passes validation and puts the launch itself to the test.
    const juce::String url = "https://maker.example/a;touch$IFS'pwned'&b=$(touch$IFS'pwned2')&c=x'y'";
    ASSERT_TRUE(tq::isOpenableWebLink(url));
    ASSERT_TRUE(tq::LinkLauncher::openInBrowser(url));
    // The stub must report the link unchanged, followed by one line feed. A link that was split,
    // expanded or stripped of its quotes would not match.
    EXPECT_EQ(opener.waitForArguments(), url + "\n");
    // The message is evaluated only when the check fails, so the first entry is read when there is
    // one.
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles()[0].getFullPathName();
}

TEST_F(LinkLauncherRig, AQuoteBreakingLinkIsRefusedAndRunsNothing)
{
    EXPECT_FALSE(tq::LinkLauncher::openInBrowser("https://maker.example/\"; touch pwned"));
    // Single quotes and semicolons are legal, as the test above shows, so the spaces are what rule
    // this link out.
    EXPECT_FALSE(tq::LinkLauncher::openInBrowser("https://maker.example/'; touch pwned; '"));
    EXPECT_FALSE(tq::LinkLauncher::openInBrowser(""));
    // Nothing should arrive, so this wait is expected to run out. It also gives a wrongly started
    // opener time to show itself before the folder is checked.
    EXPECT_EQ(opener.waitForArguments(200), "");
    EXPECT_TRUE(strayFiles().isEmpty());
}

TEST_F(LinkLauncherRig, AMissingOpenerIsReportedNotRun)
{
    // The link used below is well formed, so a false result comes from the program that cannot be
    // started.
    tq::LinkLauncher::setProgramForProcess("tarquell-no-such-opener");
    EXPECT_FALSE(tq::LinkLauncher::openInBrowser("https://maker.example/"));
}

} // namespace
