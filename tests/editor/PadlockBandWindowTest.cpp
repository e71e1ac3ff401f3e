#include "editor/HostWindow.h"

#include "support/MessageLoop.h"

namespace
{
// The component that receives each mouse press inside a parent, whichever
// of its descendants JUCE picks.
struct PressRecorder : juce::MouseListener
{
    explicit PressRecorder(juce::Component& c)
        : watched(c)
    {
        watched.addMouseListener(this, true);
    }
    ~PressRecorder() override { watched.removeMouseListener(this); }
    void mouseDown(const juce::MouseEvent& e) override { lastPressed = e.eventComponent; }

    juce::Component& watched;
    juce::Component* lastPressed = nullptr;
};

// Padlock clicks in the real window, where JUCE decides from the window's
// coordinates which component a press reaches: the editor has to get the
// presses of the band even though each section panel sits right below it.
class PadlockBandInWindow : public tq::test::WindowedEditorTest
{
protected:
    void SetUp() override
    {
        WindowedEditorTest::SetUp();
        if (IsSkipped())
            return;
        presses = std::make_unique<PressRecorder>(*window);
    }

    void TearDown() override
    {
        presses.reset();
        WindowedEditorTest::TearDown();
    }

    // A press and release at a point of the editor; returns what got it.
    juce::Component* clickAt(juce::Point<float> inEditor)
    {
        presses->lastPressed = nullptr;
        host.click(host.inWindow(*window, inEditor));
        tq::test::pumpMessages(20);
        return presses->lastPressed;
    }

    std::unique_ptr<PressRecorder> presses;
};

TEST_F(PadlockBandInWindow, PressesInTheBandReachTheEditorAndToggleTheFramesLock)
{
    auto& editor = *window;
    editor.setAdvancedPage(true);
    tq::test::pumpMessages(50);

    struct Case
    {
        const char* what;
        float dx, dy; // from the frame's top-right corner
        bool toggles;
        bool reachesEditor; // else the control in the panel's corner below
    };
    const Case cases[] = {
        { "one pixel above the frame", -10, -1, true, true },
        { "the padlock's box", -11, 8, true, true },
        { "the column's left edge, last row of the caption strip", -20, 15, true, true },
        { "two pixels from the right edge", -2, 8, false, true },
        // The band's last row is the panel's first: a press there stays with
        // the panel's control, which a padlock never takes from it.
        { "the first row of the panel", -10, 16, false, false },
    };

    int expectedMask = 0;
    for (int frame : { 0, 4, 9 })
    {
        // A control the section places in its top-right corner, as the
        // sections' knobs and buttons will be: it keeps its own presses.
        auto& panel = probe->panel(frame);
        juce::Component cornerControl;
        cornerControl.setBounds(panel.getWidth() - 24, 0, 24, 24);
        panel.addAndMakeVisible(cornerControl);

        const auto bounds = probe->frame(frame);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String("frame ") + juce::String(frame) + ", " + c.what);
            const juce::Point<float> at{ (float)bounds.getRight() + c.dx, (float)bounds.getY() + c.dy };
            auto* receiver = clickAt(at);
            EXPECT_EQ(receiver, c.reachesEditor ? static_cast<juce::Component*>(&editor) : &cornerControl);
            if (c.toggles)
                expectedMask ^= 1 << frame;
            EXPECT_EQ(editor.getLockMask(), expectedMask);
        }
    }
    EXPECT_EQ(expectedMask, (1 << 0) | (1 << 4) | (1 << 9)) << "three toggles per frame leave each locked";
}

TEST_F(PadlockBandInWindow, NothingTogglesOnTheHomePageOrUnderThePresetOverlay)
{
    auto& editor = *window;
    // The "LFO" padlock, and the row above "Mod 1 → 2", which lies below the
    // top bar and above the content area, so it reaches the editor itself.
    const juce::Point<float> lfoPadlock{ 599, 118 }, aboveFirstFrame{ 294, 33 };

    struct Case
    {
        const char* what;
        std::function<void()> show;
        juce::Point<float> at;
        std::function<juce::Component*()> receiver;
    };
    const std::vector<Case> cases = {
        // The visualiser lets clicks through to the window, where the home
        // page has no padlock to toggle.
        { "home page, over the visualiser", [&] { editor.setAdvancedPage(false); }, lfoPadlock,
          [&] { return &editor; } },
        { "home page, above the content", [&] { editor.setAdvancedPage(false); }, aboveFirstFrame,
          [&] { return &editor; } },
        { "preset overlay, over it",
          [&]
          {
              editor.setAdvancedPage(true);
              editor.showPresetOverlay(true);
          },
          lfoPadlock, [&] { return &probe->presetOverlay(); } },
        { "preset overlay, above it",
          [&]
          {
              editor.setAdvancedPage(true);
              editor.showPresetOverlay(true);
          },
          aboveFirstFrame, [&] { return &editor; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.show();
        tq::test::pumpMessages(30);
        EXPECT_EQ(clickAt(c.at), c.receiver());
        EXPECT_EQ(editor.getLockMask(), 0);
    }

    // Closing the overlay gives the padlocks back.
    editor.showPresetOverlay(false);
    clickAt(lfoPadlock);
    EXPECT_EQ(editor.getLockMask(), 1 << 4);
}
} // namespace
