#pragma once

#include "editor/widgets/SharedTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The carrier's amplitude envelope (ENV3_A..ENV3_R) as a graph with three
// handles: the attack peak, the decay/sustain corner and the release end.
// Dragging a handle sets its parameters inside host change gestures that last
// exactly as long as the drag. Message thread only.
class CarrierEnvDisplay : public juce::Component, public SharedTimer
{
public:
    explicit CarrierEnvDisplay(juce::AudioProcessorValueTreeState& state);
    ~CarrierEnvDisplay() override;

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // Repaints when the envelope or the hovered handle changed since the last
    // repaint request. Public so the owner and tests can run a tick.
    void timerCallback() override;

    // The handle (0 attack, 1 decay/sustain, 2 release) whose last painted
    // position lies within 8 pixels of p, the lowest index first; -1 for none.
    int handleAt(juce::Point<float> p) const;

    // Handle i where the last paint drew it.
    juce::Point<float> handlePosition(int i) const { return handles[(size_t)juce::jlimit(0, 2, i)]; }

    int draggedHandle() const { return dragHandle; }
    int hoveredHandle() const { return hoverHandle; }

private:
    struct Frame;
    Frame frame() const;
    float raw(const char* id) const;
    float checksum() const; // weighted, so a change of any one value shows
    void setParameterFromReal(const char* id, float value);
    void setGestures(int handle, bool begin);

    juce::AudioProcessorValueTreeState* state;
    int dragHandle = -1;
    int hoverHandle = -1;
    std::array<juce::Point<float>, 3> handles{};
    float lastDrawnSum = -1.0f;
    int lastDrawnHover = -2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CarrierEnvDisplay)
};
