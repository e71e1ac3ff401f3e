/*
 * Tests the LFO panel on a real processor: undo steps for curve edits, curves that follow the
 * wave, the switch between rate and synced division, and the learn mode that assigns a clicked
 * knob. The section sits inside a context provider, through which learn mode reaches the knobs.
 * Tests call the timer and refresh methods themselves, so a pending change takes effect at a known
 * point. Gestures and ways to cancel learning are tables of lambdas that act on the fixture.
 */
#include "editor/sections/LFOSection.h"
#include "editor/EditorTestSupport.h"
#include "editor/KnobRig.h"
#include "engine/LFODest.h"

#include <functional>
#include <thread>

namespace tq::test
{
namespace
{

namespace ids = paramIds;
using Points = std::vector<CurvePoint>;
constexpr int bendPoint = CurvePoint::bendType;

// One rising and one falling segment without tension, so their handles sit halfway, at (0.25, 0.5)
// and (0.75, 0.5).
const Points peak{ { 0.0f, 0.0f, 0.0f, bendPoint },
                   { 0.5f, 1.0f, 0.0f, bendPoint },
                   { 1.0f, 0.0f, 0.0f, bendPoint } };

bool samePoints(const Points& a, const Points& b)
{
    // Comparing sizes first keeps the loop from indexing past the end of the shorter list.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].x - b[i].x) > 1e-6f || std::abs(a[i].y - b[i].y) > 1e-6f ||
            std::abs(a[i].tension - b[i].tension) > 1e-6f || a[i].type != b[i].type)
            return false;
    return true;
}

// A curve as setCurvePoints leaves it.
Points normalised(const Points& points)
{
    // The expectation goes through the same storing step as the curve under test, so whatever
    // setCurvePoints adjusts appears on both sides of a comparison.
    LFO lfo;
    lfo.setCurvePoints(points);
    return lfo.getCurvePoints();
}

// The members are public because the lambdas in the tables below reach them through a reference to
// the fixture.
class LFOSectionTest : public EditorTest
{
public:
    LFOSectionTest()
    {
        provider.setSize(320, 170);
        section.setBounds(0, 0, 300, 150);
        // The section must be inside the provider before learning starts, as startLearn writes its
        // pick mode and callback into the provider's context.
        provider.addAndMakeVisible(section);
        // Starts from an empty history, so canUndo answers for the test's own edits and not for
        // the setup.
        processor.undoManager.clearUndoHistory();
    }

    // Counts from 0 while the parameter ids count from 1: lfo(2) belongs to lfoWave(3).
    LFO& lfo(int i = 0) { return processor.lfos[(size_t)i]; }
    LFOWaveDisplay& display() { return section.display(); }

    juce::Point<float> at(float x, float y)
    {
        // Uses the display's own mapping from curve to pixels, so these tests hold at whatever
        // size the section gives the display. Tension and type are just there to complete the
        // point.
        return LFOWaveDisplay::pointPosition(display().curveArea(), { x, y, 0.0f, bendPoint });
    }

    // One whole gesture with a single drag event. All three events carry the starting point as
    // their mouse-down position.
    void dragOnDisplay(juce::Point<float> from, juce::Point<float> to)
    {
        display().mouseDown(mouseEventAt(display(), from, juce::ModifierKeys::leftButtonModifier, from));
        display().mouseDrag(mouseEventAt(display(), to, juce::ModifierKeys::leftButtonModifier, from));
        display().mouseUp(mouseEventAt(display(), to, juce::ModifierKeys::leftButtonModifier, from));
    }

    // Plays the part of a loaded preset: the panel compares nothing until its next timerCallback,
    // so a test has to call that afterwards.
    void loadNewState() { ++processor.stateGeneration; }

