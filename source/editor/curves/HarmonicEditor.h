#pragma once

#include "editor/widgets/SharedTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{
class HarmonicWavetable;
}

// The 32 drawable bars of an operator's custom wave: bar i is the amplitude of
// harmonic i + 1. A click or drag sets the bar under the pointer to the
// pointer's height. The timer keeps the table's wavetable current when someone
// else (the processor's parameter listener) marks it dirty. Message thread only.
class HarmonicEditor : public juce::Component, public SharedTimer
{
public:
    // table is not owned and must outlive the editor.
    explicit HarmonicEditor(tq::HarmonicWavetable* table);

    // Called after every edit, when set.
    std::function<void()> onEdited;

    // When set, an edit hands (bar index, amplitude) to it instead of writing
    // the table, so the owner can route the value through its parameter.
    std::function<void(int, float)> onWriteAmplitude;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

    // Rebuilds a table marked dirty elsewhere and repaints when the shown
    // amplitudes changed. Public so the owner and tests can run a tick.
    void timerCallback() override;

    // Where the bars are drawn, in local coordinates.
    juce::Rectangle<int> barArea() const { return { barX, barY, barWidth, barHeight }; }

private:
    void editBarAt(const juce::MouseEvent& e);
    float weightedSum() const;

    tq::HarmonicWavetable* table;
    int barX = 0, barY = 0, barWidth = 0, barHeight = 0;
    float lastDrawnSum = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HarmonicEditor)
};
