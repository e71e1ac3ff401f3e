/*
 * Keeps a slider, button or combo box in step with a parameter in both directions. A parameter
 * value arrives from the link through show, which notifies synchronously so that the control's
 * other listeners hear of it; this attachment's own callback then runs with isShowing true and
 * sends nothing back. A user's edit arrives with the flag clear and goes to the link, inside a
 * drag's gesture for sliders and as a complete gesture for the other two. The constructors call
 * start once the control is ready to show a value.
 */
#include "editor/widgets/ControlAttachments.h"

namespace
{
// The slider's range in the parameter's own mapping, so that its proportions,
// skew and snapping are the parameter's.
// The parameter's range with the start and end a slider asks about.
struct RangeBetween
{
    juce::NormalisableRange<float> range;

    // Changes the stored copy and returns a reference to it, which is why the lambdas below are
    // mutable and hold a copy each. Skew, interval and any custom mapping stay the parameter's.
    const juce::NormalisableRange<float>& operator()(double start, double end)
    {
        range.start = (float)start;
        range.end = (float)end;
        return range;
    }
};

juce::NormalisableRange<double> sliderRangeOf(const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    juce::NormalisableRange<double> result{
        (double)range.start, (double)range.end,
        [between = RangeBetween{ range }](double start, double end, double normalised) mutable
        { return (double)between(start, end).convertFrom0to1((float)normalised); },
        [between = RangeBetween{ range }](double start, double end, double value) mutable
        { return (double)between(start, end).convertTo0to1((float)value); },
        [between = RangeBetween{ range }](double start, double end, double value) mutable
        { return (double)between(start, end).snapToLegalValue((float)value); }
    };
    // Conversions already go through the functions above; these copies serve code that reads the
    // fields, such as the slider working out its decimal places from the interval.
    result.interval = range.interval;
    result.skew = range.skew;
    result.symmetricSkew = range.symmetricSkew;
    return result;
}

// Attachment must be constructible from a parameter, a control and an undo manager, in that order.
template <typename Attachment, typename Control>
std::unique_ptr<Attachment> attachById(juce::AudioProcessorValueTreeState& apvts,
                                       const juce::String& parameterId, Control& control)
{
    auto* parameter = apvts.getParameter(parameterId);
    return parameter != nullptr ? std::make_unique<Attachment>(*parameter, control, apvts.undoManager)
                                : nullptr;
}
} // namespace

SliderAttachment::SliderAttachment(juce::RangedAudioParameter& parameter, juce::Slider& slider,
                                   juce::UndoManager* undo)
    : ControlAttachment(parameter, slider, undo)
{
    // The text functions stay on the slider after the attachment goes, so they capture the
    // parameter and not this.
    auto* p = &parameter;
    // The parameter's text calls work in 0..1 while the slider holds real units, hence a
    // conversion each way.
    slider.valueFromTextFunction = [p](const juce::String& text)
    { return (double)p->convertFrom0to1(p->getValueForText(text)); };
    slider.textFromValueFunction = [p](double value)
    { return p->getText(p->convertTo0to1((float)value), 0); };
    slider.setDoubleClickReturnValue(true, parameter.convertFrom0to1(parameter.getDefaultValue()));
    // Must come before start: a slider confines values to its range, so with the default 0 to 10 a
    // parameter at 440 would show as 10.
    slider.setNormalisableRange(sliderRangeOf(parameter));
    start();
    // setValue stays silent when the value is unchanged, so this makes sure a slider subclass gets
    // its first valueChanged.
    slider.valueChanged();
}

void SliderAttachment::show(float value)
{
    control.setValue(value, juce::sendNotificationSync);
}

void SliderAttachment::sliderValueChanged(juce::Slider*)
{
    // The drag callbacks open and close the gesture, so one drag can send many values within it.
    if (!isShowing())
        link.setValueAsPartOfGesture((float)control.getValue());
}

ButtonAttachment::ButtonAttachment(juce::RangedAudioParameter& parameter, juce::Button& button,
                                   juce::UndoManager* undo)
    : ControlAttachment(parameter, button, undo)
{
    start();
}

void ButtonAttachment::show(float value)
{
    // The threshold itself counts as on.
    control.setToggleState(value >= 0.5f, juce::sendNotificationSync);
}

void ButtonAttachment::buttonClicked(juce::Button*)
{
    // setToggleState with a notification also reports a click, which this check filters out.
    if (!isShowing())
        link.setValueAsCompleteGesture(control.getToggleState() ? 1.0f : 0.0f);
}

ComboAttachment::ComboAttachment(juce::RangedAudioParameter& parameter, juce::ComboBox& combo,
                                 juce::UndoManager* undo)
    : ControlAttachment(parameter, combo, undo)
{
    start();
}

void ComboAttachment::show(float value)
{
    // With 5 items, a normalised 0.5 gives 0.5 * 4 = 2, the third item. Nearby values such as 0.45
    // round to the same item and then announce no change.
    const auto normalised = link.getParameter().convertTo0to1(value);
    const auto index = juce::roundToInt(normalised * (float)(control.getNumItems() - 1));
    if (index != control.getSelectedItemIndex())
        control.setSelectedItemIndex(index, juce::sendNotificationSync);
}

void ComboAttachment::comboBoxChanged(juce::ComboBox*)
{
    if (isShowing())
        return;
    const auto items = control.getNumItems();
    // The inverse of show: index 3 of 5 items gives 3 / 4 = 0.75. A single item would divide by
    // zero, so it maps to the start of the range.
    const auto normalised = items > 1 ? (float)control.getSelectedItemIndex() / (float)(items - 1) : 0.0f;
    link.setValueAsCompleteGesture(link.getParameter().convertFrom0to1(normalised));
}

// The caller owns the result of these three functions; destroying it stops the listening.
std::unique_ptr<SliderAttachment> attachSlider(juce::AudioProcessorValueTreeState& apvts,
                                               const juce::String& parameterId, juce::Slider& slider)
{
    return attachById<SliderAttachment>(apvts, parameterId, slider);
}

std::unique_ptr<ButtonAttachment> attachButton(juce::AudioProcessorValueTreeState& apvts,
                                               const juce::String& parameterId, juce::Button& button)
{
    return attachById<ButtonAttachment>(apvts, parameterId, button);
}

std::unique_ptr<ComboAttachment> attachCombo(juce::AudioProcessorValueTreeState& apvts,
                                             const juce::String& parameterId, juce::ComboBox& combo)
{
    return attachById<ComboAttachment>(apvts, parameterId, combo);
}
