/*
 * Checks the operator panels: how the harmonic view opens, closes and fills its bars from the
 * chosen wave, and how the knobs and labels follow the tuning mode. Tests change parameters as
 * automation would, then call timerCallback by hand, because that tick is where a panel takes in
 * most outside changes. What a panel writes is read back from the parameters, from the processor's
 * harmonic table, or from HostNotifications, which lists the events the host receives. A recorder
 * is created or cleared after the setup writes, so that it holds just the events of the step under
 * test.
 */
#include "editor/EditorTestSupport.h"
#include "editor/sections/CarrierSection.h"
#include "editor/sections/ModulatorSection.h"
#include "engine/HarmonicWavetable.h"
#include "generator/HostNotifications.h"
#include "support/ProcessorTestAccess.h"

#include <cmath>

namespace tq::test
{
namespace
{

namespace ids = paramIds;

// The order matters: these are the values of the wave parameter, and the combo's item ids are one
// higher, so custom is 5 here and 6 in the combo.
enum Wave
{
    sine,
    saw,
    square,
    triangle,
    pulse,
    custom,
    noise
};

// The first modulator's panel, far from wherever the pointer may be, so that
// only the tests that mean to put the pointer on its combo do.
class OperatorSectionTest : public EditorTest
{
protected:
    OperatorSectionTest() { section.setBounds(5000, 5000, 292, 147); }

    // The harmonic as the parameter holds it; amplitude() reads the same bar from the table. The
    // two can differ, as they do for a triangle's negative harmonics.
    float harmonic(int i) { return parameterValue(ids::mod1Harmonic(i)); }
    float amplitude(int i) { return processor.mod1Harmonics.amplitudes[(size_t)i].load(); }
    // The index is what picks one parameter's events out of a recorder. The id must exist, as the
    // cast's result is used unchecked.
    int indexOf(const juce::String& id)
    {
        return dynamic_cast<juce::AudioProcessorParameter*>(processor.apvts.getParameter(id))
            ->getParameterIndex();
    }

    // A press and release at one point, in the bar editor's own coordinates, with no drag between.
    void drawBar(juce::Point<float> at)
    {
        auto& bars = section.operatorControls.harmonicEditor;
        bars.mouseDown(mouseEventAt(bars, at));
        bars.mouseUp(mouseEventAt(bars, at));
    }

