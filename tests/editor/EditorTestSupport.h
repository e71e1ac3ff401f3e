#pragma once

#include "core/processor/ParameterIds.h"
#include "editor/TarquellEditor.h"
#include "editor/widgets/SharedTimer.h"
#include "support/TempDataRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Reads the window's children for tests; the editor names this class its friend.
class TarquellEditorProbe
{
public:
    explicit TarquellEditorProbe(TarquellEditor& e)
        : editor(e)
    {
    }

    juce::Rectangle<int> frame(int i) const { return editor.sectionFrames[(size_t)i]; }
    juce::Component& panel(int i) { return *editor.sectionPanels()[(size_t)i]; }
    juce::Rectangle<int> contentArea() const { return editor.contentArea; }
    int lastAlgorithm() const { return editor.lastAlgorithm; }
    int toastTicks() const { return editor.toastTicks; }
    bool presetOverlayOpen() const { return editor.presetOverlayOpen; }
    bool saveOverlayOpen() const { return editor.saveOverlayOpen; }

    juce::TextButton& algorithmDown() { return editor.algorithmDownButton; }
    juce::Label& algorithmLabel() { return editor.algorithmLabel; }
    juce::TextButton& algorithmUp() { return editor.algorithmUpButton; }
    juce::TextButton& octaveDown() { return editor.octaveDownButton; }
    juce::Label& octaveLabel() { return editor.octaveLabel; }
    juce::TextButton& octaveUp() { return editor.octaveUpButton; }
    PresetBrowser& presetBar() { return editor.presetBrowser; }
    juce::TextButton& pageButton() { return editor.pageButton; }
    juce::TextButton& menuButton() { return editor.menuButton; }
    juce::Label& toast() { return editor.toastLabel; }
    juce::Label& banner() { return editor.bannerLabel; }
    FlubberVisualizer& visualiser() { return editor.visualizer; }
    juce::Component& advancedLogo() { return editor.advancedLogo; }
    juce::Component& homeLogo() { return editor.homeLogo; }
    PresetOverlay& presetOverlay() { return editor.presetOverlay; }
    SaveOverlay& saveOverlay() { return editor.saveOverlay; }
    UpdateOverlay& updateOverlay() { return editor.updateOverlay; }

    ModSlider& homeKnob(int i) { return editor.homeKnobs[(size_t)i]; }
    juce::Label& homeKnobLabel(int i) { return editor.homeKnobLabels[(size_t)i]; }
    juce::ToggleButton& effectSwitch(int i) { return editor.effectToggles[(size_t)i]; }
    ModSlider& effectMixKnob(int i) { return editor.effectMixKnobs[(size_t)i]; }
    juce::Label& effectLabel(int i) { return editor.effectLabels[(size_t)i]; }

private:
    TarquellEditor& editor;
};

namespace tq::test
{

// A processor with its editor, in a data root of their own, and the light
// theme again afterwards (the palette is shared by the whole process).
class EditorTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        window.reset();
        if (darkModeEnabled.load())
            TarquellLookAndFeel::setDarkMode(false);
    }

    TarquellEditor& openEditor()
    {
        window = std::make_unique<TarquellEditor>(processor);
        probe = std::make_unique<TarquellEditorProbe>(*window);
        return *window;
    }

    float parameterValue(const juce::String& id) { return processor.apvts.getRawParameterValue(id)->load(); }

    void setParameter(const juce::String& id, float value)
    {
        auto* parameter = processor.apvts.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }

    // Every LFO slot's destination and amount, LFO by LFO.
    std::vector<float> lfoRouting()
    {
        std::vector<float> values;
        for (int lfo = 1; lfo <= 3; ++lfo)
            for (int slot = 1; slot <= 8; ++slot)
                values.insert(values.end(), { parameterValue(paramIds::lfoDest(lfo, slot)),
                                              parameterValue(paramIds::lfoAmt(lfo, slot)) });
        return values;
    }

    ScopedTempDataRoot root;
    TarquellProcessor processor;
    std::unique_ptr<TarquellEditor> window;
    std::unique_ptr<TarquellEditorProbe> probe;
};

// A mouse event on a component at a position in its own coordinates.
inline juce::MouseEvent mouseEventAt(juce::Component& component, juce::Point<float> position,
                                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                     juce::Point<float> downPosition = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), position, mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now, 1, false);
}

// True when a window can be shown: an X display is there to take it.
bool displayAvailable();

// The whole component drawn by JUCE's software renderer, as a window's first
// paint would draw it.
juce::Image paintWhole(juce::Component& component);

// A component below root that runs a timer of its own: a juce::Timer or a
// tick of the shared clock.
struct TimerOwner
{
    juce::Component* component;
    juce::Timer* timer = nullptr;
    SharedTimer* sharedTimer = nullptr;

    bool isTimerRunning() const;
    void timerCallback() const;
};

// Every timer-owning component below root (root itself not included: the
// editor's own timer is a private base, ticked through its timerCallback).
std::vector<TimerOwner> timerOwningDescendants(juce::Component& root);

} // namespace tq::test
