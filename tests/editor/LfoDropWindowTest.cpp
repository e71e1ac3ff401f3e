#include "editor/HostWindow.h"
#include "editor/sections/LFOSection.h"

#include "support/MessageLoop.h"

namespace
{
// Stands in for the LFO section's tab inside the editor: dragged more than
// 4 pixels, it offers the knobs as targets and starts an LFO drag from the
// editor, as that section does.
class LfoDragHandle : public juce::Component
{
public:
    explicit LfoDragHandle(int lfoIndex)
        : lfo(lfoIndex)
    {
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
        if (container == nullptr || container->isDragAndDropActive() || e.getDistanceFromDragStart() <= 4)
            return;
        if (auto* editor = findParentComponentOfClass<TarquellEditor>())
            editor->getContext()->pickMode = true;
        container->startDragging("LFO_" + juce::String(lfo), this, juce::ScaledImage(), false);
    }

private:
    const int lfo;
};

class LfoDragInWindow : public tq::test::WindowedEditorTest
{
protected:
    void SetUp() override
    {
        WindowedEditorTest::SetUp();
        if (IsSkipped())
            return;
        // Below the visualiser, left of the effect switches: nothing else there.
        handle.setBounds(20, 500, 40, 20);
        window->addAndMakeVisible(handle);
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->removeChildComponent(&handle);
        WindowedEditorTest::TearDown();
    }

    // Presses the handle and moves the pointer in steps to a point of the
    // window, the button held.
    void dragHandleTo(juce::Point<float> to)
    {
        const auto from = host.centreOf(handle);
        host.press(from);
        for (int step = 1; step <= 8; ++step)
        {
            host.moveTo(from + (to - from) * ((float)step / 8.0f));
            tq::test::pumpMessages(10);
        }
        tq::test::pumpMessagesUntil([this] { return window->isDragAndDropActive(); }, 5000);
    }

    void moveAndSettle(juce::Point<float> to)
    {
        host.moveTo(to);
        tq::test::pumpMessages(60);
    }

    // Releases the button and waits for the drag to end: a drop that no
    // knob takes first animates the drag back, at whatever pace the
    // machine's load allows.
    void releaseAt(juce::Point<float> at)
    {
        host.release(at);
        tq::test::pumpMessages(200);
        tq::test::pumpMessagesUntil([this] { return !window->isDragAndDropActive(); }, 5000);
    }

    bool pickMode() { return window->getContext()->pickMode; }

    // How many pixels of a component's drawing differ from an earlier one.
    static int pixelsChanged(juce::Component& c, const juce::Image& before)
    {
        const auto now = c.createComponentSnapshot(c.getLocalBounds());
        int changed = 0;
        for (int y = 0; y < now.getHeight(); ++y)
            for (int x = 0; x < now.getWidth(); ++x)
                changed += now.getPixelAt(x, y) != before.getPixelAt(x, y) ? 1 : 0;
        return changed;
    }

