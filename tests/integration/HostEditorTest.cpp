#include <gtest/gtest.h>

#include "support/HostProcess.h"
#include "support/HostRunFixture.h"

#include <juce_graphics/juce_graphics.h>

// Opens the freshly built bundle's editor through the headless host, in a
// real window on an X display, and checks what the host gets out of it. Each
// run gets a virtual display of its own, as the host moves the pointer and
// clicks, and captures what the screen shows of its window.

namespace
{
using tq::test::describe;
using tq::test::HostOutput;
using tq::test::runHost;
using tq::test::runHostOnOwnDisplay;
using tq::test::ScopedEnvironmentVariable;

const juce::String pluginBundle = tq::test::builtBundle().getFullPathName();

struct Palette
{
    juce::uint32 surface;       // colour 0
    juce::uint32 sectionHeader; // colour 8
};

constexpr Palette lightPalette{ 0xffe0e5ec, 0xffc4cad4 };
constexpr Palette darkPalette{ 0xff2e3440, 0xff3b4252 };

const Palette& paletteOf(const juce::String& theme)
{
    return theme == "dark" ? darkPalette : lightPalette;
}

// Corners that no control's shadow reaches on either page.
const juce::Point<int> windowCorners[]{ { 919, 0 }, { 0, 614 } };

// Points in the header strips of the first section frames (frame 0 at
// (4, 34, 300, 163), frame 7 at (616, 34, 300, 332)), left of the centred
// caption and clear of the padlock at the right end.
const juce::Point<int> sectionHeaderPoints[]{ { 40, 42 }, { 652, 42 } };

juce::String hex(juce::Colour colour)
{
    return "0x" + juce::String::toHexString((int)colour.getARGB()).paddedLeft('0', 8);
}

using HostEditorTest = tq::test::HostRunFixture;

TEST_F(HostEditorTest, ScreenshotsOfBothPagesInBothThemesShowTheThemesPalette)
{
    if (!tq::test::canRunHostOnOwnDisplay())
        GTEST_SKIP() << "needs Xvfb for a display of its own";

    for (const juce::String theme : { "light", "dark" })
        for (const juce::String page : { "home", "advanced" })
        {
            SCOPED_TRACE((theme + " " + page).toStdString());
            const auto png = work.getChildFile(page + "-" + theme + ".png");
            const auto run = runHostOnOwnDisplay(
                { pluginBundle, "--theme", theme, "--page", page, "--screenshot", png.getFullPathName() },
                HostOutput::withErrors);
            ASSERT_EQ(run.exitCode, 0) << describe(run);
            ASSERT_TRUE(run.output.contains(png.getFullPathName())) << run.output;

            const auto image = juce::ImageFileFormat::loadFrom(png);
            ASSERT_TRUE(image.isValid()) << "not a readable image";
            EXPECT_EQ(image.getWidth(), 920);
            EXPECT_EQ(image.getHeight(), 615);

            const auto& palette = paletteOf(theme);
            for (const auto corner : windowCorners)
                EXPECT_EQ(hex(image.getPixelAt(corner.x, corner.y)), hex(juce::Colour(palette.surface)))
                    << "corner " << corner.toString();

            // The headers are drawn on the advanced page only, so this also
            // shows that the click on the page button reached the editor.
            for (const auto point : sectionHeaderPoints)
            {
                const auto expected = page == "advanced" ? palette.sectionHeader : palette.surface;
                EXPECT_EQ(hex(image.getPixelAt(point.x, point.y)), hex(juce::Colour(expected)))
                    << "header point " << point.toString();
            }
        }
}

TEST_F(HostEditorTest, WithoutADataRootTheEditorsFilesStayOutOfTheHomeFolder)
{
    if (!tq::test::canRunHostOnOwnDisplay())
        GTEST_SKIP() << "needs Xvfb for a display of its own";

    const auto home = work.getChildFile("home");
    ASSERT_TRUE(home.createDirectory());
    const ScopedEnvironmentVariable noDataRoot("TARQUELL_DATA_ROOT", {});
    const ScopedEnvironmentVariable otherHome("HOME", home.getFullPathName());

    const auto png = work.getChildFile("dark.png");
    const auto run = runHostOnOwnDisplay(
        { pluginBundle, "--theme", "dark", "--screenshot", png.getFullPathName() }, HostOutput::withErrors);
    ASSERT_EQ(run.exitCode, 0) << describe(run);

    EXPECT_EQ(home.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles),
              0);
    EXPECT_FALSE(home.getChildFile(".config").exists());

