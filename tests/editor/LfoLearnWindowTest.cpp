#include "editor/HostWindow.h"
#include "editor/sections/LFOSection.h"

#include "support/MessageLoop.h"

#include <functional>

namespace
{
namespace ids = tq::paramIds;

// Learn mode on the advanced page of an editor in a host's window, which
// keeps the keyboard: "+" and the knobs are clicked with the pointer, and the
// message loop runs in between, as long as a user takes to reach a knob.
class LfoLearnInWindow : public tq::test::WindowedEditorTest
{
protected:
    void SetUp() override
    {
        if (!host.open())
            GTEST_SKIP() << "needs a display";
        // The host chose the sound before it opened the window. (A fresh
        // instance loads its first preset as the window opens, a new state
        // that the window's first ticks would end learn mode for.)
        processor.setCurrentProgram(0);
        openInHost();
        host.click(host.centreOf(probe->pageButton()));
        tq::test::pumpMessagesUntil([this] { return window->isAdvancedPage(); }, 5000);
        ASSERT_TRUE(window->isAdvancedPage());
        section = dynamic_cast<LFOSection*>(&probe->panel(4));
        ASSERT_NE(section, nullptr);
    }

    // Clicks "+" and lets the panel's and the editor's timers tick a few
    // times: long enough for anything that ends learn mode unasked to do so.
    void startLearningByClick()
    {
        host.click(host.centreOf(section->learnButton()));
        tq::test::pumpMessages(400);
    }

    // Learn mode as the user sees it and as the knobs are told of it.
    std::string learnState() const
    {
        const auto* context = window->getContext();
        return juce::String::formatted("slot %d, \"%s\", hint %s, knobs %s, hook %s", section->getLearnSlot(),
                                       section->learnButton().getButtonText().toRawUTF8(),
                                       section->learnHint().isShowing() ? "shown" : "hidden",
                                       context->pickMode ? "offered" : "not offered",
                                       context->onPickDestination ? "set" : "none")
            .toStdString();
    }

    static constexpr const char* learningSlot2 = "slot 1, \"...\", hint shown, knobs offered, hook set";
    static constexpr const char* idle = "slot -1, \"+\", hint hidden, knobs not offered, hook none";

    void waitUntilIdle()
    {
        tq::test::pumpMessagesUntil([this] { return learnState() == idle; }, 5000);
    }

    ModSlider* showingKnob(juce::Component& parent, int destination)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* knob = dynamic_cast<ModSlider*>(child);
                knob != nullptr && knob->destination == destination && knob->isShowing())
                return knob;
            if (auto* inner = showingKnob(*child, destination))
                return inner;
        }
        return nullptr;
    }

    // A point of the panel, in its own coordinates, with no control under it
    // or around it.
    juce::Point<int> emptyPanelPoint() const
    {
        const auto area = section->getLocalBounds().reduced(4);
        for (int y = area.getY(); y < area.getBottom(); y += 2)
            for (int x = area.getX(); x < area.getRight(); x += 2)
            {
                bool empty = true;
                for (int dy = -3; dy <= 3 && empty; ++dy)
                    for (int dx = -3; dx <= 3 && empty; ++dx)
                        empty = section->getComponentAt(x + dx, y + dy) == section;
                if (empty)
                    return { x, y };
            }
        return {};
    }

    LFOSection* section = nullptr;
};

TEST_F(LfoLearnInWindow, PlusThenAClickOnAKnobPutsItsDestinationInTheFreeSlotAtHalfAmount)
{
    setParameter(ids::lfoDest(1, 1), (float)tq::Cutoff);
    auto* vortex = showingKnob(*window, tq::Vortex);
    ASSERT_NE(vortex, nullptr);
    const float vortexValue = parameterValue(ids::vortex);

    startLearningByClick();
    ASSERT_EQ(learnState(), learningSlot2);

    host.click(host.centreOf(*vortex));
    waitUntilIdle();

    EXPECT_EQ(learnState(), idle);
    EXPECT_EQ((int)parameterValue(ids::lfoDest(1, 2)), (int)tq::Vortex);
    EXPECT_FLOAT_EQ(parameterValue(ids::lfoAmt(1, 2)), 0.5f);
    EXPECT_EQ((int)parameterValue(ids::lfoDest(1, 1)), (int)tq::Cutoff);
    EXPECT_FLOAT_EQ(parameterValue(ids::vortex), vortexValue) << "the click picks, it does not turn the knob";
    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), &host.control);
}

