/*
 * Checks the slider, button and combo attachments on parameters of a real processor, mostly by
 * running one set of tests over a table of cases. A Rig sets the parameter, attaches the control,
 * and then lets a test change either side: by a user's edit, or by a set on the message thread or
 * another one. ParameterWatch joins after the Rig is built, so its counts leave out the set-up. A
 * control follows a change from another thread only once messages are pumped.
 */
#include <gtest/gtest.h>

#include "core/processor/ParameterIds.h"
#include "core/processor/PluginProcessor.h"
#include "editor/widgets/ControlAttachments.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <thread>

namespace
{
namespace ids = tq::paramIds;

// What the parameter hears: gestures, and value changes made on this thread
// (a host's automation thread is not counted).
struct ParameterWatch : juce::AudioProcessorParameter::Listener
{
    explicit ParameterWatch(juce::RangedAudioParameter& p)
        : parameter(p)
    {
        parameter.addListener(this);
    }
    // The tests declare the watch after the Rig, so this runs while the parameter still exists.
    ~ParameterWatch() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float) override
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++changesHere;
    }
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }

    juce::RangedAudioParameter& parameter;
    // Atomic because the callbacks run on whichever thread sets the parameter, and that may be the
    // host's.
    std::atomic<int> changesHere{ 0 }, begins{ 0 }, ends{ 0 };
};

enum class Kind
{
    slider,
    button,
    combo
};

struct Case
{
    const char* name;
    Kind kind;
    const char* parameterId;
    float before;    // set before the attachment exists
    float edited;    // what the user's edit leaves
    float automated; // what the host sets
};

// Values are in the parameter's own units, so the combo's are item indexes. In each row "before"
// differs from the other two values, so a control that failed to follow would be noticed.
const Case cases[] = {
    { "slider", Kind::slider, ids::volume, 0.2f, 0.0f /* from the drag */, 0.8f },
    { "button", Kind::button, ids::dlyOn, 0.0f, 1.0f, 1.0f },
    { "combo", Kind::combo, "LFO1_WAVE", 2.0f, 4.0f, 6.0f },
};

// One control of the kind, on a real processor's parameter, attached as the
// sections attach theirs.
class Rig
{
public:
    explicit Rig(const Case& c)
        : kind(c.kind)
        , parameter(*processor.apvts.getParameter(c.parameterId))
    {
        set(c.before);
        slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
        slider.setBounds(0, 0, 60, 60);
        button.setClickingTogglesState(true);
        // Item ids start at 1 because a ComboBox keeps 0 for "nothing selected". The list goes in
        // before attach(), so that the starting value has an item to select.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(&parameter))
            combo.addItemList(choice->choices, 1);
        attach();
    }

    ~Rig() { detach(); }

    // Call detach() first if an attachment exists: otherwise the new one would be built while the
    // old one still listened.
    void attach()
    {
        switch (kind)
        {
            case Kind::slider:
                sliderAttachment = std::make_unique<SliderAttachment>(parameter, slider);
                break;
            case Kind::button:
                buttonAttachment = std::make_unique<ButtonAttachment>(parameter, button);
                break;
            case Kind::combo:
                comboAttachment = std::make_unique<ComboAttachment>(parameter, combo);
                break;
        }
    }

    void detach()
    {
        // Resetting an empty pointer does nothing, so the kind need not be checked and the
        // destructor can repeat what a test has already done.
        sliderAttachment.reset();
        buttonAttachment.reset();
        comboAttachment.reset();
    }

    // The control's value in the parameter's own units.
    float shown() const
    {
        switch (kind)
        {
            case Kind::slider:
                return (float)slider.getValue();
            case Kind::button:
                return button.getToggleState() ? 1.0f : 0.0f;
            case Kind::combo:
                return (float)combo.getSelectedItemIndex();
        }
        return -1.0f;
    }

    float value() const { return parameter.convertFrom0to1(parameter.getValue()); }
    // Listeners run on the calling thread before this returns. It opens no gesture, which is why
    // the tests that use it expect no begins or ends.
    void set(float v) { parameter.setValueNotifyingHost(parameter.convertTo0to1(v)); }

    void setFromAnotherThread(float v)
    {
        std::thread host([&] { set(v); });
        host.join();
    }

    // As the user does it: a drag downwards on the knob, a click, a choice.
    void userEdit(float choice)
    {
        switch (kind)
        {
            case Kind::slider:
                slider.mouseDown(mouse({ 30, 10 }, { 30, 10 }));
                // Going 290 pixels down from 0.2 runs into the bottom of the range, which gives
                // the 0.0 in the table.
                slider.mouseDrag(mouse({ 30, 10 }, { 30, 300 }));
                slider.mouseUp(mouse({ 30, 10 }, { 30, 300 }));
                break;
            case Kind::button:
                // triggerClick() only posts a message; the click itself happens while messages are
                // pumped.
                button.triggerClick();
                tq::test::pumpMessages(20);
                break;
            case Kind::combo:
                combo.setSelectedItemIndex((int)choice, juce::sendNotificationSync);
                break;
        }
    }

    juce::MouseEvent mouse(juce::Point<float> down, juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        // The last argument tells whether the mouse has moved since the press: false for the press
        // at (30, 10), true for the drag and release at (30, 300).
        return juce::MouseEvent(
            juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY, &slider, &slider, now, down, now, 1, at != down);
    }

