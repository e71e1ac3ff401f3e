/*
 * Opens the real editor and checks it in two ways. The first test compares the bounds of the
 * controls on both pages with fixed tables, reaching them through the probe. The second resizes
 * the editor, paints it and sends mouse events straight to its components, then searches the
 * processor for values that are not sane. Both switch pages on one open editor, so what is checked
 * depends on the last setAdvancedPage() call.
 */
#include "editor/EditorTestSupport.h"

#include "support/ProcessorSnapshot.h"

namespace
{
using R = juce::Rectangle<int>;

class EditorLayout : public tq::test::EditorTest
{
};

TEST_F(EditorLayout, BothPagesPlaceEveryControlWhereTheWindowsTablesSay)
{
    auto& editor = openEditor();
    auto& p = *probe;
    // The tables below hold only at this size, so a mismatch ends the test here instead of failing
    // on each control.
    ASSERT_EQ(editor.getBounds(), R(0, 0, 920, 615));

    struct Expected
    {
        const char* what;
        juce::Component* component;
        R bounds;
    };
    // The row runs from x 4 to 916, which leaves 4 pixels at either end of the 920. Groups are 4
    // apart, as in 86 + 24 = 110 and then 114, while the parts within a group touch.
    const Expected topBar[] = {
        { "algorithm <", &p.algorithmDown(), { 4, 4, 24, 26 } },
        { "algorithm label", &p.algorithmLabel(), { 28, 4, 58, 26 } },
        { "algorithm >", &p.algorithmUp(), { 86, 4, 24, 26 } },
        { "octave <", &p.octaveDown(), { 114, 4, 24, 26 } },
        { "octave label", &p.octaveLabel(), { 138, 4, 42, 26 } },
        { "octave >", &p.octaveUp(), { 180, 4, 24, 26 } },
        { "preset bar", &p.presetBar(), { 208, 4, 598, 26 } },
        { "page button", &p.pageButton(), { 810, 4, 62, 26 } },
        { "settings button", &p.menuButton(), { 876, 4, 40, 26 } },
    };
    // The six knobs in the order VOLUME, DRIVE, VORTEX, PLASMA, DISP_AMT, HELIX
    // with their labels, then Delay, Reverb, Liquid, Rubber.
    const R knobs[] = { { 747, 364, 58, 58 }, { 747, 121, 58, 58 }, { 112, 121, 58, 58 },
                        { 112, 364, 58, 58 }, { 796, 243, 58, 58 }, { 63, 243, 58, 58 } };
    // Each label starts at its knob's bottom edge and is 6 wider on either side: the knob at (747,
    // 364) of size 58 gives x 741, y 422 and width 70.
    const R knobLabels[] = { { 741, 422, 70, 14 }, { 741, 179, 70, 14 }, { 106, 179, 70, 14 },
                             { 106, 422, 70, 14 }, { 790, 301, 70, 14 }, { 57, 301, 70, 14 } };
    const R mixKnobs[] = {
        { 315, 501, 44, 44 }, { 395, 512, 44, 44 }, { 478, 512, 44, 44 }, { 558, 501, 44, 44 }
    };
    // The same pattern with 8 on either side: 315 - 8 = 307, 501 + 44 = 545 and 44 + 16 = 60.
    const R mixLabels[] = {
        { 307, 545, 60, 14 }, { 387, 556, 60, 14 }, { 470, 556, 60, 14 }, { 550, 545, 60, 14 }
    };
    // Centred over the mix knobs and ending 8 above them: 315 + (44 - 16) / 2 = 329, and 479 + 14
    // + 8 = 501.
    const R switches[] = {
        { 329, 479, 16, 14 }, { 409, 490, 16, 14 }, { 492, 490, 16, 14 }, { 572, 479, 16, 14 }
    };

    for (bool advanced : { false, true })
    {
        editor.setAdvancedPage(advanced);
        SCOPED_TRACE(advanced ? "advanced page" : "home page");
        for (const auto& e : topBar)
            EXPECT_EQ(e.component->getBounds(), e.bounds) << e.what;
        // What remains below the top bar with 4 pixel margins: 4 + 26 + 4 = 34, 920 - 8 = 912 and
        // 615 - 34 - 4 = 577.
        EXPECT_EQ(p.contentArea(), R(4, 34, 912, 577));
    }

    // The loop ended on the advanced page, so the home page must be brought back before its
    // controls are checked.
    editor.setAdvancedPage(false);
    EXPECT_EQ(p.visualiser().getBounds(), R(177, 82, 565, 380));
    EXPECT_EQ(p.homeLogo().getBounds(), R(736, 541, 140, 50));
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(p.homeKnob(i).getBounds(), knobs[i]) << "knob " << i;
        EXPECT_EQ(p.homeKnobLabel(i).getBounds(), knobLabels[i]) << "knob label " << i;
        EXPECT_TRUE(p.homeKnob(i).isVisible());
    }
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p.effectMixKnob(i).getBounds(), mixKnobs[i]) << "mix knob " << i;
        EXPECT_EQ(p.effectLabel(i).getBounds(), mixLabels[i]) << "effect label " << i;
        EXPECT_EQ(p.effectSwitch(i).getBounds(), switches[i]) << "switch " << i;
        EXPECT_TRUE(p.effectSwitch(i).getButtonText().isEmpty()) << "the name shows under the mix knob only";
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(p.panel(i).isVisible()) << "panel " << i;

    editor.setAdvancedPage(true);
    // Three columns of width 300 at x 4, 310 and 616, with gaps of 6. Each column ends at y 608;
    // the middle one leaves 280 to 372 free for the logo.
    const R frames[] = { { 4, 34, 300, 163 },    { 4, 203, 300, 163 },   { 4, 372, 300, 236 },
                         { 310, 34, 300, 70 },   { 310, 110, 300, 170 }, { 310, 372, 300, 70 },
                         { 310, 448, 300, 160 }, { 616, 34, 300, 332 },  { 616, 372, 300, 155 },
                         { 616, 533, 300, 75 } };
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(p.frame(i), frames[i]) << "frame " << i;
        // A panel is its frame less 16 at the top and 4 at each side: frame 0 gives (8, 50, 292,
        // 147).
        EXPECT_EQ(p.panel(i).getBounds(), frames[i].withTrimmedTop(16).reduced(4, 0)) << "panel " << i;
        EXPECT_TRUE(p.panel(i).isVisible()) << "panel " << i;
    }
    EXPECT_EQ(p.advancedLogo().getBounds(), R(318, 290, 284, 72));
    EXPECT_TRUE(p.visualiser().getBounds().isEmpty());
    EXPECT_FALSE(p.visualiser().isVisible());
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(p.homeKnob(i).isVisible());
}

