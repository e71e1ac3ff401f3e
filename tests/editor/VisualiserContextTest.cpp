/*
 * Opens the visualiser in a window of its own, lets it draw, and compares its render report, its
 * log lines and the pixels on the screen with what is expected. The fixture waits for a first
 * frame before a test body runs, so its tests start with a context in place. Waiting goes through
 * waitForFrames, which pumps messages and keeps the paint stamp fresh so that the context is not
 * let go meanwhile. The frame cost measurement and the broken shader test build their windows
 * themselves.
 */
#include "editor/EditorTestSupport.h"
#include "editor/ScreenPixels.h"
#include "editor/VisualiserWindow.h"
#include "support/LogTail.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <memory>

// The visualiser on a real OpenGL context: under Xvfb that is Mesa's software
// renderer, which gives a 3.2 core profile when asked for one.
namespace
{
using tq::test::VisualiserWindow;

// Compares channel by channel and leaves alpha out. The channels are bytes that widen to int
// before the subtraction, so a negative difference is handled: 10 against 12 gives -2, which fails
// at tolerance 1 and passes at 2.
bool sameColour(juce::Colour a, juce::Colour b, int tolerance = 1)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

juce::StringArray visualiserLines(const tq::test::LogTail& log)
{
    juce::StringArray lines;
    for (const auto& line : log.newLines())
        if (line.contains("Flubber"))
            lines.add(line);
    return lines;
}

class VisualiserContext : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves the window null and the test body does not run, but TearDown still
        // does, so it has to cope with a null window.
        if (!tq::test::displayAvailable())
            GTEST_SKIP() << "needs a display";
        window = std::make_unique<VisualiserWindow>();
        ASSERT_TRUE(window->waitForFrames(1)) << "no frame drawn";
    }

    void TearDown() override
    {
        // The window goes first so that nothing is drawing when the theme changes. The theme is
        // shared by the whole process, and dark mode left on would carry over into the next test.
        window.reset();
        if (darkModeEnabled.load())
            TarquellLookAndFeel::setDarkMode(false);
    }

    FlubberVisualizer& visualiser() { return window->visualiser; }
    const FlubberVisualizer::RenderReport& report() { return window->report(); }

    // Members are destroyed in reverse order, so the temporary data root is set up before the log
    // and the window and outlives both.
    tq::test::ScopedTempDataRoot root;
    tq::test::LogTail log;
    std::unique_ptr<VisualiserWindow> window;
};

TEST_F(VisualiserContext, IsARealCoreProfileOf3_2OrLaterWithBothProgramsLinkedAndNoErrorLine)
{
    // JUCE 7 falls back to a compatibility context, silently, when the core
    // request fails: the context itself is asked what it is.
    const int version = report().glMajor.load() * 10 + report().glMinor.load();
    // The version is major times ten plus minor: 3.2 gives 32 and 4.5 gives 45.
    EXPECT_GE(version, 32) << report().glMajor.load() << "." << report().glMinor.load();
    // Bit 0 of OpenGL's context profile mask marks a core profile; a compatibility profile sets
    // bit 1 instead, so a mask of 2 fails here.
    EXPECT_EQ(report().profileMask.load() & 1, 1)
        << "not a core profile: mask " << report().profileMask.load();
    EXPECT_TRUE(report().lightProgramReady.load());
    EXPECT_TRUE(report().darkProgramReady.load());
    EXPECT_EQ(report().contextsCreated.load(), 1);
    EXPECT_TRUE(visualiserLines(log).isEmpty()) << visualiserLines(log).joinIntoString("\n");
}