    TarquellProcessor processor;
    const Kind kind;
    juce::RangedAudioParameter& parameter;
    juce::Slider slider;
    juce::ToggleButton button;
    juce::ComboBox combo;
    std::unique_ptr<SliderAttachment> sliderAttachment;
    std::unique_ptr<ButtonAttachment> buttonAttachment;
    std::unique_ptr<ComboAttachment> comboAttachment;
};

class ControlAttachments : public ::testing::TestWithParam<Case>
{
};

TEST_P(ControlAttachments, TheControlShowsTheParameterFromTheStart)
{
    Rig rig(GetParam());
    EXPECT_FLOAT_EQ(rig.shown(), GetParam().before);
}

TEST_P(ControlAttachments, AUserEditReachesTheHostInsideOneGesture)
{
    Rig rig(GetParam());
    ParameterWatch watch(rig.parameter);
    rig.userEdit(GetParam().edited);

    EXPECT_FLOAT_EQ(rig.value(), GetParam().edited);
    EXPECT_FLOAT_EQ(rig.shown(), GetParam().edited);
    EXPECT_GE(watch.changesHere.load(), 1);
    EXPECT_EQ(watch.begins.load(), 1);
    EXPECT_EQ(watch.ends.load(), 1);
}

TEST_P(ControlAttachments, AutomationFromAnotherThreadShowsOnTheClockWithoutWritingBack)
{
    Rig rig(GetParam());
    ParameterWatch watch(rig.parameter);
    rig.setFromAnotherThread(GetParam().automated);

    EXPECT_FLOAT_EQ(rig.shown(), GetParam().before) << "shown before the clock ticked";
    tq::test::pumpMessages(150);
    EXPECT_FLOAT_EQ(rig.shown(), GetParam().automated);
    EXPECT_FLOAT_EQ(rig.value(), GetParam().automated);
    // The host thread's own change is not counted, so a count here could only come from updating
    // the control.
    EXPECT_EQ(watch.changesHere.load(), 0) << "the shown value went back to the parameter";
    EXPECT_EQ(watch.begins.load() + watch.ends.load(), 0);
}

TEST_P(ControlAttachments, AChangeOnTheMessageThreadShowsAtOnce)
{
    Rig rig(GetParam());
    ParameterWatch watch(rig.parameter);
    rig.set(GetParam().automated);

    EXPECT_FLOAT_EQ(rig.shown(), GetParam().automated);
    EXPECT_EQ(watch.changesHere.load(), 1) << "only the change itself";
    EXPECT_EQ(watch.begins.load() + watch.ends.load(), 0);

    // A later message-thread change is not undone by an older pending one.
    rig.setFromAnotherThread(GetParam().before);
    // For the slider, the update still pending came from a set to 0.2 and the parameter now holds
    // 0.8. After pumping, the control must still show 0.8.
    rig.set(GetParam().automated);
    tq::test::pumpMessages(100);
    EXPECT_FLOAT_EQ(rig.shown(), GetParam().automated);
}

TEST_P(ControlAttachments, AGoneAttachmentNoLongerListens)
{
    Rig rig(GetParam());
    rig.detach();
    rig.setFromAnotherThread(GetParam().automated);
    rig.set(GetParam().automated);
    // Gives a stray update time to arrive; without this the check could pass just because nothing
    // had been delivered yet.
    tq::test::pumpMessages(100);
    EXPECT_FLOAT_EQ(rig.shown(), GetParam().before);
}

INSTANTIATE_TEST_SUITE_P(EachKind, ControlAttachments, ::testing::ValuesIn(cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SliderAttachmentReset, ADoubleClickResetsToTheDefaultInOneGesture)
{
    Rig rig(cases[0]);
    ParameterWatch watch(rig.parameter);
    // Sent without a press or release, so the one gesture counted comes from the double click
    // alone.
    rig.slider.mouseDoubleClick(rig.mouse({ 30, 30 }, { 30, 30 }));

    EXPECT_FLOAT_EQ(rig.value(), rig.parameter.convertFrom0to1(rig.parameter.getDefaultValue()));
    EXPECT_FLOAT_EQ(rig.shown(), rig.value());
    EXPECT_EQ(watch.begins.load(), 1);
    EXPECT_EQ(watch.ends.load(), 1);
}

// Attachments come and go with the editor while the host automates: the
// listener is gone before the control is.
TEST(SliderAttachmentLifetime, AttachingAndDetachingWhileAHostAutomatesIsSafe)
{
    Rig rig(cases[0]);
    std::atomic<bool> stop{ false };
    std::thread host(
        [&]
        {
            // Sweeps from 0.00 to 0.99 in steps of 0.01, then starts again at i = 100. This thread
            // touches only the parameter; the attachments are built and destroyed on the test's
            // thread.
            for (int i = 0; !stop.load(); ++i)
                rig.set((float)(i % 100) / 100.0f);
        });
    for (int i = 0; i < 200; ++i)
    {
        rig.detach();
        rig.attach();
        tq::test::pumpMessages(1);
    }
    stop.store(true);
    // The parameter must have stopped moving before the two values are compared; the pumping that
    // follows delivers the last one.
    host.join();
    tq::test::pumpMessages(100);
    EXPECT_FLOAT_EQ(rig.shown(), rig.value());
}

} // namespace
