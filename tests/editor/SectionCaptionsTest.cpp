/*
 * Builds four small panels on one processor's parameter state and checks how they are wired and
 * how they refresh. The first test walks a table of knobs and compares each with its parameter,
 * modulation destination and drag settings. The second sets parameters, runs the refresh by hand
 * through the fixture and then reads the captions and controls. The timer callbacks are called
 * directly, so no test waits for a timer.
 */
#include "editor/EditorTestSupport.h"
#include "editor/sections/FilterSection.h"
#include "editor/sections/GlobalSection.h"
#include "editor/sections/ModMatrixSection.h"
#include "editor/sections/PitchEnvSection.h"
#include "generator/HostNotifications.h"

namespace tq::test
{
namespace
{

namespace ids = paramIds;

class SmallSectionsTest : public EditorTest
{
protected:
    ModMatrixSection macros{ processor.apvts };
    FilterSection filter{ processor.apvts };
    GlobalSection global{ processor.apvts };
    PitchEnvSection pitch{ processor.apvts };

    // The pitch envelope's graph has a timer callback of its own, so refreshing the panel alone
    // would leave the graph out.
    void tickAll()
    {
        macros.timerCallback();
        filter.timerCallback();
        global.timerCallback();
        pitch.timerCallback();
        pitch.graph.timerCallback();
    }
};

TEST_F(SmallSectionsTest, KnobsCarryTheirParametersAndDestinations)
{
    const struct
    {
        ModSlider* knob;
        const char* parameter;
        LFODest destination;
        // Mouse travel in pixels for the full range: at 500 the cutoff moves less per pixel than
        // the knobs at 200.
        int dragPixels;
    } cases[] = {
        { &macros.knobs[0], ids::vortex, Vortex, 200 },   { &macros.knobs[3], ids::macroTime, MacTime, 200 },
        { &filter.cutoff, ids::filtCutoff, Cutoff, 500 }, { &filter.resonance, ids::filtRes, Res, 200 },
        { &global.knobs[0], ids::porta, Porta, 200 },     { &global.knobs[1], ids::drive, Drive, 200 },
        { &global.knobs[2], ids::dispAmt, Fold, 200 },    { &global.knobs[3], ids::volume, Volume, 200 },
        { &pitch.knobs[0], ids::penvAmt, PEnvAmt, 200 },  { &pitch.knobs[4], ids::penvR, PER, 200 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.parameter);
        EXPECT_EQ(c.knob->getComponentID(), c.parameter);
        EXPECT_EQ(c.knob->destination, (int)c.destination);
        EXPECT_EQ(c.knob->apvts, &processor.apvts);
        EXPECT_EQ(c.knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ(c.knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ(c.knob->getMouseDragSensitivity(), c.dragPixels);
        EXPECT_TRUE(c.knob->isPaintingUnclipped());
        // The attachment shows the parameter's value.
        setParameter(c.parameter, processor.apvts.getParameter(c.parameter)->getNormalisableRange().end);
        // The end of the range is in the parameter's own units, so a knob that showed the
        // normalised 0 to 1 value would fail wherever the range ends elsewhere.
        EXPECT_NEAR(c.knob->getValue(), processor.apvts.getParameter(c.parameter)->getNormalisableRange().end,
                    1e-3);
    }

    // For knobs[3], the macro time, 0.5 is the setting whose text reads 1.00x.
    const double macroDefaults[] = { 0.5, 0.0, 0.5, 0.5 };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(macros.knobs[i].getDoubleClickReturnValue(), macroDefaults[i]) << i;
    EXPECT_EQ(filter.type.getNumItems(), 4);
    EXPECT_EQ(filter.type.getItemText(3), "Notch");
}

TEST_F(SmallSectionsTest, CaptionsStayWhileNoKnobIsTouchedAndRefreshingWritesNothing)
{
    setParameter(ids::macroTime, 1.0f);
    setParameter(ids::filtCutoff, 12000.0f);
    setParameter(ids::porta, 0.25f);
    setParameter(ids::penvAmt, 12.9f);
    setParameter(ids::penvOn, 1.0f);
    setParameter(ids::filtType, 3.0f);

    // Created after the parameters are set, so the events it holds can come only from the
    // refreshes below.
    HostNotifications host(processor);
    for (int tick = 0; tick < 3; ++tick)
        tickAll();
    EXPECT_TRUE(host.events.empty());

    EXPECT_EQ(macros.labels[3].getText(), "Time");
    EXPECT_EQ(filter.cutoffLabel.getText(), "Cutoff");
    EXPECT_EQ(global.labels[0].getText(), "Porta");
    EXPECT_EQ(global.labels[3].getText(), "Volume");
    EXPECT_EQ(pitch.labels[0].getText(), "Amt");
    EXPECT_EQ(pitch.labels[3].getText(), "S");
    // Parameter value 3 selects id 4: a ComboBox keeps id 0 for "nothing selected", so the ids run
    // one above the choice index.
    EXPECT_EQ(filter.type.getSelectedId(), 4);
    EXPECT_TRUE(pitch.onSwitch.getToggleState());
}

} // namespace
} // namespace tq::test
