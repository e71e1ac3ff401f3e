/*
 * Checks what the editor window picks up on its timer: algorithm, octave, status message,
 * newer-version banner and theme. The tests call timerCallback by hand and run no message loop, so
 * the real timer cannot fire in between and tick counts are exact. The usual pattern is to change
 * the processor or a parameter, check that the window still shows the old state, tick once, and
 * check the new one. The stepping buttons and the window that switches the theme are the
 * exceptions, as they update without a tick.
 */
#include "editor/EditorTestSupport.h"

namespace
{
class EditorTimer : public tq::test::EditorTest
{
protected:
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            window->timerCallback();
    }

    // The processor's state, stamped with another schema version.
    static juce::MemoryBlock stateWithSchemaVersion(int version)
    {
        // A separate processor supplies the state, so the fixture's own is not touched until a
        // test loads the block.
        TarquellProcessor source;
        juce::MemoryBlock block;
        source.getStateInformation(block);
        auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int)block.getSize());
        // Setting an attribute that already exists replaces its value, so the rest of the state
        // stays as the processor wrote it.
        xml->setAttribute("schemaVersion", version);
        juce::MemoryBlock stamped;
        juce::AudioProcessor::copyXmlToBinary(*xml, stamped);
        return stamped;
    }
};

TEST_F(EditorTimer, SectionCaptionsFollowTheAlgorithm)
{
    // fromUTF8 is needed because juce::String's plain char constructor expects ASCII.
    const auto arrow = juce::String::fromUTF8("\xe2\x86\x92");
    const auto cross = juce::String::fromUTF8("\xc3\x97");
    struct Case
    {
        int algorithm;
        juce::String frame0, frame1, frame2;
    };
    // Only the first three captions depend on the algorithm. The last row uses a number outside
    // the 0 to 5 range and expects the captions of algorithm 0.
    const Case cases[] = {
        { 0, "Mod 1 " + arrow + " 2", "Mod 2 " + arrow + " Car", "Carrier" },
        { 1, "Mod 1 " + arrow + " Car", "Mod 2 " + arrow + " Car", "Carrier" },
        { 2, "Mod 1 " + arrow + " 2 + Car", "Mod 2 " + arrow + " Car", "Carrier" },
        { 3, "Mod 1 " + cross + " 2", "Mod 2 " + arrow + " Car", "Carrier" },
        { 4, "Mod 1 " + arrow + " 2", "Mod 2 " + arrow + " Mod 2 + Car", "Carrier" },
        { 5, "Osc 1", "Osc 2", "Osc 3" },
        { 9, "Mod 1 " + arrow + " 2", "Mod 2 " + arrow + " Car", "Carrier" },
    };
    const char* fixed[] = { "Macros", "LFO", "Filter", "Pitch Env", "Effects", "Vol Shaper", "Global" };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.algorithm);
        EXPECT_EQ(TarquellEditor::sectionCaption(0, c.algorithm), c.frame0);
        EXPECT_EQ(TarquellEditor::sectionCaption(1, c.algorithm), c.frame1);
        EXPECT_EQ(TarquellEditor::sectionCaption(2, c.algorithm), c.frame2);
        // Frames 3 to 9 map to fixed[0] to fixed[6]; frame 4, for example, reads fixed[1], "LFO".
        for (int i = 3; i < 10; ++i)
            EXPECT_EQ(TarquellEditor::sectionCaption(i, c.algorithm), fixed[i - 3]);
    }
}

TEST_F(EditorTimer, AnAutomatedAlgorithmReachesTheLabelAndCaptionsAtTheNextTick)
{
    // Set before the window exists, so the label must be right from construction, without any
    // tick.
    setParameter(tq::paramIds::fmAlgo, 4.0f);
    auto& editor = openEditor();
    EXPECT_EQ(probe->algorithmLabel().getText(), "Feedback");
    EXPECT_EQ(probe->lastAlgorithm(), 4);

    setParameter(tq::paramIds::fmAlgo, 5.0f);
    EXPECT_EQ(probe->algorithmLabel().getText(), "Feedback");
    editor.timerCallback();
    EXPECT_EQ(probe->algorithmLabel().getText(), "Additive");
    EXPECT_EQ(probe->lastAlgorithm(), 5); // the change repaints the captions

    setParameter(tq::paramIds::octave, -2.0f);
    editor.timerCallback();
    EXPECT_EQ(probe->octaveLabel().getText(), "Oct -2");
}