    // The theme went where the plug-in looked for it: the temporary root.
    const auto image = juce::ImageFileFormat::loadFrom(png);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(hex(image.getPixelAt(0, 614)), hex(juce::Colour(darkPalette.surface)));
}

TEST_F(HostEditorTest, IdleCostPrintsTheEditorTheHostFloorAndTheirDifference)
{
    if (!tq::test::canRunHostOnOwnDisplay())
        GTEST_SKIP() << "needs Xvfb for a display of its own";

    const auto run = runHostOnOwnDisplay({ pluginBundle, "--idle-cost", "1" }, HostOutput::withErrors);
    ASSERT_EQ(run.exitCode, 0) << describe(run);

    // "Idle cost: 0.52% of one core on the message thread (whole process
    // 1.10%) over 1.0 s with the editor open", then the same figures as
    // "Host floor: ..." for the empty window and "Editor's cost: ..." for
    // the difference, which noise may make negative.
    struct Figures
    {
        double thread = 0.0, process = 0.0;
    };
    auto figuresOf = [&run](const juce::String& prefix, bool mayBeNegative, Figures& figures)
    {
        const auto line =
            run.output.fromFirstOccurrenceOf(prefix, false, false).upToFirstOccurrenceOf("\n", false, false);
        ASSERT_TRUE(line.isNotEmpty()) << prefix << " missing from: " << run.output;
        EXPECT_TRUE(line.contains("% of one core on the message thread (whole process ")) << line;
        const auto threadShare = line.upToFirstOccurrenceOf("%", false, false);
        const auto processShare = line.fromFirstOccurrenceOf("(whole process ", false, false)
                                      .upToFirstOccurrenceOf("%", false, false);
        for (const auto& share : { threadShare, processShare })
        {
            const auto digits = mayBeNegative ? share.trimCharactersAtStart("-") : share;
            EXPECT_TRUE(digits.containsOnly("0123456789.") && digits.containsAnyOf("0123456789")) << line;
            if (!mayBeNegative)
                EXPECT_GE(share.getDoubleValue(), 0.0) << line;
        }
        figures = { threadShare.getDoubleValue(), processShare.getDoubleValue() };
    };

    Figures withEditor, floor, editor;
    figuresOf("Idle cost: ", false, withEditor);
    figuresOf("Host floor: ", false, floor);
    figuresOf("Editor's cost: ", true, editor);
    EXPECT_LE(withEditor.thread, withEditor.process + 0.5);
    EXPECT_LE(floor.thread, floor.process + 0.5);
    // Printed to two places each.
    EXPECT_NEAR(editor.thread, withEditor.thread - floor.thread, 0.016);
    EXPECT_NEAR(editor.process, withEditor.process - floor.process, 0.016);
    EXPECT_TRUE(run.output.contains("the same window showing an empty 920 x 615 component instead"))
        << run.output;
}

TEST_F(HostEditorTest, EditorActionsWithoutADisplayFailWithOneErrorLine)
{
    const ScopedEnvironmentVariable noDisplay("DISPLAY", {});
    const auto png = work.getChildFile("none.png");

    for (const auto& args : { juce::StringArray{ pluginBundle, "--screenshot", png.getFullPathName() },
                              juce::StringArray{ pluginBundle, "--idle-cost", "1" } })
    {
        SCOPED_TRACE(args.joinIntoString(" ").toStdString());
        const auto run = runHost(args, HostOutput::withErrors);
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        const auto lines = juce::StringArray::fromLines(run.output.trim());
        ASSERT_EQ(lines.size(), 1) << run.output;
        EXPECT_TRUE(lines[0].startsWith("tarquell-host: error: no X display")) << lines[0];
        EXPECT_FALSE(png.exists());
    }
}
} // namespace
