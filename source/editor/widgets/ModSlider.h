#pragma once

#include "editor/widgets/ModSliderContext.h"
#include "editor/widgets/ModulationSlots.h"
#include "editor/widgets/SharedTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The rotary knob of every continuous parameter. Besides the value it shows
// the LFO slots that target its destination as arcs, with a live needle at the
// modulated value; an arc's end can be dragged to change that slot's amount,
// an LFO dragged from the LFO section onto the knob routes it here, and the
// right-click menu removes routings or resets the value. Message thread only.
class ModSlider : public juce::Slider, public juce::DragAndDropTarget, public SharedTimer
{
public:
    static constexpr int resetItemId = 100;
    static constexpr int firstExtraItemId = 200;

    ModSlider();
    ~ModSlider() override;

    // The engine's live modulation sum of this knob's destination; 0 without
    // a context, an engine or a destination.
    float getLiveModulation() const;

    // Starts an amount drag when the point lies on the ring and some slot
    // targets the knob: the slot whose arc end is nearest the point.
    bool hitTestModulationRing(juce::Point<float> point);

    // Shows the routing menu asynchronously; its result reaches
    // modulationMenuItemChosen only while the knob still exists.
    void showModulationMenu();

    // The menu that showModulationMenu shows: one removal item per routing
    // (ids from 1), Reset to Default, then the owner's items from 200.
    juce::PopupMenu buildModulationMenu();

    // What a shown menu reports its result to. It holds the knob weakly and
    // does nothing once the knob is gone.
    std::function<void(int)> makeMenuResultHandler();

    void modulationMenuItemChosen(int id);

    // The context found by the last change of the component hierarchy.
    ModSliderContext* getModulationContext() const noexcept { return context; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void paint(juce::Graphics& g) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    void timerCallback() override;

    // Set by the owner. Without a parameter tree the knob is a plain slider.
    juce::AudioProcessorValueTreeState* apvts = nullptr;
    int destination = 0; // a tq::LFODest; 0 = none

    // Optional owner items for the right-click menu, with ids from firstId.
    std::function<void(juce::PopupMenu&, int firstId)> buildExtraMenuItems;
    std::function<void(int)> onExtraMenuResult;

private:
    // The ring's frame in local coordinates and the slider's angles.
    struct Ring
    {
        juce::Point<float> centre;
        float radius = 0.0f;
        float start = 0.0f, end = 0.0f;
        float value = 0.0f; // the angle of the current value
    };

    // What the ring shows: whether some slot targets the knob, the needle's
    // modulation and each slot's reach (peak times amount).
    struct RingState
    {
        bool targeted = false;
        float modulation = 0.0f;
        std::array<float, ModulationSlots::numSlots> reach{};
    };

    Ring ringGeometry();
    RingState ringState();
    float peakOf(int lfo) const;
    float endAngleOf(const Ring& ring, int slotIndex);
    ModulationSlots& routing();
    bool targets(int slotIndex);

    ModSliderContext* context = nullptr;
    bool dragHover = false;
    bool valueDragging = false;
    double dragValue = 0.0;
    juce::Point<float> lastDragPosition;
    bool amountDragging = false;
    int dragLfo = -1, dragSlot = -1;
    float dragAmount = 0.0f;
    bool pickModeLastTick = false;

    ModulationSlots slots;

    // The routing slots behind the items of the last menu built.
    std::array<int, ModulationSlots::numSlots> menuSlots{};
    int numMenuSlots = 0;

    // What the ring showed at the first paint, then whenever the timer last
    // asked for a repaint.
    RingState shown;
    bool paintedOnce = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModSlider)
};