// A host may lay the window out at any size, down to nothing; no drawn size
// and no mouse position may put a NaN or an infinity into a parameter.
TEST_F(EditorLayout, EverySizeAndEveryMousePositionLeaveParametersFinite)
{
    // Routings on two knobs, so presses can land on modulation rings too.
    setParameter(tq::paramIds::lfoDest(1, 1), (float)tq::Volume);
    setParameter(tq::paramIds::lfoAmt(1, 1), 0.6f);
    setParameter(tq::paramIds::lfoDest(2, 3), (float)tq::DlyMix);
    setParameter(tq::paramIds::lfoAmt(2, 3), -0.4f);
    auto& editor = openEditor();

    // Buttons and combo boxes only click or open menus; everything else that
    // takes the mouse gets presses, drags and double clicks all over.
    std::function<void(juce::Component&)> pokeEverything = [&](juce::Component& c)
    {
        // Children come before the button and combo box check, so parts inside those controls are
        // still poked.
        for (auto* child : c.getChildren())
            pokeEverything(*child);
        if (dynamic_cast<juce::Button*>(&c) != nullptr || dynamic_cast<juce::ComboBox*>(&c) != nullptr)
            return;
        const float w = (float)c.getWidth(), h = (float)c.getHeight();
        // Beyond each edge, on each edge and in the middle: a width of 58 gives -7, 0, 29, 58 and
        // 67. At width 0 the three inner positions all become 0.
        const float xs[] = { -7.0f, 0.0f, w * 0.5f, w, w + 9.0f };
        const float ys[] = { -7.0f, 0.0f, h * 0.5f, h, h + 9.0f };
        for (auto mods : { juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                           juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier |
                                              juce::ModifierKeys::shiftModifier) })
            for (float x : xs)
                for (float y : ys)
                {
                    const juce::Point<float> down{ x, y };
                    c.mouseDown(tq::test::mouseEventAt(c, down, mods, down));
                    // Drags go far out to either side and then back to the starting point, so the
                    // way out and the return are both covered before the release.
                    for (const juce::Point<float> to :
                         { juce::Point<float>(-40.0f, 300.0f), { w + 50.0f, -60.0f }, { x, y } })
                        c.mouseDrag(tq::test::mouseEventAt(c, to, mods, down));
                    c.mouseUp(tq::test::mouseEventAt(c, down, mods, down));
                    c.mouseDoubleClick(tq::test::mouseEventAt(c, down, mods, down));
                }
    };

    // Sizes of zero or a few pixels are where a division by width or height, or a size less its
    // margins, would go wrong. The last entry is the normal size.
    for (const auto size : { juce::Point<int>(0, 0), { 1, 1 }, { 9, 5 }, { 300, 40 }, { 920, 615 } })
        for (bool advanced : { false, true })
        {
            SCOPED_TRACE(juce::String(size.x) + " x " + juce::String(size.y) +
                         (advanced ? " advanced" : " home"));
            editor.setAdvancedPage(advanced);
            editor.setSize(size.x, size.y);
            // Called directly, so the periodic work runs at this size without waiting for the
            // message loop.
            editor.timerCallback();
            // Small whatever the editor's size, since no pixel is checked: the painting matters
            // only for what it computes.
            juce::Image image(juce::Image::ARGB, 64, 64, true);
            juce::Graphics g(image);
            editor.paintEntireComponent(g, false);
            pokeEverything(editor);
            // Returns a description of the first problem, or an empty string. Parameters are not
            // reset between rounds, so each one starts from the values the last one left.
            const auto fault = tq::test::findInsaneValue(processor);
            EXPECT_TRUE(fault.isEmpty()) << fault;
        }
}
} // namespace