TEST_F(VisualiserContext, DrawsTheBlobInsideAnOvalOnColourZeroInBothThemes)
{
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        TarquellLookAndFeel::setDarkMode(dark);
        // Holds the number of contexts created so far, not of programs.
        const int programsBefore = report().contextsCreated.load();
        // Two frames, because one already under way when the theme changed may be counted first
        // with the old colours.
        ASSERT_TRUE(window->waitForFrames(2));
        EXPECT_EQ(report().contextsCreated.load(), programsBefore) << "a theme switch needs no new context";

        const auto pixels = tq::test::captureScreenArea(visualiser().getScreenBounds());
        ASSERT_TRUE(pixels.isValid());
        const auto background = themeColour(0);
        const int w = pixels.getWidth(), h = pixels.getHeight();
        // The corners lie outside the oval, so they must show plain colour zero.
        for (const auto corner : { juce::Point<int>{ 0, 0 }, { w - 1, 0 }, { 0, h - 1 }, { w - 1, h - 1 } })
            EXPECT_TRUE(sameColour(pixels.getPixelAt(corner.x, corner.y), background))
                << "corner " << corner.toString() << ": "
                << pixels.getPixelAt(corner.x, corner.y).toDisplayString(false) << " against "
                << background.toDisplayString(false);

        // The blob sits at the centre of the scene: green dominates there.
        const auto centre = pixels.getPixelAt(w / 2, h / 2);
        // The wider tolerance of 12 keeps a centre that is only slightly off the background from
        // passing as the blob.
        EXPECT_FALSE(sameColour(centre, background, 12)) << centre.toDisplayString(false);
        EXPECT_GT(centre.getGreen(), centre.getBlue()) << centre.toDisplayString(false);
    }
    EXPECT_TRUE(visualiserLines(log).isEmpty()) << visualiserLines(log).joinIntoString("\n");
}

TEST_F(VisualiserContext, LetsGoOfTheContextFiveSecondsAfterTheLastPaintAndCompilesAgainOnReturn)
{
    auto& v = visualiser();
    const auto now = juce::Time::getMillisecondCounter();

    // The stamp is backdated and the timer callback called by hand, which avoids a real five
    // second wait. No messages are pumped in between, so the window's paint cannot refresh the
    // stamp before it is read.
    v.lastEditorPaintMs = now - 4900;
    v.timerCallback();
    EXPECT_TRUE(v.isContextAttached()) << "still within five seconds";

    v.lastEditorPaintMs = now - 5100;
    v.timerCallback();
    EXPECT_FALSE(v.isContextAttached());
    EXPECT_EQ(report().contextsClosed.load(), 1) << "detaching closes the context at once";
    EXPECT_FALSE(report().lightProgramReady.load());

    // The clock is read afresh, since closing the context may have taken time that would make the
    // first reading too old.
    v.lastEditorPaintMs = juce::Time::getMillisecondCounter() - 1000;
    v.timerCallback();
    EXPECT_FALSE(v.isContextAttached()) << "between half a second and five: nothing changes";

    v.lastEditorPaintMs = juce::Time::getMillisecondCounter();
    v.timerCallback();
    EXPECT_TRUE(v.isContextAttached());
    ASSERT_TRUE(window->waitForFrames(1));
    // The count runs on across contexts: one from SetUp and one from attaching again.
    EXPECT_EQ(report().contextsCreated.load(), 2);
    EXPECT_TRUE(report().lightProgramReady.load());
    EXPECT_TRUE(report().darkProgramReady.load());
    EXPECT_TRUE(visualiserLines(log).isEmpty()) << visualiserLines(log).joinIntoString("\n");
}

TEST_F(VisualiserContext, DrawsNothingWhileHiddenAndAgainOnceShown)
{
    visualiser().setVisible(false);
    // Gives a frame that was under way when the visualiser was hidden time to finish before the
    // count is taken.
    tq::test::pumpMessages(100);
    const int framesHidden = report().framesDrawn.load();
    // Asks for a frame outright, so that an unchanged count shows hiding at work and not merely a
    // lack of requests.
    visualiser().triggerRepaint();
    tq::test::pumpMessages(200);
    EXPECT_EQ(report().framesDrawn.load(), framesHidden);

    visualiser().setVisible(true);
    EXPECT_TRUE(window->waitForFrames(1));
}

// Adds user and system time over all threads of the process. With 1 s and 500000 us of user time
// and 250000 us of system time it returns 1.75.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double)usage.ru_utime.tv_sec + (double)usage.ru_stime.tv_sec +
           ((double)usage.ru_utime.tv_usec + (double)usage.ru_stime.tv_usec) * 1.0e-6;
}

