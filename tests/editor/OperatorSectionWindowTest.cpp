#include "editor/HostWindow.h"
#include "editor/sections/ModulatorSection.h"
#include "support/MessageLoop.h"

namespace tq::test
{
namespace
{

// The first modulator's panel in a real window, where the pointer's screen
// position is the one the windowing system reports.
class OperatorSectionInWindow : public WindowedEditorTest
{
protected:
    void SetUp() override
    {
        WindowedEditorTest::SetUp();
        if (IsSkipped())
            return;
        window->setAdvancedPage(true);
        pumpMessages(50);
        section = dynamic_cast<ModulatorSection*>(&probe->panel(0));
        ASSERT_NE(section, nullptr);
    }

    static void pointerTo(juce::Point<float> onScreen)
    {
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition(onScreen);
        pumpMessages(30);
    }

    ModulatorSection* section = nullptr;
};

TEST_F(OperatorSectionInWindow, ChoosingCustomAtTheComboOpensTheViewAndAutomationDoesNot)
{
    auto& wave = section->operatorControls.wave;
    setParameter(paramIds::mod1Wave, 1.0f);

    // The popup's choice, with the pointer over its items below the combo.
    // (The combo reads where the pointer really is, so the test moves it there.)
    pointerTo(wave.localPointToGlobal(wave.getLocalBounds().getCentre().toFloat() +
                                      juce::Point<float>(0.0f, 120.0f)));
    wave.setSelectedId(6, juce::sendNotificationSync);
    EXPECT_TRUE(section->isHarmonicViewOpen());
    EXPECT_EQ(section->operatorControls.getLastHarmonicWave(), 5);

    section->closeHarmonicView();
    setParameter(paramIds::mod1Wave, 1.0f);

    // Automation with the pointer elsewhere.
    pointerTo(probe->panel(9).localPointToGlobal(juce::Point<float>(20.0f, 20.0f)));
    setParameter(paramIds::mod1Wave, 5.0f);
    EXPECT_EQ(wave.getSelectedId(), 6);
    EXPECT_FALSE(section->isHarmonicViewOpen());
}

TEST_F(OperatorSectionInWindow, ClosingTheViewWaitsForADrawingDragToEnd)
{
    section->setHarmonicView(true);
    auto& bars = section->operatorControls.harmonicEditor;
    const auto at = host.centreOf(bars);
    host.press(at);
    ASSERT_TRUE(bars.isMouseButtonDown());
    section->closeHarmonicView(); // as a preset load under the pointer would
    EXPECT_TRUE(section->isHarmonicViewOpen());
    host.release(at);
    section->closeHarmonicView();
    EXPECT_FALSE(section->isHarmonicViewOpen());
}

TEST_F(OperatorSectionInWindow, ALabelShowsItsKnobsValueWhileThePointerIsOnTheKnob)
{
    setParameter(paramIds::mod1Level, 0.5f);
    setParameter(paramIds::env1A, 0.25f);
    setParameter(paramIds::env1S, 0.75f);
    const struct
    {
        juce::Component* knob;
        juce::Label* label;
        const char* caption;
        const char* value;
    } cases[] = {
        { &section->level, &section->levelLabel, "Level", "50%" },
        { &section->operatorControls.envelopeKnobs[0], &section->operatorControls.envelopeLabels[0], "A",
          "250.0ms" },
        { &section->operatorControls.envelopeKnobs[2], &section->operatorControls.envelopeLabels[2], "S",
          "0.750" },
    };
    for (const auto& c : cases)
    {
        host.moveTo(host.centreOf(*c.knob));
        section->timerCallback();
        EXPECT_EQ(c.label->getText(), c.value);
        host.moveTo(host.centreOf(probe->panel(9)));
        section->timerCallback();
        EXPECT_EQ(c.label->getText(), c.caption);
    }
}

} // namespace
} // namespace tq::test