    LfoDragHandle handle{ 1 };
};

TEST_F(LfoDragInWindow, DroppingTheLfoOnAKnobRoutesItThere)
{
    auto& editor = *window;
    auto& knob = probe->homeKnob(0); // "Volume"
    setParameter(tq::paramIds::lfoDest(2, 1), (float)tq::Cutoff);
    setParameter(tq::paramIds::lfoAmt(2, 1), 0.3f);
    tq::test::pumpMessages(100);
    const auto idle = knob.createComponentSnapshot(knob.getLocalBounds());
    const auto offKnob = host.inWindow(editor, { 20, 450 });

    dragHandleTo(host.centreOf(knob));
    tq::test::pumpMessages(60);
    ASSERT_TRUE(editor.isDragAndDropActive());
    EXPECT_TRUE(pickMode());
    EXPECT_GT(pixelsChanged(knob, idle), 100) << "the knob shows that it takes the drop";

    moveAndSettle(offKnob);
    EXPECT_EQ(pixelsChanged(knob, idle), 0) << "leaving the knob takes the hover away";
    moveAndSettle(host.centreOf(knob));
    EXPECT_GT(pixelsChanged(knob, idle), 100);

    releaseAt(host.centreOf(knob));
    EXPECT_FALSE(editor.isDragAndDropActive());
    EXPECT_FALSE(pickMode());
    EXPECT_EQ((int)parameterValue(tq::paramIds::lfoDest(2, 1)), tq::Cutoff);
    EXPECT_FLOAT_EQ(parameterValue(tq::paramIds::lfoAmt(2, 1)), 0.3f);
    EXPECT_EQ((int)parameterValue(tq::paramIds::lfoDest(2, 2)), tq::Volume);
    EXPECT_FLOAT_EQ(parameterValue(tq::paramIds::lfoAmt(2, 2)), 0.5f);
}

// No knob takes a drop that ends elsewhere; the editor still ends the
// knobs' target mode when the drag is over.
TEST_F(LfoDragInWindow, ADragEndingAwayFromTheKnobsOnlyEndsTheTargetMode)
{
    auto& editor = *window;
    const auto before = lfoRouting();

    for (const auto end : { juce::Point<float>{ 20, 450 }, juce::Point<float>{ 400, 250 } })
    {
        SCOPED_TRACE(end.toString());
        dragHandleTo(host.inWindow(editor, end));
        ASSERT_TRUE(editor.isDragAndDropActive());
        EXPECT_TRUE(pickMode());

        releaseAt(host.inWindow(editor, end));
        EXPECT_FALSE(editor.isDragAndDropActive());
        EXPECT_FALSE(pickMode());
        EXPECT_EQ(lfoRouting(), before);
    }
}
// The LFO section's own tab on the advanced page, dragged onto an operator
// knob: that LFO's first free slot takes the knob's destination at 0.5.
class LfoTabDragInWindow : public tq::test::WindowedEditorTest
{
protected:
    static ModSlider* firstVisibleKnob(juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* knob = dynamic_cast<ModSlider*>(child); knob != nullptr && knob->isShowing())
                return knob;
            if (auto* inner = firstVisibleKnob(*child))
                return inner;
        }
        return nullptr;
    }
};

TEST_F(LfoTabDragInWindow, DraggingTheSecondTabOntoAKnobAssignsLfoTwo)
{
    probe->pageButton().onClick();
    tq::test::pumpMessages(100);
    auto* section = dynamic_cast<LFOSection*>(&probe->panel(4));
    ASSERT_NE(section, nullptr);
    auto* knob = firstVisibleKnob(probe->panel(0));
    ASSERT_NE(knob, nullptr);
    setParameter(tq::paramIds::lfoDest(2, 1), (float)tq::Cutoff);

    const auto from = host.centreOf(section->tabButton(1));
    const auto to = host.centreOf(*knob);
    host.press(from);
    for (int step = 1; step <= 8; ++step)
    {
        host.moveTo(from + (to - from) * ((float)step / 8.0f));
        tq::test::pumpMessages(10);
    }
    tq::test::pumpMessagesUntil([this] { return window->isDragAndDropActive(); }, 5000);
    ASSERT_TRUE(window->isDragAndDropActive());
    EXPECT_TRUE(window->getContext()->pickMode);

    host.release(to);
    tq::test::pumpMessages(200);
    tq::test::pumpMessagesUntil([this] { return !window->isDragAndDropActive(); }, 5000);
    EXPECT_FALSE(window->getContext()->pickMode);
    EXPECT_EQ((int)parameterValue(tq::paramIds::lfoDest(2, 1)), tq::Cutoff);
    EXPECT_EQ((int)parameterValue(tq::paramIds::lfoDest(2, 2)), knob->destination);
    EXPECT_FLOAT_EQ(parameterValue(tq::paramIds::lfoAmt(2, 2)), 0.5f);
}
} // namespace