TEST_F(EditorTimer, AlgorithmSteppingWrapsAndOctaveSteppingStopsAtItsEnds)
{
    auto& editor = openEditor();
    struct Case
    {
        const char* parameter;
        float start;
        bool up;
        float expected;
        const char* label;
    };
    // The algorithm wraps round its six values: down from 0 gives 5, up from 5 gives 0. The octave
    // stays within -4 to 4, so a step past either end leaves it unchanged.
    const Case cases[] = {
        { tq::paramIds::fmAlgo, 0, false, 5, "Additive" }, { tq::paramIds::fmAlgo, 5, true, 0, "Series" },
        { tq::paramIds::fmAlgo, 2, true, 3, "Ring" },      { tq::paramIds::fmAlgo, 3, false, 2, "Split" },
        { tq::paramIds::octave, -4, false, -4, "Oct -4" }, { tq::paramIds::octave, -3, false, -4, "Oct -4" },
        { tq::paramIds::octave, 4, true, 4, "Oct 4" },     { tq::paramIds::octave, 3, true, 4, "Oct 4" },
        { tq::paramIds::octave, 0, true, 1, "Oct 1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.parameter) + " from " + juce::String(c.start) + (c.up ? " up" : " down"));
        // No tick follows this, so the button has to step from the parameter's present value. In
        // the third row the previous click left 0, the start is 2, and the result must be 3 rather
        // than 1.
        setParameter(c.parameter, c.start);
        // Wrapping one side in juce::String makes this a comparison of text instead of pointers.
        const bool algorithm = juce::String(c.parameter) == tq::paramIds::fmAlgo;
        auto& button = algorithm ? (c.up ? probe->algorithmUp() : probe->algorithmDown())
                                 : (c.up ? probe->octaveUp() : probe->octaveDown());
        button.onClick();
        EXPECT_EQ(parameterValue(c.parameter), c.expected);
        // Checked straight after the click, so the button's handler must refresh the label itself.
        EXPECT_EQ((algorithm ? probe->algorithmLabel() : probe->octaveLabel()).getText(), c.label);
    }
    juce::ignoreUnused(editor);
}

TEST_F(EditorTimer, AStatusMessageShowsAsAToastForFortyTicksAndANewOneStartsAgain)
{
    auto& editor = openEditor();
    auto& toast = probe->toast();
    editor.timerCallback();
    EXPECT_FALSE(toast.isVisible()) << "an empty message shows nothing";

    processor.setStatusMessage("Saved");
    editor.timerCallback();
    EXPECT_TRUE(toast.isVisible());
    EXPECT_EQ(toast.getText(), "Saved");
    EXPECT_EQ(toast.getBounds(), juce::Rectangle<int>(200, 8, 520, 28));
    EXPECT_TRUE(processor.statusMessage.isEmpty()) << "the message is taken, not copied";

    // These ticks use up part of the first message's time. If the second message did not restart
    // the count, the toast would vanish during the 38 ticks below, since 1 + 10 + 1 + 38 = 50 is
    // past 40.
    ticks(10);
    processor.setStatusMessage("Could not load");
    editor.timerCallback();
    EXPECT_EQ(toast.getText(), "Could not load");
    // The tick that took the message counts as the first, so 38 more make 39 and the toast is
    // still up.
    ticks(38);
    EXPECT_TRUE(toast.isVisible()) << "39 ticks after the second message";
    editor.timerCallback();
    EXPECT_FALSE(toast.isVisible()) << "40 ticks: 8 seconds at 5 Hz";
    EXPECT_EQ(probe->toastTicks(), 0);
}

TEST_F(EditorTimer, AStateFromANewerVersionShowsTheBannerUntilAnOlderOneLoads)
{
    auto& editor = openEditor();
    auto& banner = probe->banner();
    EXPECT_FALSE(banner.isVisible());

    // 99 has to stay above the schema version the processor writes itself, or the banner would not
    // appear.
    const auto newer = stateWithSchemaVersion(99);
    processor.setStateInformation(newer.getData(), (int)newer.getSize());
    EXPECT_FALSE(banner.isVisible()) << "the window learns of it at its next tick";
    editor.timerCallback();
    EXPECT_TRUE(banner.isVisible());
    EXPECT_EQ(banner.getText(), "MADE WITH NEWER VERSION");
    EXPECT_EQ(banner.getBounds(), probe->presetBar().getReservedBounds());
    EXPECT_EQ(probe->presetBar().getBounds(), juce::Rectangle<int>(208, 4, 598, 26));

    const auto older = stateWithSchemaVersion(3);
    processor.setStateInformation(older.getData(), (int)older.getSize());
    editor.timerCallback();
    EXPECT_FALSE(banner.isVisible());
}

TEST_F(EditorTimer, ASecondWindowFollowsAThemeSwitchWithinOneTick)
{
    auto& first = openEditor();
    // Declared before its editor so that it is destroyed after it: a JUCE editor's destructor
    // still calls its processor.
    TarquellProcessor otherProcessor;
    TarquellEditor second(otherProcessor);
    TarquellEditorProbe secondProbe(second);
    auto background = [](TarquellEditor& e)
    { return e.getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId); };
    // Taken before the switch, as the reference for both the unchanged and the restored colour.
    const auto light = background(second);

    first.settingsMenuItemChosen(1); // "Dark Mode"
    EXPECT_TRUE(darkModeEnabled.load());
    EXPECT_FALSE(probe->menuButton().getToggleState());
    // The window whose menu was used recolours itself within the call; only the other one has to
    // wait for its tick.
    EXPECT_EQ(background(first), themeColour(0));
    EXPECT_EQ(background(second), light) << "the other window has not ticked yet";

    second.timerCallback();
    EXPECT_EQ(background(second), themeColour(0));
    EXPECT_NE(background(second), light);
    EXPECT_EQ(secondProbe.homeKnobLabel(0).findColour(juce::Label::textColourId), themeColour(5))
        << "dark labels take the accent as it is";

    // The same menu item switches back to light, where the label takes a darkened accent instead
    // of the plain one.
    first.settingsMenuItemChosen(1);
    second.timerCallback();
    EXPECT_EQ(background(second), light);
    EXPECT_EQ(secondProbe.homeKnobLabel(0).findColour(juce::Label::textColourId),
              themeColour(5).darker(0.25f));
}
} // namespace
