#include "editor/HomeControls.h"
#include "editor/HostWindow.h"

#include "support/MessageLoop.h"

#include <functional>

namespace
{
// The knob's right-click menu as a user meets it: opened by a real
// right-click, shown as JUCE's menu window, and answered by a click on one
// of its items.
class KnobMenuInWindow : public tq::test::WindowedEditorTest
{
protected:
    // The menu window on the desktop, or null when none is showing.
    static juce::Component* shownMenu()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent(i); c->getName() == "menu" && c->isShowing())
                return c;
        return nullptr;
    }

    // The item rows of a menu window with the texts they show, top to bottom.
    static std::vector<std::pair<juce::Component*, juce::String>> itemsOf(juce::Component& menu)
    {
        std::vector<std::pair<juce::Component*, juce::String>> items;
        for (auto* row : menu.getChildren())
            if (auto* handler = row->getAccessibilityHandler();
                handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                items.emplace_back(row, handler->getTitle());
        return items;
    }

    // The items' texts, joined by " | ".
    static std::string textsOf(juce::Component& menu)
    {
        juce::StringArray texts;
        for (const auto& item : itemsOf(menu))
            texts.add(item.second);
        return texts.joinIntoString(" | ").toStdString();
    }

    // Points at the item, then clicks it, through the menu window's own
    // peer. A menu ignores a release in its first quarter second.
    void choose(juce::Component& menu, const juce::String& text)
    {
        for (const auto& [row, title] : itemsOf(menu))
        {
            if (title != text)
                continue;
            auto& peer = *menu.getPeer();
            const auto at = menu.getLocalPoint(row, row->getLocalBounds().toFloat().getCentre());
            tq::test::pumpMessages(300);
            host.mouse.moveTo(peer, at);
            tq::test::pumpMessages(100);
            host.mouse.press(peer, at);
            tq::test::pumpMessages(50);
            host.mouse.release(peer, at);
            tq::test::pumpMessages(200);
            return;
        }
        ADD_FAILURE() << "the menu has no item " << text;
    }

    void rightClickKnob(int index)
    {
        host.click(host.centreOf(probe->homeKnob(index)), juce::ModifierKeys::rightButtonModifier);
        tq::test::pumpMessages(100);
    }

    float volumeDefault()
    {
        auto* volume = processor.apvts.getParameter(tq::paramIds::volume);
        return volume->convertFrom0to1(volume->getDefaultValue());
    }

    static int modalComponents()
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents();
    }
};

const juce::String cross = juce::String::fromUTF8("\xe2\x9c\x96");
const juce::String reset = juce::String::fromUTF8("\xe2\x86\xba") + "  Reset to Default";
const auto lfo2Volume = tq::paramIds::lfoDest(2, 1);
const auto lfo2Amount = tq::paramIds::lfoAmt(2, 1);

TEST_F(KnobMenuInWindow, ARightClickShowsTheKnobsItemsAndAClickOnOneCarriesItOut)
{
    ASSERT_EQ(homeKnobTable[0].destination, tq::Volume);

    struct Case
    {
        const char* what;
        bool reset; // else the routing's item
        std::function<void()> check;
    };
    const Case cases[] = {
        { "Reset to Default", true,
          [&]
          {
              EXPECT_FLOAT_EQ(parameterValue(tq::paramIds::volume), volumeDefault());
              EXPECT_EQ((int)parameterValue(lfo2Volume), tq::Volume) << "the routing stays";
          } },
        { "the routing's item", false,
          [&]
          {
              EXPECT_FLOAT_EQ(parameterValue(tq::paramIds::volume), 0.9f) << "the value stays";
              EXPECT_EQ((int)parameterValue(lfo2Volume), tq::None);
              EXPECT_FLOAT_EQ(parameterValue(lfo2Amount), 0.0f);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        setParameter(tq::paramIds::volume, 0.9f);
        setParameter(lfo2Volume, (float)tq::Volume);
        setParameter(lfo2Amount, 0.5f);

        rightClickKnob(0);
        auto* menu = shownMenu();
        ASSERT_NE(menu, nullptr);
        const auto routing = cross + "  LFO2  50%";
        EXPECT_EQ(textsOf(*menu), (routing + " | " + reset).toStdString());

        choose(*menu, c.reset ? reset : routing);
        EXPECT_EQ(shownMenu(), nullptr);
        EXPECT_EQ(modalComponents(), 0);
        c.check();
    }

    // A knob nothing modulates offers the reset alone.
    rightClickKnob(1);
    auto* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(textsOf(*menu), reset.toStdString());
    juce::PopupMenu::dismissAllActiveMenus();
    tq::test::pumpMessages(100);
}

// Closing the editor with a knob's menu open must leave no menu behind, and
// the menu's late answer must not reach the knob that is gone.
TEST_F(KnobMenuInWindow, ClosingTheEditorWithAKnobsMenuOpenLeavesNoMenu)
{
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "first editor" : "a new editor");
        if (window == nullptr)
            openInHost();
        setParameter(tq::paramIds::volume, 0.9f);
        rightClickKnob(0);
        ASSERT_NE(shownMenu(), nullptr);

        probe.reset();
        window.reset();
        tq::test::pumpMessages(300);
        EXPECT_EQ(shownMenu(), nullptr);
        EXPECT_EQ(modalComponents(), 0);
        EXPECT_FLOAT_EQ(parameterValue(tq::paramIds::volume), 0.9f);
    }
}
} // namespace