    ModulatorSection section{ processor.apvts, processor, "MOD1", "ENV1", &processor.mod1Harmonics };
    // Refers into section, so it has to be declared after it.
    OperatorControls& controls = section.operatorControls;
};

TEST_F(OperatorSectionTest, HarmonicButtonShowsTheWavesSpectrumOrKeepsTheDrawnOne)
{
    setParameter(ids::mod1Wave, saw);
    controls.harmonicButton.onClick();
    EXPECT_TRUE(section.isHarmonicViewOpen());
    EXPECT_EQ(controls.harmonicButton.getButtonText(), "Back");
    // Bar i stands for harmonic i + 1, so bar 0 is the fundamental and bar 4 of a saw is 1/5.
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(harmonic(i), 1.0f / (float)(i + 1), 1e-6f) << i;

    controls.harmonicButton.onClick();
    EXPECT_FALSE(section.isHarmonicViewOpen());
    EXPECT_EQ(controls.harmonicButton.getButtonText(), "Harmo");

    // A custom wave keeps what was drawn.
    for (int i = 0; i < 32; ++i)
        setParameter(ids::mod1Harmonic(i), i == 4 ? 0.7f : 0.0f);
    setParameter(ids::mod1Wave, custom);
    // Created after the bars and the wave are set, so an empty list means that opening the view on
    // Custom wrote no parameter.
    HostNotifications host(processor);
    controls.harmonicButton.onClick();
    EXPECT_TRUE(section.isHarmonicViewOpen());
    EXPECT_TRUE(host.events.empty());
    EXPECT_NEAR(amplitude(4), 0.7f, 1e-6f);
    EXPECT_EQ(controls.getLastHarmonicWave(), (int)custom);
}

TEST_F(OperatorSectionTest, StandardSpectraOfEveryWave)
{
    HarmonicWavetable table;
    const float pi = 3.1415927f;
    for (int w = sine; w <= noise; ++w)
    {
        SCOPED_TRACE(w);
        fillHarmonicsForWave(table, w);
        for (int i = 0; i < 32; ++i)
        {
            const int n = i + 1;
            float expected = 0.0f;
            // A triangle's odd harmonics alternate in sign: the 3rd is -1/9 and the 5th +1/25. For
            // the pulse, the 2nd is 2 / (2 * pi), about 0.318, and the 4th vanishes because
            // sin(pi) is 0. Sine, custom and noise share the last branch, the fundamental alone.
            if (w == saw)
                expected = 1.0f / (float)n;
            else if (w == square)
                expected = n % 2 == 1 ? 1.0f / (float)n : 0.0f;
            else if (w == triangle)
                expected = n % 2 == 1 ? ((n % 4 == 1) ? 1.0f : -1.0f) / (float)(n * n) : 0.0f;
            else if (w == pulse)
                expected = std::abs(2.0f * std::sin((float)n * pi / 4.0f) / ((float)n * pi));
            else
                expected = n == 1 ? 1.0f : 0.0f;
            EXPECT_NEAR(table.amplitudes[(size_t)i].load(), expected, 1e-6f) << "harmonic " << n;
        }
        // Filling in a standard spectrum must not leave the table marked as dirty.
        EXPECT_FALSE(table.isDirty());
    }
}

TEST_F(OperatorSectionTest, TriangleKeepsItsNegativeHarmonicsInTheTableOnly)
{
    setParameter(ids::mod1Wave, triangle);
    controls.harmonicButton.onClick();
    // Bar 2 is the 3rd harmonic, -1/9 in the table but 0 in its parameter. Bar 4, the 5th, is
    // positive and reaches the parameter unchanged.
    EXPECT_NEAR(amplitude(2), -1.0f / 9.0f, 1e-6f);
    EXPECT_EQ(harmonic(2), 0.0f);
    EXPECT_NEAR(harmonic(4), 1.0f / 25.0f, 1e-6f);
}

TEST_F(OperatorSectionTest, WaveChangesWhileOpenShowANewSpectrumOnlyOnce)
{
    setParameter(ids::mod1Wave, saw);
    controls.harmonicButton.onClick();

    setParameter(ids::mod1Wave, square);
    // The tick notices that the wave is no longer the one last shown and writes the new spectrum.
    // A square has no 2nd harmonic, so bar 1 drops from the saw's 1/2 to 0, and bar 2 becomes 1/3.
    section.timerCallback();
    EXPECT_EQ(harmonic(1), 0.0f);
    EXPECT_NEAR(harmonic(2), 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(controls.getLastHarmonicWave(), (int)square);

    // Custom keeps the table; going back to the wave last shown rewrites nothing.
    setParameter(ids::mod1Harmonic(1), 0.4f);
    // The 0.4 in bar 1 is the marker: a rewritten square would set it to 0. It survives because
    // the visit to Custom does not replace square as the wave last shown, so coming back is no
    // change.
    setParameter(ids::mod1Wave, custom);
    section.timerCallback();
    setParameter(ids::mod1Wave, square);
    section.timerCallback();
    EXPECT_NEAR(harmonic(1), 0.4f, 1e-6f);

    // After a drawn edit it does.
    section.setBounds(5000, 5000, 292, 147);
    // Lands on bar 11, as (100 - 1) * 32 / 282 is about 11.2, so the marker in bar 1 is untouched
    // by the drawing itself. The edit moves the wave to Custom and makes the next standard wave
    // count as new, which is why bar 1 then falls to 0.
    drawBar({ 100.0f, 50.0f });
    EXPECT_EQ(parameterValue(ids::mod1Wave), (float)custom);
    setParameter(ids::mod1Wave, square);
    section.timerCallback();
    EXPECT_EQ(harmonic(1), 0.0f);

    // Not while a loaded state is still settling.
    TarquellProcessorTestAccess::markCleanAfterLoad(processor);
    // The check below means something only while suppression lasts. A saw written by the tick
    // would put 1/2 in bar 1.
    ASSERT_TRUE(processor.isDirtySuppressed());
    setParameter(ids::mod1Wave, saw);
    section.timerCallback();
    EXPECT_EQ(harmonic(1), 0.0f);
}

TEST_F(OperatorSectionTest, DrawingABarSwitchesTheWaveToCustomInOneGesture)
{
    setParameter(ids::mod1Wave, saw);
    controls.harmonicButton.onClick();
    HostNotifications host(processor);

    // The bar area is 282 px wide: bar 3 lies at x = 1 + 3.5 * 282 / 32.
    const float x = 1.0f + 3.5f * 282.0f / 32.0f;
    // Half a bar is added to hit the middle of bar 3, at x of about 31.8, and y 20 is near enough
    // to the top for a value above 0.8.
    drawBar({ x, 20.0f });
    EXPECT_EQ(parameterValue(ids::mod1Wave), (float)custom);
    EXPECT_GT(harmonic(3), 0.8f);

    const auto waveEvents = host.about(indexOf(ids::mod1Wave));
    // One begin, one change and one end: a second change, or a gesture left open, would break the
    // count.
    ASSERT_EQ(waveEvents.size(), 3u);
    EXPECT_EQ(waveEvents[0].kind, HostNotifications::Kind::gestureBegin);
    EXPECT_EQ(waveEvents[1].kind, HostNotifications::Kind::change);
    EXPECT_EQ(waveEvents[2].kind, HostNotifications::Kind::gestureEnd);
    // The internal harmonic parameters are written without gestures.
    for (const auto& e : host.about(indexOf(ids::mod1Harmonic(3))))
        EXPECT_EQ(e.kind, HostNotifications::Kind::change);

    // Drawing while on Custom already leaves the wave alone.
    host.events.clear();
    drawBar({ x, 60.0f });
    EXPECT_TRUE(host.about(indexOf(ids::mod1Wave)).empty());
}

TEST_F(OperatorSectionTest, OnlyAChoiceMadeAtTheCombosPopupOpensTheView)
{
    // The combo covers x 100 to 180 and y 300 to 324. A pointer counts within those columns and up
    // to 200 pixels above or below, where the popup may open, so y runs from 100 to 524. The left
    // and top limits are inside, the right and bottom ones outside.
    const juce::Rectangle<int> combo(100, 300, 80, 24);
    const struct
    {
        juce::Point<float> pointer;
        bool chosen;
    } cases[] = {
        { { 100, 310 }, true },    { { 179.9f, 310 }, true }, { { 180, 310 }, false },
        { { 99.9f, 310 }, false }, { { 140, 100 }, true },    { { 140, 99.9f }, false },
        { { 140, 523.9f }, true }, { { 140, 524 }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(OperatorControls::pointerChoseFromCombo(c.pointer, combo), c.chosen)
            << c.pointer.x << ", " << c.pointer.y;

    // Automation, undo or a preset moving the wave to Custom, the pointer
    // being elsewhere, leave the view closed.
    setParameter(ids::mod1Wave, custom);
    EXPECT_EQ(controls.wave.getSelectedId(), custom + 1);
    EXPECT_FALSE(section.isHarmonicViewOpen());
}

TEST_F(OperatorSectionTest, FixedSwitchShowsTheInverseOfKeyboardTracking)
{
    // Tracking on means that the fixed switch is off. The fine value is cut towards zero for its
    // label, so -12.7 reads -12ct.
    setParameter(ids::mod1Kb, 1.0f);
    setParameter(ids::mod1Coarse, 3.0f);
    setParameter(ids::mod1Fine, -12.7f);
    section.timerCallback();
    EXPECT_FALSE(controls.fixedSwitch.getToggleState());
    EXPECT_TRUE(controls.coarse.isVisible());
    EXPECT_FALSE(controls.fixedFrequency.isVisible());
    EXPECT_EQ(controls.valueLabel1.getText(), "x3");
    EXPECT_EQ(controls.valueLabel2.getText(), "-12ct");

    // Automation into fixed mode.
    setParameter(ids::mod1Kb, 0.0f);
    setParameter(ids::mod1FixedFreq, 1500.0f);
    setParameter(ids::mod1Multi, 4.0f);
    // The tick swaps the coarse knob for the fixed frequency and multiplier, and the labels change
    // with them: 1500 reads as 1.5k Hz, and the multiplier's parameter value 4 as x1.
    section.timerCallback();
    EXPECT_TRUE(controls.fixedSwitch.getToggleState());
    EXPECT_FALSE(controls.coarse.isVisible());
    EXPECT_TRUE(controls.fixedFrequency.isVisible());
    EXPECT_TRUE(controls.multiplier.isVisible());
    EXPECT_EQ(controls.valueLabel1.getText(), "1.5k Hz");
    EXPECT_EQ(controls.valueLabel2.getText(), "x1");

    // A click writes the tracking switch back, as one gesture.
    HostNotifications host(processor);
    // What a click does: the switch flips, then reports the click.
    controls.fixedSwitch.setToggleState(false, juce::dontSendNotification);
    controls.fixedSwitch.onClick();
    EXPECT_FALSE(controls.fixedSwitch.getToggleState());
    EXPECT_EQ(parameterValue(ids::mod1Kb), 1.0f);
    const auto events = host.about(indexOf(ids::mod1Kb));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.front().kind, HostNotifications::Kind::gestureBegin);
    EXPECT_EQ(events.back().kind, HostNotifications::Kind::gestureEnd);
}

TEST_F(OperatorSectionTest, TheHarmonicViewHidesTheKnobsItReplaces)
{
    CarrierSection carrier(processor.apvts, processor, &processor.carHarmonics);
    carrier.setHarmonicView(true);
    EXPECT_TRUE(carrier.operatorControls.harmonicEditor.isVisible());
    EXPECT_FALSE(carrier.envelopeGraph.isVisible());
    EXPECT_FALSE(carrier.characterKnobs[0].isVisible());
    EXPECT_FALSE(carrier.operatorControls.coarse.isVisible());
    EXPECT_TRUE(carrier.operatorControls.envelopeKnobs[0].isVisible()); // the envelope row stays
    // A tick also sets which tuning knobs show, so it must not bring coarse back while the view
    // covers it.
    carrier.timerCallback();
    EXPECT_FALSE(carrier.operatorControls.coarse.isVisible());

    // Unlike the carrier, the modulator gives up its envelope row to the bars. The wave combo
    // stays, so the wave can still be changed.
    section.setHarmonicView(true);
    EXPECT_FALSE(section.onSwitch.isVisible());
    EXPECT_FALSE(section.operatorControls.envelopeKnobs[0].isVisible());
    EXPECT_FALSE(section.level.isVisible());
    EXPECT_TRUE(section.operatorControls.wave.isVisible());

    // Closing brings back the knobs of the current tuning mode.
    setParameter(ids::mod1Kb, 0.0f);
    section.timerCallback();
    section.closeHarmonicView();
    EXPECT_FALSE(section.isHarmonicViewOpen());
    EXPECT_TRUE(section.operatorControls.fixedFrequency.isVisible());
    EXPECT_FALSE(section.operatorControls.coarse.isVisible());
    EXPECT_TRUE(section.level.isVisible());
}

TEST_F(OperatorSectionTest, RefreshingFromTheStateWritesNoParameter)
{
    CarrierSection carrier(processor.apvts, processor, &processor.carHarmonics);
    carrier.setBounds(5000, 5000, 292, 220);
    for (int open = 0; open < 2; ++open)
    {
        SCOPED_TRACE(open);
        section.setHarmonicView(open == 1);
        carrier.setHarmonicView(open == 1);
        // Whatever opening or closing the view sets off is done before the recorder exists.
        section.timerCallback();
        carrier.timerCallback();

        // Automation of everything the panels show, the wave excepted while
        // the view is open (which rewrites its spectrum by design).
        setParameter(ids::mod1Kb, 0.0f);
        setParameter(ids::carKb, 0.0f);
        setParameter(ids::mod1Level, 0.3f);
        setParameter(ids::env3A, 1.0f);
        setParameter(ids::carDrift, 0.4f);
        setParameter(ids::mod1Harmonic(7), 0.6f);
        if (open == 0)
        {
            setParameter(ids::mod1Wave, custom);
            setParameter(ids::carWave, custom);
        }

        // Starts after the automation, so any event in it would be a panel writing back what it
        // had just read, which a host could record over its own automation.
        HostNotifications host(processor);
        for (int tick = 0; tick < 3; ++tick)
        {
            section.timerCallback();
            carrier.timerCallback();
            controls.harmonicEditor.timerCallback();
            carrier.envelopeGraph.timerCallback();
        }
        EXPECT_TRUE(host.events.empty());
        // Shows that the ticks did take in the new state, as tracking was turned off above.
        EXPECT_TRUE(controls.fixedSwitch.getToggleState());
    }
}

TEST_F(OperatorSectionTest, NoMousePositionOnTheBarsAtAnySizeWritesANaN)
{
    setParameter(ids::mod1Wave, saw);
    controls.harmonicButton.onClick();
    auto& bars = controls.harmonicEditor;
    const juce::Point<int> sizes[] = { { 0, 0 }, { 1, 1 }, { 3, 3 }, { 2, 120 }, { 300, 3 }, { 284, 109 } };
    for (const auto size : sizes)
    {
        SCOPED_TRACE(juce::String(size.x) + "x" + juce::String(size.y));
        bars.setSize(size.x, size.y);
        HostNotifications host(processor);
        // Starts and ends 40 pixels outside the bars, as a drag can leave them. The step is kept
        // at 1 or more, since size.x / 40 is 0 for narrow sizes and the loop would never end.
        for (int x = -40; x <= size.x + 40; x += juce::jmax(1, size.x / 40))
            for (int y = -40; y <= size.y + 40; y += juce::jmax(1, size.y / 20))
            {
                bars.mouseDown(mouseEventAt(bars, { (float)x, (float)y }));
                bars.mouseDrag(mouseEventAt(bars, { (float)x + 0.5f, (float)y - 0.5f }));
            }
        for (const auto& e : host.events)
            ASSERT_TRUE(std::isfinite(e.value));
        if (size.x < 3 || size.y < 5) // no pixel of bar area to divide by
        {
            EXPECT_TRUE(host.events.empty());
        }
        for (int i = 0; i < 32; ++i)
        {
            ASSERT_TRUE(std::isfinite(harmonic(i))) << i;
            ASSERT_TRUE(std::isfinite(amplitude(i))) << i;
        }
    }
}

class OperatorSectionsInEditor : public EditorTest
{
};

TEST_F(OperatorSectionsInEditor, ALoadedPresetClosesEveryHarmonicView)
{
    auto& editor = openEditor();
    editor.setAdvancedPage(true);
    editor.timerCallback(); // takes in the state the window opened on
    auto& mod1 = dynamic_cast<ModulatorSection&>(probe->panel(0));
    auto& mod2 = dynamic_cast<ModulatorSection&>(probe->panel(1));
    auto& carrier = dynamic_cast<CarrierSection&>(probe->panel(2));
    mod1.setHarmonicView(true);
    mod2.setHarmonicView(true);
    carrier.setHarmonicView(true);
    editor.timerCallback();
    // The views outlast an ordinary tick, so the closing seen below is due to the preset.
    ASSERT_TRUE(mod1.isHarmonicViewOpen() && mod2.isHarmonicViewOpen() && carrier.isHarmonicViewOpen());

    processor.loadPreset(3);
    editor.timerCallback();
    EXPECT_FALSE(mod1.isHarmonicViewOpen());
    EXPECT_FALSE(mod2.isHarmonicViewOpen());
    EXPECT_FALSE(carrier.isHarmonicViewOpen());
    EXPECT_TRUE(carrier.envelopeGraph.isVisible());
}

} // namespace
} // namespace tq::test