TEST_F(LfoLearnInWindow, EscapeFromTheHostsKeyboardEndsLearningAndTheHostGetsTheKeyboardBack)
{
    setParameter(ids::lfoDest(1, 1), (float)tq::Cutoff);
    const auto before = lfoRouting();
    auto* vortex = showingKnob(*window, tq::Vortex);
    ASSERT_NE(vortex, nullptr);
    ASSERT_EQ(juce::Component::getCurrentlyFocusedComponent(), &host.control);

    startLearningByClick();
    ASSERT_EQ(learnState(), learningSlot2);

    // The window system sends the key to the window, which hands it to
    // whatever holds the focus.
    host.peer().handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    tq::test::pumpMessages(50);
    EXPECT_EQ(learnState(), idle);

    host.click(host.centreOf(*vortex));
    tq::test::pumpMessages(300);
    EXPECT_EQ(lfoRouting(), before) << "the knob click after Escape assigns nothing";
    EXPECT_TRUE(host.unhandledKeys.isEmpty()) << "learn mode takes the Escape";
    EXPECT_TRUE(host.control.keys.isEmpty());

    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), &host.control);
    EXPECT_TRUE(host.peer().isFocused());
    host.peer().handleKeyPress(juce::KeyPress(juce::KeyPress::spaceKey));
    EXPECT_EQ(host.control.keys.size(), 1) << "the host's own keys reach it again";
}

TEST_F(LfoLearnInWindow, LearningGoesOnWhenTheHostTakesTheKeyboardBack)
{
    auto* vortex = showingKnob(*window, tq::Vortex);
    ASSERT_NE(vortex, nullptr);

    startLearningByClick();
    host.click(host.centreOf(host.control));
    tq::test::pumpMessages(400);
    ASSERT_EQ(juce::Component::getCurrentlyFocusedComponent(), &host.control);
    EXPECT_EQ(learnState(), "slot 0, \"...\", hint shown, knobs offered, hook set");

    host.click(host.centreOf(*vortex));
    waitUntilIdle();
    EXPECT_EQ((int)parameterValue(ids::lfoDest(1, 1)), (int)tq::Vortex);
    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), &host.control);
}

TEST_F(LfoLearnInWindow, LearnModeEndsWithNothingAssignedOnWhatTheUserDoesElsewhere)
{
    setParameter(ids::lfoDest(1, 1), (float)tq::Cutoff);
    const auto before = lfoRouting();

    // Something in the editor holding the keyboard, as a text field does.
    juce::Component field;
    field.setWantsKeyboardFocus(true);

    struct Step
    {
        const char* what;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        { "a click on empty panel space",
          [&] { host.click(host.inWindow(*section, emptyPanelPoint().toFloat())); } },
        { "a click on \"+\" again", [&] { host.click(host.centreOf(section->learnButton())); } },
        { "Escape where the editor gets keys",
          [&]
          {
              field.setBounds(section->getBoundsInParent().withSize(20, 10));
              window->addAndMakeVisible(field);
              field.grabKeyboardFocus();
              host.peer().handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
              window->removeChildComponent(&field);
              host.control.grabKeyboardFocus();
          } },
        { "a click on another LFO's tab", [&] { host.click(host.centreOf(section->tabButton(2))); } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        startLearningByClick();
        ASSERT_EQ(learnState(), learningSlot2);

        step.act();
        waitUntilIdle();
        EXPECT_EQ(learnState(), idle);
        EXPECT_EQ(lfoRouting(), before);
        EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), &host.control);
    }
    EXPECT_TRUE(host.unhandledKeys.isEmpty()) << "learn mode takes the Escape";
    EXPECT_TRUE(host.control.keys.isEmpty());

    // Closing the window while learning leaves nothing listening behind.
    startLearningByClick();
    const auto where = host.centreOf(section->learnButton());
    window.reset();
    host.click(where);
    host.peer().handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    tq::test::pumpMessages(50);
    EXPECT_EQ(lfoRouting(), before);
    EXPECT_EQ(host.control.keys.size(), 1) << "the host still gets its keys";
}
} // namespace