    // Declared before the section, so the section is destroyed first, while its parent still
    // exists.
    TestContextProvider provider;
    LFOSection section{ processor.apvts, processor };
};

// ---- Undo steps -------------------------------------------------------------------

struct GestureCase
{
    // Becomes part of the test's name, so it must be unique in its table and made of letters,
    // digits or underscores.
    const char* name;
    std::function<void(LFOSectionTest&)> gesture;
};

class CurveUndo : public LFOSectionTest, public ::testing::WithParamInterface<GestureCase>
{
};

// Each finished gesture is one undo step named "LFO curve edit": undo puts
// the curve before it back, redo the curve it made.
TEST_P(CurveUndo, EachGestureIsOneStep)
{
    // Writing to the LFO directly bypasses the panel and records no undo step. The curve is read
    // back because storing may adjust the points.
    lfo().setCurvePoints(peak);
    const auto before = lfo().getCurvePoints();

    GetParam().gesture(*this);
    const auto after = lfo().getCurvePoints();
    // If the gesture missed its target, the undo checks below would compare two equal curves and
    // pass without testing anything.
    ASSERT_FALSE(samePoints(before, after));

    auto& undo = processor.undoManager;
    EXPECT_EQ(undo.getUndoDescription(), "LFO curve edit");
    ASSERT_TRUE(undo.undo());
    EXPECT_TRUE(samePoints(lfo().getCurvePoints(), before));
    // The fixture emptied the history, so one undo must leave nothing more to undo.
    EXPECT_FALSE(undo.canUndo()) << "one gesture, one step";
    ASSERT_TRUE(undo.redo());
    EXPECT_TRUE(samePoints(lfo().getCurvePoints(), after));
}

// The positions refer to the peak curve: its inner point is at (0.5, 1) and the rising segment's
// handle at (0.25, 0.5). The menu case turns segment 1, the falling one, into a step.
INSTANTIATE_TEST_SUITE_P(
    Gestures, CurveUndo,
    ::testing::Values(
        GestureCase{ "PointDrag",
                     [](auto& fixture) {
                         // Pixel y grows downwards, so this moves the point to the right and
                         // lowers its value.
                         fixture.dragOnDisplay(fixture.at(0.5f, 1.0f),
                                               fixture.at(0.5f, 1.0f) + juce::Point<float>{ 40, 80 });
                     } },
        GestureCase{ "HandleDrag",
                     [](auto& fixture) {
                         fixture.dragOnDisplay(fixture.at(0.25f, 0.5f),
                                               fixture.at(0.25f, 0.5f) + juce::Point<float>{ 0, -30 });
                     } },
        GestureCase{ "PencilStroke",
                     [](auto& fixture)
                     {
                         // Draw mode has to be on before the mouse goes down, or the same drag
                         // would be taken as an attempt to grab a point or handle.
                         fixture.display().setDrawMode(true);
                         fixture.dragOnDisplay(fixture.at(0.0f, 0.3f), fixture.at(1.0f, 0.6f));
                     } },
        GestureCase{ "DoubleClickInsert",
                     [](auto& fixture)
                     {
                         // The falling line passes x = 0.75 at 0.5, so a click at 0.9 is far from
                         // every point and inserts one.
                         const auto p = fixture.at(0.75f, 0.9f);
                         fixture.display().mouseDoubleClick(mouseEventAt(fixture.display(), p));
                     } },
        GestureCase{ "SegmentMenuStep", [](auto& fixture) { fixture.display().applySegmentType(1, 2); } },
        GestureCase{ "ResetButton", [](auto& fixture) { fixture.section.resetCurve(); } }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(LFOSectionTest, ResettingAFlatCurveRecordsNothing)
{
    // This level line is already what the reset gives, so nothing changes and no empty step may
    // land in the history.
    lfo().setCurvePoints({ { 0.0f, 0.5f, 0.0f, bendPoint }, { 1.0f, 0.5f, 0.0f, bendPoint } });
    section.resetCurve();
    EXPECT_FALSE(processor.undoManager.canUndo());
}

TEST_F(LFOSectionTest, TheResetButtonShowsOnlyForTheCustomWave)
{
    // Wave 5 is the custom one. The button's visibility is brought up to date by the timer, hence
    // a call after each change.
    setParameter(ids::lfoWave(1), 5.0f);
    section.timerCallback();
    EXPECT_TRUE(section.curveResetButton().isVisible());
    setParameter(ids::lfoWave(1), 2.0f);
    section.timerCallback();
    EXPECT_FALSE(section.curveResetButton().isVisible());
}

// ---- Wave changes ---------------------------------------------------------------------

// A wave change gives the LFO its wave's default curve in the same undo step,
// so undoing it brings the drawn curve back and redoing it the default again.
TEST_F(LFOSectionTest, UndoingAWaveChangeBringsTheDrawnCurveBack)
{
    // The wave change is dealt with before the drawn curve is stored; one still waiting would
    // replace that curve at the next applyWaveChanges.
    setParameter(ids::lfoWave(1), 5.0f);
    section.applyWaveChanges();
    lfo().setCurvePoints(peak);
    const auto drawn = lfo().getCurvePoints();
    // Forgets the switch to the custom wave, so the change to wave 2 is the sole step in the
    // history.
    processor.undoManager.clearUndoHistory();

    setParameter(ids::lfoWave(1), 2.0f); // "Saw"
    section.applyWaveChanges();
    const auto saw = normalised(LFO::defaultCurveForWave(2));
    EXPECT_TRUE(samePoints(lfo().getCurvePoints(), saw));

    auto& undo = processor.undoManager;
    ASSERT_TRUE(undo.undo());
    EXPECT_FALSE(undo.canUndo()) << "the wave and its curve are one step";
    EXPECT_EQ((int)parameterValue(ids::lfoWave(1)), 5);
    // Undo sets the wave parameter back to 5, which is itself a wave change. Had it been marked,
    // this call would put a default curve over the restored one.
    section.applyWaveChanges(); // the undo marked nothing
    EXPECT_TRUE(samePoints(lfo().getCurvePoints(), drawn));

    ASSERT_TRUE(undo.redo());
    section.applyWaveChanges();
    EXPECT_EQ((int)parameterValue(ids::lfoWave(1)), 2);
    EXPECT_TRUE(samePoints(lfo().getCurvePoints(), saw));
}

// Host automation may change a wave on the audio thread: there the change is
// only marked, and the panel replaces the curve on the message thread.
TEST_F(LFOSectionTest, AWaveChangedOnAnotherThreadIsAppliedOnTheMessageThread)
{
    lfo(2).setCurvePoints(peak);
    std::thread host(
        [this]
        {
            auto* wave = processor.apvts.getParameter(ids::lfoWave(3));
            wave->setValueNotifyingHost(wave->convertTo0to1(6.0f)); // "SawDn"
        });
    // After the join the parameter change is complete, so an unchanged curve means the change was
    // held back and not merely late.
    host.join();
    EXPECT_TRUE(samePoints(lfo(2).getCurvePoints(), normalised(peak)))
        << "nothing replaced off the message thread";

    // Runs on the test's own thread, which is the message thread here, and so may replace the
    // curve.
    section.timerCallback();
    EXPECT_TRUE(samePoints(lfo(2).getCurvePoints(), normalised(LFO::defaultCurveForWave(6))));
}

// Has no LFOSection, unlike the fixture above, so a wave change finds no panel to answer it.
class LFOPanelClosed : public EditorTest
{
};

TEST_F(LFOPanelClosed, AWaveChangeKeepsTheCurve)
{
    processor.lfos[0].setCurvePoints(peak);
    setParameter(ids::lfoWave(1), 3.0f);
    EXPECT_TRUE(samePoints(processor.lfos[0].getCurvePoints(), normalised(peak)));

    // Opening the panel later does not catch up on it.
    LFOSection section(processor.apvts, processor);
    // The section was built after the wave changed, so its first timer call must find nothing to
    // apply.
    section.timerCallback();
    EXPECT_TRUE(samePoints(processor.lfos[0].getCurvePoints(), normalised(peak)));
}

// ---- Rate and sync ---------------------------------------------------------------------

TEST_F(LFOSectionTest, SyncReturnsToTheLastDivisionUsed)
{
    // The state is set silently and onClick called by hand, so the handler runs exactly once, with
    // the new state in place.
    auto& sync = section.syncSwitch();
    sync.setToggleState(true, juce::dontSendNotification);
    sync.onClick();
    EXPECT_EQ((int)parameterValue(ids::lfoSync(1)), 3) << "first time: \"2 bar\"";
    EXPECT_EQ(section.divisionText().getText(), "2 bar");
    EXPECT_TRUE(section.divisionKnob().isVisible());
    EXPECT_FALSE(section.rateKnob().isVisible());

    // The synchronous notification writes the parameter before setValue returns, so the next line
    // can read it.
    section.divisionKnob().setValue(6.0, juce::sendNotificationSync); // "1/4"
    EXPECT_EQ((int)parameterValue(ids::lfoSync(1)), 6);

    sync.setToggleState(false, juce::dontSendNotification);
    sync.onClick();
    // Off is stored as 0, which overwrites the division in the parameter. The panel has to
    // remember the 6 itself to bring it back below.
    EXPECT_EQ((int)parameterValue(ids::lfoSync(1)), 0);
    EXPECT_TRUE(section.rateKnob().isVisible());
    setParameter(ids::lfoRate(1), 2.5f);
    section.refreshRateMode();
    EXPECT_EQ(section.rateText().getText(), "2.5Hz");

    sync.setToggleState(true, juce::dontSendNotification);
    sync.onClick();
    EXPECT_EQ((int)parameterValue(ids::lfoSync(1)), 6);
    EXPECT_EQ(section.divisionText().getText(), "1/4");
}

// ---- Learn mode ---------------------------------------------------------------------------

TEST_F(LFOSectionTest, LearningPutsTheClickedKnobsDestinationInTheFreeSlotAtHalfAmount)
{
    // Occupies the first slot, so the first free one is parameter slot 2. getLearnSlot counts from
    // 0 and reports it as 1; -1 means not learning.
    setParameter(ids::lfoDest(1, 1), (float)Cutoff);
    setParameter(ids::lfoDest(2, 3), (float)Volume); // the destination another LFO drives
    setParameter(ids::lfoAmt(2, 3), 0.7f);

    section.startLearn();
    EXPECT_EQ(section.getLearnSlot(), 1);
    EXPECT_TRUE(provider.context.pickMode);
    EXPECT_EQ(section.learnButton().getButtonText(), "...");
    EXPECT_TRUE(section.learnHint().isVisible());
    ASSERT_TRUE(provider.context.onPickDestination);

    // Calling the context's callback takes the place of clicking the Volume knob.
    provider.context.onPickDestination(Volume);
    EXPECT_EQ((int)parameterValue(ids::lfoDest(1, 2)), (int)Volume);
    EXPECT_FLOAT_EQ(parameterValue(ids::lfoAmt(1, 2)), 0.5f);
    // The destination moves over from LFO 2: its old slot loses both destination and amount, while
    // LFO 1's Cutoff slot is left alone.
    EXPECT_EQ((int)parameterValue(ids::lfoDest(2, 3)), 0) << "a destination drives one slot";
    EXPECT_FLOAT_EQ(parameterValue(ids::lfoAmt(2, 3)), 0.0f);
    EXPECT_EQ((int)parameterValue(ids::lfoDest(1, 1)), (int)Cutoff);

    EXPECT_EQ(section.getLearnSlot(), -1);
    EXPECT_FALSE(provider.context.pickMode);
    EXPECT_FALSE(provider.context.onPickDestination);
    EXPECT_EQ(section.learnButton().getButtonText(), "+");
    // Counts the used slots of the LFO on show, here Cutoff and the new Volume.
    EXPECT_EQ(section.slotCount().getText(), "2");
}

struct CancelCase
{
    const char* name;
    std::function<void(LFOSectionTest&)> cancel;
};

class LearnCancel : public LFOSectionTest, public ::testing::WithParamInterface<CancelCase>
{
};

TEST_P(LearnCancel, EndsLearnModeAndLeavesEverySlot)
{
    setParameter(ids::lfoDest(1, 1), (float)Cutoff);
    // A snapshot of the routing taken before learning starts, so a slot touched by starting or by
    // cancelling would show up in the comparison.
    const auto before = lfoRouting();
    section.startLearn();
    ASSERT_EQ(section.getLearnSlot(), 1);

    GetParam().cancel(*this);

    EXPECT_EQ(section.getLearnSlot(), -1);
    EXPECT_FALSE(provider.context.pickMode);
    EXPECT_FALSE(provider.context.onPickDestination);
    EXPECT_FALSE(section.learnHint().isVisible());
    EXPECT_EQ(lfoRouting(), before);
}

// Pressing the plus button a second time cancels instead of starting over, and Escape must be
// reported as handled so the key goes no further.
INSTANTIATE_TEST_SUITE_P(
    Ways, LearnCancel,
    ::testing::Values(
        CancelCase{ "PlusAgain", [](auto& fixture) { fixture.section.learnButton().onClick(); } },
        CancelCase{ "Escape", [](auto& fixture)
                    { EXPECT_TRUE(fixture.section.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))); } },
        CancelCase{ "TabSwitch", [](auto& fixture) { fixture.section.selectTab(2); } },
        CancelCase{ "PresetLoaded",
                    [](auto& fixture)
                    {
                        // The generation has to change before the timer runs, as the timer call is
                        // what notices it and ends learning.
                        fixture.loadNewState();
                        fixture.section.timerCallback();
                    } }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(LFOSectionTest, WithEverySlotUsedLearningCannotStart)
{
    // Gives the eight slots destinations 1 to 8, none of them 0, so no slot counts as free.
    for (int slot = 1; slot <= 8; ++slot)
        setParameter(ids::lfoDest(1, slot), (float)slot);
    section.refreshAssignments();
    EXPECT_FALSE(section.learnButton().isVisible());
    EXPECT_EQ(section.slotCount().getText(), "8");
    // Called directly although the button is hidden: startLearn itself must refuse when there is
    // no free slot.
    section.startLearn();
    EXPECT_EQ(section.getLearnSlot(), -1);
    EXPECT_FALSE(provider.context.pickMode);
}

TEST_F(LFOSectionTest, WithNoSlotUsedTheListIsDisabled)
{
    section.refreshAssignments();
    EXPECT_TRUE(section.learnButton().isVisible());
    EXPECT_FALSE(section.assignmentsButton().isEnabled());
    EXPECT_EQ(section.slotCount().getText(), "0");
    // A single used slot is enough to enable the list, even when the slots before it are empty.
    setParameter(ids::lfoDest(1, 4), (float)Volume);
    section.refreshAssignments();
    EXPECT_TRUE(section.assignmentsButton().isEnabled());
}

} // namespace
} // namespace tq::test