// A measurement rather than a check: run it by name with
// --gtest_also_run_disabled_tests. The visualiser at its size on the home page
// (the editor's layout gives it), frames drawn back to back; the process's CPU
// time covers the software renderer's worker threads too.
TEST(VisualiserFrameCost, DISABLED_AtTheHomePageSize)
{
    if (!tq::test::displayAvailable())
        GTEST_SKIP() << "needs a display";
    tq::test::ScopedTempDataRoot root;
    TarquellProcessor processor;
    juce::Rectangle<int> homeBounds;
    {
        // The editor exists only to lay the visualiser out, and is gone before the measuring
        // window opens.
        TarquellEditor editor(processor);
        homeBounds = TarquellEditorProbe(editor).visualiser().getBounds();
    }

    VisualiserWindow window(homeBounds.withPosition(40, 40));
    // Start-up work, such as compiling the shaders, falls into these first frames and stays out of
    // the measurement.
    ASSERT_TRUE(window.waitForFrames(2, 60000));
    constexpr int frames = 20;
    const double cpuBefore = processCpuSeconds();
    const double wallBefore = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE(window.waitForFrames(frames, 120000));
    const double cpu = processCpuSeconds() - cpuBefore;
    const double wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) * 0.001;
    // Seconds become milliseconds per frame: 2 s over 20 frames prints as 100.0 ms.
    std::cout << "visualiser " << homeBounds.getWidth() << " x " << homeBounds.getHeight() << ": "
              << juce::String(cpu / frames * 1000.0, 1) << " ms CPU per frame, "
              << juce::String(wall / frames * 1000.0, 1) << " ms wall per frame (" << frames << " frames)"
              << std::endl;
}
} // namespace

namespace
{
// A visualiser whose fragment sources do not compile, as on a driver that
// rejects them.
class BrokenShaderVisualiser : public FlubberVisualizer
{
public:
    using FlubberVisualizer::FlubberVisualizer;

protected:
    // The argument is ignored, so the light and the dark program both get a source that assigns to
    // an undeclared name and cannot compile.
    juce::String fragmentSource(bool) const override
    {
        return "#version 150\nvoid main() { undeclared = 1.0; }\n";
    }
};

TEST(VisualiserShaderFailure, LogsBothProgramsAndClearsEveryFrameToColourZero)
{
    if (!tq::test::displayAvailable())
        GTEST_SKIP() << "needs a display";
    tq::test::ScopedTempDataRoot root;
    tq::test::LogTail log;
    VisualiserWindow window({ 100, 100, 160, 100 }, [](ScopeRing* l, ScopeRing* r)
                            { return std::make_unique<BrokenShaderVisualiser>(l, r); });
    ASSERT_TRUE(window.waitForFrames(2));

    EXPECT_FALSE(window.report().lightProgramReady.load());
    EXPECT_FALSE(window.report().darkProgramReady.load());
    const auto lines = visualiserLines(log);
    // The escaped bytes are a dash in UTF-8, which needs fromUTF8 because JUCE expects plain ASCII
    // in an ordinary string literal.
    const auto summary =
        juce::String::fromUTF8(" shader compile failed \xe2\x80\x94 visualiser disabled until restart");
    int errorLines = 0, summaries = 0;
    for (const auto& line : lines)
    {
        errorLines += line.contains("Flubber fragment shader error: ") ? 1 : 0;
        // Only the end of the line is compared, so whatever the log puts in front does not matter.
        summaries +=
            line.endsWith("Flubber light" + summary) || line.endsWith("Flubber dark" + summary) ? 1 : 0;
    }
    EXPECT_EQ(errorLines, 2) << lines.joinIntoString("\n");
    EXPECT_EQ(summaries, 2) << lines.joinIntoString("\n");

    const auto pixels = tq::test::captureScreenArea(window.visualiser.getScreenBounds());
    ASSERT_TRUE(pixels.isValid());
    // The centre is checked as well as a corner, since that is where the blob would otherwise be.
    for (const auto at : { juce::Point<int>{ 0, 0 }, { pixels.getWidth() / 2, pixels.getHeight() / 2 } })
        EXPECT_TRUE(sameColour(pixels.getPixelAt(at.x, at.y), themeColour(0))) << at.toString();
}
} // namespace
