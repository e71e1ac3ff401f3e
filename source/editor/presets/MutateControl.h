#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The preset bar's Mutate control: a pill-shaped "Mutate" button that flows
// through a waist into a small knob. The knob sets how strongly a mutation
// changes the patch (drag, wheel, double click back to 0.25); clicking the
// button calls onMutate with that amount. The amount lives only here, for the
// editor's lifetime. Message thread only.
class MutateControl : public juce::Component
{
public:
    MutateControl();
    ~MutateControl() override;

    std::function<void(float)> onMutate;

    float getAmount() const noexcept { return amount; }
    void setAmount(float value);

    // The shape's measures for the current size.
    struct Geometry
    {
        float cy, r, kx, n, v, d, s, bx, theta, tx, knobRadius;
        juce::Rectangle<float> textBounds, knobBounds;
    };
    Geometry geometry() const;
    juce::Path buildOutline() const;
    bool isOnKnob(juce::Point<float> position) const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;

private:
    bool isOverButton(juce::Point<float> position);
    void setHovered(bool shouldHover);
    void paintKnob(juce::Graphics& g, const Geometry& geo) const;

    float amount = 0.25f;
    bool pressed = false;
    bool hovered = false;
    bool dragging = false;
    float dragStartAmount = 0.0f;
    juce::Point<float> dragStart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MutateControl)
};
