#include "editor/HostWindow.h"

#include "support/MessageLoop.h"

#include <functional>

namespace
{
// The host keeps the keyboard: clicks on the editor leave its focus where it
// was, and keys that reach the editor go on to the host.
class HostKeyboardFocus : public tq::test::WindowedEditorTest
{
};

TEST_F(HostKeyboardFocus, ClicksOnTheEditorLeaveTheFocusWithTheHost)
{
    auto& editor = *window;
    ASSERT_EQ(juce::Component::getCurrentlyFocusedComponent(), &host.control);

    struct Step
    {
        const char* what;
        std::function<juce::Point<float>()> where;
        std::function<bool()> reached; // the click did what it is for
    };
    const std::vector<Step> steps = {
        { "a home knob", [&] { return host.centreOf(probe->homeKnob(0)); }, [] { return true; } },
        { "an effect's mix knob", [&] { return host.centreOf(probe->effectMixKnob(0)); },
          [] { return true; } },
        { "an effect switch", [&] { return host.centreOf(probe->effectSwitch(0)); },
          [&] { return parameterValue(tq::paramIds::dlyOn) > 0.5f; } },
        { "the background",
          [&] {
              return host.inWindow(editor, { 20, 560 });
          },
          [] { return true; } },
        { "the page button", [&] { return host.centreOf(probe->pageButton()); },
          [&] { return editor.isAdvancedPage(); } },
        { "the algorithm stepper", [&] { return host.centreOf(probe->algorithmUp()); },
          [&] { return parameterValue(tq::paramIds::fmAlgo) == 1.0f; } },
        { "the octave stepper", [&] { return host.centreOf(probe->octaveDown()); },
          [&] { return parameterValue(tq::paramIds::octave) == -1.0f; } },
        { "the padlock of \"LFO\"",
          [&] {
              return host.inWindow(editor, { 600, 118 });
          },
          [&] { return editor.getLockMask() == 1 << 4; } },
    };

    setParameter(tq::paramIds::dlyOn, 0.0f);
    setParameter(tq::paramIds::fmAlgo, 0.0f);
    setParameter(tq::paramIds::octave, 0.0f);
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        host.click(step.where());
        tq::test::pumpMessages(30);
        EXPECT_TRUE(step.reached());
        EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), &host.control);
        EXPECT_TRUE(host.peer().isFocused());
    }

    // The host's own key (its transport's space bar, say) still reaches it.
    host.peer().handleKeyPress(juce::KeyPress(juce::KeyPress::spaceKey));
    EXPECT_EQ(host.control.keys.size(), 1);
    EXPECT_TRUE(editor.isAdvancedPage()) << "no button of the editor took the key";
}

TEST_F(HostKeyboardFocus, KeysThatReachTheEditorGoOnToTheHost)
{
    auto& editor = *window;

    // Something inside the editor holding the focus, as a text field does
    // while one types into it, that has no use for these keys.
    juce::Component field;
    field.setWantsKeyboardFocus(true);
    field.setBounds(20, 540, 80, 20);
    editor.addAndMakeVisible(field);
    field.grabKeyboardFocus();
    ASSERT_TRUE(field.hasKeyboardFocus(false));

    const juce::KeyPress keys[] = {
        juce::KeyPress(juce::KeyPress::spaceKey),
        juce::KeyPress(juce::KeyPress::returnKey),
        juce::KeyPress(juce::KeyPress::escapeKey),
        juce::KeyPress(juce::KeyPress::leftKey),
        juce::KeyPress('a'),
        juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0),
    };
    for (const auto& key : keys)
        host.peer().handleKeyPress(key);

    ASSERT_EQ(host.unhandledKeys.size(), (int)std::size(keys));
    for (int i = 0; i < (int)std::size(keys); ++i)
        EXPECT_EQ(host.unhandledKeys[i], keys[i]) << keys[i].getTextDescription();
}
} // namespace
