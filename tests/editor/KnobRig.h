/*
 * Puts one ModSlider on a live processor so a test can drive the knob with hand-made mouse events
 * and read back what reaches the parameters. A gesture calls the knob's own handlers directly,
 * without a window or message loop, and starts with press, whose position the later drag and
 * release events carry. Parameter helpers take plain values and ids, and the geometry helpers
 * answer in the knob's own coordinates. The knob gets its context from the provider that holds it,
 * and that context points into the processor.
 */
#pragma once

#include "core/processor/ParameterIds.h"
#include "core/processor/PluginProcessor.h"
#include "editor/widgets/ControlAttachments.h"
#include "editor/widgets/ModSlider.h"
#include "engine/LFODest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tq::test
{

// Stands in for the editor: a component that hands its context to the knobs
// below it.
class TestContextProvider : public juce::Component, public ModSliderContextProvider
{
public:
    ModSliderContext* getContext() override { return &context; }

    ModSliderContext context;
};

// A knob on a real processor's parameters, attached and placed inside a
// provider the way the editor holds its knobs. Slots count from 1 as the
// parameter names do.
class KnobRig
{
public:
    explicit KnobRig(const juce::String& parameterId = tq::paramIds::volume, int destination = tq::Volume,
                     juce::Rectangle<int> bounds = { 10, 10, 60, 60 })
    {
        // The context holds a bare pointer into the processor, so the processor must live at least
        // as long as the provider.
        provider.context.engine = &processor.engineParams;
        provider.setBounds(0, 0, 200, 200);

        knob.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        knob.apvts = &processor.apvts;
        knob.destination = destination;
        attachment = attachSlider(processor.apvts, parameterId, knob);
        knob.setBounds(bounds);
        provider.addAndMakeVisible(knob);
    }

    // Ends the attachment while the knob and the parameters it connects still exist.
    ~KnobRig() { attachment.reset(); }

    juce::RangedAudioParameter& parameter(const juce::String& id)
    {
        // An unknown id gives null here, so the id must name an existing parameter; the assertion
        // stops a debug build on a wrong one.
        auto* p = processor.apvts.getParameter(id);
        jassert(p != nullptr);
        return *p;
    }

    // Reads the parameter in its own units, not as the 0 to 1 value a host sees.
    float value(const juce::String& id) { return processor.apvts.getRawParameterValue(id)->load(); }

    void set(const juce::String& id, float value)
    {
        auto& p = parameter(id);
        // The host-facing setter takes 0 to 1, so the plain value is converted first.
        p.setValueNotifyingHost(p.convertTo0to1(value));
    }

    static juce::String destId(int lfo, int slot) { return tq::paramIds::lfoDest(lfo, slot); }
    static juce::String amountId(int lfo, int slot) { return tq::paramIds::lfoAmt(lfo, slot); }

    void route(int lfo, int slot, int destination, float amount)
    {
        set(destId(lfo, slot), (float)destination);
        set(amountId(lfo, slot), amount);
    }

    int destinationOf(int lfo, int slot) { return (int)value(destId(lfo, slot)); }
    float amountOf(int lfo, int slot) { return value(amountId(lfo, slot)); }

    void setLiveModulation(float sum)
    {
        // Destinations count from 1 and the array from 0, so destination 1 writes entry 0. The
        // knob's destination must be at least 1.
        processor.engineParams.modulation[(size_t)(knob.destination - 1)].store(sum);
    }

    // A point at an angle (JUCE's convention: 0 at twelve o'clock, clockwise)
    // and a distance from the knob's centre, in the knob's coordinates.
    juce::Point<float> pointAt(float angle, float distance) const
    {
        // For the default 60 by 60 knob the centre is (30, 30), so angle 0 at distance 10 gives
        // (30, 20).
        const auto centre = knob.getLocalBounds().toFloat().reduced(1.0f).getCentre();
        return centre.getPointOnCircumference(distance, angle);
    }

    float ringRadius() const
    {
        // For a 60 by 60 knob this is 58 / 2 - 1 = 28.
        return (float)juce::jmin(knob.getWidth() - 2, knob.getHeight() - 2) / 2.0f - 1.0f;
    }

    float valueAngle()
    {
        const auto rotary = knob.getRotaryParameters();
        // Uses the slider's proportion of length, not the raw value, so a skewed range still gives
        // the angle of the drawn value.
        return rotary.startAngleRadians + (float)knob.valueToProportionOfLength(knob.getValue()) *
                                              (rotary.endAngleRadians - rotary.startAngleRadians);
    }

    juce::MouseEvent event(juce::Point<float> position, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        // The knob is both the event's component and its originator, so positions need no
        // conversion. The event counts as moved as soon as its position differs from the press.
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation,
                                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                juce::MouseInputSource::defaultTiltY, &knob, &knob, now, downPosition, now, 1,
                                position != downPosition);
    }

    void press(juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Stored before the event is built, so the press itself does not count as a move.
        downPosition = position;
        knob.mouseDown(event(position, mods));
    }

    void dragTo(juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        knob.mouseDrag(event(position, mods));
    }

    void release(juce::Point<float> position)
    {
        knob.mouseUp(event(position, juce::ModifierKeys::leftButtonModifier));
    }

    // Passes on just the description: there is no source component, and the drop position is left
    // at its default.
    void drop(const juce::String& description) { knob.itemDropped({ description, nullptr, {} }); }

    TarquellProcessor processor;
    TestContextProvider provider;
    ModSlider knob;
    std::unique_ptr<SliderAttachment> attachment;

private:
    juce::Point<float> downPosition;
};

} // namespace tq::test
