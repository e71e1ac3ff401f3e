#include "editor/EditorTestSupport.h"
#include "support/MessageLoop.h"

namespace
{
class EditorLifetime : public tq::test::EditorTest
{
};

// A user opening and closing the plug-in's window again and again on one
// instance. Leaks show in the LeakSanitizer run of this suite (and in JUCE's
// leak detector in a debug build); this test shows that nothing of a closed
// window keeps running or listening.
TEST_F(EditorLifetime, OpeningAndClosingTwoHundredTimesLeavesNoTimerOrListenerBehind)
{
    constexpr int cycles = 200;
    size_t timerOwnersSeen = 0;
    for (int cycle = 0; cycle < cycles && !HasFailure(); ++cycle)
    {
        SCOPED_TRACE("cycle " + juce::String(cycle));
        auto& editor = openEditor();
        editor.timerCallback();
        editor.setAdvancedPage(cycle % 2 == 0);
        editor.timerCallback();
        if (cycle % 50 == 0)
            tq::test::pumpMessages(250); // the real 5 Hz and 20 Hz timers fire while it is open
        const bool switchesTheme = cycle % 20 == 7;
        if (switchesTheme)
            editor.settingsMenuItemChosen(1); // "Dark Mode": leaves a deferred call for after the close

        // JUCE stops a timer in its owner's destructor, so a timer can outlive
        // the window only through an owner that outlives it. Each timer-owning
        // component is watched through a weak reference, which JUCE clears
        // when the component is deleted; the window's own timer (a private
        // base) is watched below through what it does to the processor.
        std::vector<juce::Component::SafePointer<juce::Component>> owners;
        for (const auto& owner : tq::test::timerOwningDescendants(editor))
        {
            // A text field's own blink timer runs only while it is being edited.
            const bool insideTextField =
                owner.component->findParentComponentOfClass<juce::TextEditor>() != nullptr;
            EXPECT_TRUE(insideTextField || owner.isTimerRunning()) << owner.component->getComponentID();
            owners.emplace_back(owner.component);
        }
        timerOwnersSeen = owners.size();

        probe.reset();
        window.reset();
        for (const auto& owner : owners)
            EXPECT_EQ(owner.getComponent(), nullptr) << "a timer-owning part outlived its window";
        if (switchesTheme)
            tq::test::pumpMessages(5);
    }
    EXPECT_GE(timerOwnersSeen, 10u) << "the six home knobs and the four mix knobs run timers";

    // No closed window's 5 Hz timer takes the status message any more.
    processor.setStatusMessage("Still here");
    tq::test::pumpMessages(450);
    EXPECT_EQ(processor.statusMessage, "Still here");

    // Every attachment has let go of its parameter: changing them all, and
    // loading a preset, reaches nothing of a closed window (AddressSanitizer
    // would report a use after free).
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost(1.0f - parameter->getValue());
    processor.loadPreset(1);
    tq::test::pumpMessages(50);
}
} // namespace
