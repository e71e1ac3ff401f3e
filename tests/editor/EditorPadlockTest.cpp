/*
 * Sends mouse presses straight to the editor window and checks which bits of its lock mask they
 * toggle, then checks the painted result pixel by pixel. Positions are in window coordinates. The
 * mask holds one bit per section frame, numbered as in the probe's frame(i), so "LFO", frame 4,
 * owns the value 16. Each test opens its own window and switches it to the advanced page first,
 * because padlocks take no clicks on the home page.
 */
#include "editor/EditorTestSupport.h"

namespace
{
class EditorPadlocks : public tq::test::EditorTest
{
protected:
    void click(juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        window->mouseDown(tq::test::mouseEventAt(*window, at, mods, at));
    }

    // Renders the window afresh on each call, so a state change shows at once and no pending
    // repaint has to be delivered first.
    juce::Colour pixel(int x, int y)
    {
        return window->createComponentSnapshot({ x, y, 1, 1 }).getPixelAt(0, 0);
    }

    // Blending may round a channel by one.
    static bool near(juce::Colour a, juce::Colour b)
    {
        auto close = [](juce::uint8 x, juce::uint8 y) { return std::abs((int)x - (int)y) <= 1; };
        return close(a.getRed(), b.getRed()) && close(a.getGreen(), b.getGreen()) &&
               close(a.getBlue(), b.getBlue()) && close(a.getAlpha(), b.getAlpha());
    }
};

// The "LFO" frame is (310, 110, 300, 170): its padlock column is x 590..607
// and the band y 109..126.
TEST_F(EditorPadlocks, TheHitBandReachesOnePixelAboveTheFrameAndStopsTwoPixelsFromItsRight)
{
    auto& editor = openEditor();
    editor.setAdvancedPage(true);
    struct Case
    {
        float x, y;
        bool toggles;
    };
    // The frame's right edge is 310 + 300 = 610, so the column runs from 590 up to but not
    // including 608. The band runs from 109 up to but not including 127. The half-pixel rows pin
    // down on which side each limit falls.
    const Case cases[] = {
        { 600, 109, true },                                                 // one pixel above the top edge
        { 600, 108, false },                                                // two above
        { 590, 115, true },                                                 // right - 20
        { 589.5f, 115, false }, { 607.5f, 115, true }, { 608, 115, false }, // right - 2
        { 600, 126.5f, true }, // the first row below the caption strip
        { 600, 127, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.x) + ", " + juce::String(c.y));
        click({ c.x, c.y });
        EXPECT_EQ(editor.getLockMask(), c.toggles ? 1 << 4 : 0);
        if (c.toggles)
        {
            // The second click also returns the mask to 0, so that each row starts from the same
            // state.
            click({ c.x, c.y });
            EXPECT_EQ(editor.getLockMask(), 0) << "a second click clears the bit";
        }
    }
}

TEST_F(EditorPadlocks, EachFramesPadlockTogglesItsOwnBitOnlyOnTheAdvancedPageWithTheLeftButton)
{
    auto& editor = openEditor();
    editor.setAdvancedPage(true);
    int expected = 0;
    for (int i = 0; i < 10; ++i)
    {
        const auto frame = probe->frame(i);
        // Ten pixels left of the right edge and eight below the top lies inside the hit area; for
        // "LFO" this gives (600, 118).
        click({ (float)frame.getRight() - 10.0f, (float)frame.getY() + 8.0f });
        expected |= 1 << i;
        EXPECT_EQ(editor.getLockMask(), expected) << "frame " << i;
    }

    // All ten bits are set by now, so a right click that was wrongly accepted would clear bit 4
    // and turn 1023 into 1007.
    const juce::Point<float> lfoPadlock{ 600, 118 };
    click(lfoPadlock, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(editor.getLockMask(), expected) << "right button";

    editor.showPresetOverlay(true);
    click(lfoPadlock);
    editor.showPresetOverlay(false);
    editor.showSaveOverlay(true);
    click(lfoPadlock);
    editor.showSaveOverlay(false);
    EXPECT_EQ(editor.getLockMask(), expected) << "an overlay covers the padlocks";

    editor.setAdvancedPage(false);
    click(lfoPadlock);
    EXPECT_EQ(editor.getLockMask(), expected) << "home page";
}

TEST_F(EditorPadlocks, ALockedPadlockIsDrawnInTheAccentAndTheOverlayHidesTheFrames)
{
    auto& editor = openEditor();
    editor.setAdvancedPage(true);
    // The padlock body of "LFO" spans (594, 117.5) to (604, 123); the caption
    // strip of "Effects" is the top 16 pixels of (616, 34, 300, 332).
    const int bodyX = 599, bodyY = 120;
    const int stripX = 636, stripY = 42;

    EXPECT_FALSE(near(pixel(bodyX, bodyY), themeColour(5)));
    EXPECT_EQ(pixel(stripX, stripY), themeColour(8));

    editor.mouseDown(
        tq::test::mouseEventAt(editor, { 600, 118 }, juce::ModifierKeys::leftButtonModifier, { 600, 118 }));
    EXPECT_TRUE(near(pixel(bodyX, bodyY), themeColour(5)));

    editor.showPresetOverlay(true); // its cards lie where the padlock was
    EXPECT_EQ(pixel(stripX, stripY), themeColour(0));
    EXPECT_FALSE(near(pixel(bodyX, bodyY), themeColour(5)));
    editor.showPresetOverlay(false);
    // Closing the overlay brings back the strip and the accent padlock, so the lock outlives the
    // overlay.
    EXPECT_EQ(pixel(stripX, stripY), themeColour(8));
    EXPECT_TRUE(near(pixel(bodyX, bodyY), themeColour(5)));
}
} // namespace
