#pragma once

#include "editor/widgets/SharedTimer.h"
#include "engine/RelaxedAtomic.h"
#include "engine/VolumeShaper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The volume shaper's 32 steps as a bar graph that the user draws on, with a
// playhead at the shaper's running position. In coarse mode it shows and
// edits 8 groups of 4 steps. Its timer repaints only what changed: the two
// playhead columns while the shaper runs, the whole graph when the steps do.
// Message thread only; the phase is the one value the audio thread writes.
class ShaperDisplay : public juce::Component, public SharedTimer
{
public:
    // steps and phase are not owned and must outlive the display.
    ShaperDisplay(tq::VolumeShaper::Steps& steps, const tq::RelaxedAtomic<double>& phase);

    // When set, an edit hands (step index, level) to it instead of writing the
    // steps, so the owner can route the level through the step's parameter.
    std::function<void(int, float)> onWriteStep;

    // Called when a press that edited ends (the mouse is released).
    std::function<void()> onEditEnd;

    bool coarseMode = false;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // Public so the owner and tests can run a tick.
    void timerCallback() override;

    // The bars' area in local coordinates.
    juce::Rectangle<int> graphArea() const;

    // The pixel column of the playhead at a phase; -1 when it is hidden.
    int playheadColumn(double phase) const;

private:
    void editStepAt(juce::Point<int> position);
    float shownLevel(int bar) const;
    float weightedSum() const;

    tq::VolumeShaper::Steps& steps;
    const tq::RelaxedAtomic<double>& phase;

    float lastDrawnPhase = -1.0f;
    // Written by paint as well as by the timer.
    float lastDrawnSum = -1.0f;
    bool lastDrawnCoarse = false;
    int lastDrawnColumn = -1;
    bool edited = false; // by the press in progress

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ShaperDisplay)
};
