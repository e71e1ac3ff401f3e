/*
 * Lays out and runs the volume shaper's panel. The on, retrigger, rate and depth controls are tied
 * to their parameters by attachments, while sync and the steps are written by hand. A drag on the
 * graph passes through writeStep, which opens one host gesture per step touched, and
 * endStepGestures closes them. Choosing a stock shape sends its levels to the same step
 * parameters. In the other direction, a timer reads the sync parameter and the shared steps and
 * updates the controls without notification, so that following a change does not write it back.
 */
#include "editor/sections/VolumeShaperSection.h"

#include "core/processor/ParameterIds.h"
#include "editor/sections/SectionControls.h"
#include "editor/sections/SectionFormatters.h"
#include "editor/sections/ShaperShapes.h"
#include "engine/LFODest.h"

#include <cmath>

namespace ids = tq::paramIds;

namespace
{
// The sync parameter holds 0 for free rate and 1 to this number for a tempo division, so one
// integer carries both the switch and the choice.
constexpr int numDivisions = 9;

// Gives null for an id that the state does not know. The constructor dereferences the result, so
// the switch, rate and depth parameters must exist before the section is built; the step writers
// test for null instead.
juce::RangedAudioParameter* parameterOf(juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
{
    return apvts.getParameter(id);
}
} // namespace

VolumeShaperSection::VolumeShaperSection(juce::AudioProcessorValueTreeState& state,
                                         tq::VolumeShaper::Steps& s, const tq::RelaxedAtomic<double>& phase)
    : apvts(state)
    , steps(s)
    , display(s, phase)
{
    onButton.setButtonText("On");
    onAttachment = std::make_unique<ButtonAttachment>(*parameterOf(apvts, ids::shaperOn), onButton);
    addAndMakeVisible(onButton);

    // Item ids start at 1 because a ComboBox keeps 0 for no selection: preset 0 gets id 1, and the
    // selected index still equals the preset's index in the table.
    for (int i = 0; i < numShaperShapes; ++i)
        shapeBox.addItem(shaperShapePresets[(size_t)i].name, i + 1);
    shapeBox.setWantsKeyboardFocus(false);
    // Runs on a user's choice only as long as code that sets the selection passes
    // dontSendNotification. With nothing selected the index is -1, which loadShape ignores.
    shapeBox.onChange = [this] { loadShape(shapeBox.getSelectedItemIndex()); };
    addAndMakeVisible(shapeBox);

    resolution.setButtonText("x4");
    resolution.setClickingTogglesState(true);
    resolution.onClick = [this]
    {
        // The toggle state has already flipped when onClick runs, so it is the new mode: the
        // button reads x1 while coarse mode is on and x4 while it is off.
        display.coarseMode = resolution.getToggleState();
        display.repaint();
        resolution.setButtonText(display.coarseMode ? "x1" : "x4");
    };
    addAndMakeVisible(resolution);

    // The graph hands edits back here instead of writing parameters itself, so that the host sees
    // them as gestures.
    display.onWriteStep = [this](int index, float level) { writeStep(index, level); };
    display.onEditEnd = [this] { endStepGestures(); };
    addAndMakeVisible(display);

    syncButton.setButtonText("Sync");
    // No button attachment here: the parameter holds a division number, and a plain on/off binding
    // could not bring back the division last used.
    syncButton.onClick = [this] { syncClicked(); };
    addAndMakeVisible(syncButton);

    retrigButton.setButtonText("Rtrg");
    retrigAttachment =
        std::make_unique<ButtonAttachment>(*parameterOf(apvts, ids::shaperRetrig), retrigButton);
    addAndMakeVisible(retrigButton);

    sectionControls::setUpModKnob(rate, apvts, ids::shaperRate, tq::ShpRate);
    rateAttachment = std::make_unique<SliderAttachment>(*parameterOf(apvts, ids::shaperRate), rate);
    addAndMakeVisible(rate);
    sectionControls::setUpLabel(rateValue, {}, true);
    addAndMakeVisible(rateValue);

    sectionControls::setUpKnob(division);
    // Whole steps from 1 to 9. Leaving 0 out means that turning the knob cannot switch sync off.
    division.setRange(1.0, (double)numDivisions, 1.0);
    division.onValueChange = [this] { divisionChanged(); };
    // Added hidden, unlike the rate knob that shares its place; refreshSyncMode decides below
    // which of the two is shown.
    addChildComponent(division);
    sectionControls::setUpLabel(divisionValue, {}, true);
    addChildComponent(divisionValue);

    sectionControls::setUpModKnob(depth, apvts, ids::shaperDepth, tq::ShpDep);
    depthAttachment = std::make_unique<SliderAttachment>(*parameterOf(apvts, ids::shaperDepth), depth);
    addAndMakeVisible(depth);
    sectionControls::setUpLabel(depthCaption, "Depth", true);
    addAndMakeVisible(depthCaption);

    // The matching shape, or no name when none matches: a stand-in name
    // would be wrong until the first tick and then repaint an idle panel.
    shapeBox.setSelectedItemIndex(findMatchingShape(), juce::dontSendNotification);
    // The sync controls are set without notification, since otherwise opening the editor would
    // write the parameter through divisionChanged.
    const int sync = sectionControls::rawInt(apvts, ids::shaperSync);
    syncButton.setToggleState(sync > 0, juce::dontSendNotification);
    // With sync at 0 there is no division to take over, so lastDivision keeps its initial 3 and
    // the first click on Sync writes 3.
    if (sync > 0)
    {
        lastDivision = sync;
        division.setValue((double)sync, juce::dontSendNotification);
    }
    refreshSyncMode();
    // Started last, after the controls have their first values.
    startTimerHz(8);
}

VolumeShaperSection::~VolumeShaperSection()
{
    // A drag cut short by the editor closing still ends its gestures.
    endStepGestures();
}

// Reads a parameter in its own units, not normalised, and gives 0 for an unknown id.
float VolumeShaperSection::rawValue(const char* parameter) const
{
    if (auto* value = apvts.getRawParameterValue(parameter))
        return value->load();
    return 0.0f;
}

// Sends one step's level to the host. The index is not range checked before it reaches
// stepGestureOpen, so the caller must keep it between 0 and numSteps - 1.
void VolumeShaperSection::writeStep(int index, float level)
{
    auto* parameter = parameterOf(apvts, ids::shaperStep(index));
    if (parameter == nullptr)
        return;
    // A drag can cross several steps and come back. Going over steps 4, 5 and 4 again opens two
    // gestures, not three, and both stay open until endStepGestures.
    if (!stepGestureOpen[(size_t)index])
    {
        stepGestureOpen[(size_t)index] = true;
        parameter->beginChangeGesture();
    }
    // The host call takes a normalised value, and the level is passed as one without conversion. A
    // level of 1.3 is sent as 1.0.
    parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, level));
}

// Closes what writeStep opened and clears the flags, so a second call does nothing. That lets both
// the graph's edit end and the destructor call it.
void VolumeShaperSection::endStepGestures()
{
    for (int i = 0; i < tq::VolumeShaper::numSteps; ++i)
    {
        if (!stepGestureOpen[(size_t)i])
            continue;
        stepGestureOpen[(size_t)i] = false;
        if (auto* parameter = parameterOf(apvts, ids::shaperStep(i)))
            parameter->endChangeGesture();
    }
}

// Writes all steps of a stock shape in one go. An index outside the table, such as the -1 of an
// empty selection, leaves the steps as they are.
void VolumeShaperSection::loadShape(int index)
{
    if (index < 0 || index >= numShaperShapes)
        return;
    const auto& shape = shaperShapePresets[(size_t)index].steps;
    for (int i = 0; i < tq::VolumeShaper::numSteps; ++i)
    {
        const float level = juce::jlimit(0.0f, 1.0f, shape[(size_t)i]);
        // The parameter is the preferred route because the host then learns of the change; a step
        // without a parameter has its level stored straight into the shared array.
        if (auto* parameter = parameterOf(apvts, ids::shaperStep(i)))
            parameter->setValueNotifyingHost(level);
        else
            steps[(size_t)i].store(level);
    }
}

// The button has already toggled, so its state is the wanted one. Switching off at division 5
// stores 5 in lastDivision and writes 0; switching on again writes 5.
void VolumeShaperSection::syncClicked()
{
    if (syncButton.getToggleState())
    {
        sectionControls::writeValue(apvts, ids::shaperSync, (float)lastDivision);
    }
    else
    {
        // The division must be read before 0 is written over it. Reading the parameter, not the
        // knob, also catches a value the host has set since the last timer tick.
        const int current = sectionControls::rawInt(apvts, ids::shaperSync);
        if (current > 0)
            lastDivision = current;
        sectionControls::writeValue(apvts, ids::shaperSync, 0.0f);
    }
    refreshSyncMode();
    resized();
}

// Runs when the user turns the knob, as the other places that set it suppress notification.
// Remembering the value here lets a later off and on of Sync return to it.
void VolumeShaperSection::divisionChanged()
{
    const int d = (int)division.getValue();
    sectionControls::writeValue(apvts, ids::shaperSync, (float)d);
    lastDivision = d;
    refreshSyncMode();
}

void VolumeShaperSection::refreshSyncMode()
{
    const int sync = sectionControls::rawInt(apvts, ids::shaperSync);
    const bool free = sync < 1;
    rate.setVisible(free);
    rateValue.setVisible(free);
    division.setVisible(!free);
    divisionValue.setVisible(!free);
    // Only the visible label gets new text. A sync value above 9 has no division name here, so the
    // label keeps its previous text.
    if (free)
        rateValue.setText(sectionText::rate(rawValue(ids::shaperRate)), juce::dontSendNotification);
    else if (sync <= numDivisions)
        divisionValue.setText(sectionText::tempoDivision(sync), juce::dontSendNotification);
}

int VolumeShaperSection::findMatchingShape() const
{
    for (int k = 0; k < numShaperShapes; ++k)
    {
        const auto& shape = shaperShapePresets[(size_t)k].steps;
        bool matches = true;
        // Stops at the first step that is too far off. For a shape level of 0.50, a step at 0.515
        // still matches and one at 0.53 rules the shape out.
        for (int i = 0; i < tq::VolumeShaper::numSteps && matches; ++i)
            matches = std::abs(shape[(size_t)i] - steps[(size_t)i].load()) <= 0.02f;
        if (matches)
            return k;
    }
    return -1;
}

// Brings changes made outside the panel, such as host automation, into the controls that have no
// attachment, then refreshes the captions and the shape's name.
void VolumeShaperSection::timerCallback()
{
    const int sync = sectionControls::rawInt(apvts, ids::shaperSync);
    if (syncButton.getToggleState() != (sync > 0))
    {
        syncButton.setToggleState(sync > 0, juce::dontSendNotification);
        resized();
    }
    // At sync 0 the knob keeps its position. If the host moves sync from 3 to 6 the knob follows
    // but lastDivision does not; syncClicked picks up the 6 when the user switches sync off.
    if (sync > 0 && sync != (int)division.getValue())
        division.setValue((double)sync, juce::dontSendNotification);
    refreshSyncMode();

    sectionControls::showCaptionOrValue(depthCaption, depth, "Depth", sectionText::percent);

    const int match = findMatchingShape();
    // Must stay silent: a notification would call loadShape and pull steps that merely lie near
    // the shape onto its exact levels. A match of -1 clears the selection.
    if (match != shapeBox.getSelectedItemIndex())
        shapeBox.setSelectedItemIndex(match, juce::dontSendNotification);
}

// Cuts the header from the top and the control row from the bottom and gives the graph the rest.
// At a height of 120, the 2 pixel border and top gap leave 114, the header 96, the row 56 and the
// last gap 54 for the graph.
void VolumeShaperSection::resized()
{
    auto area = getLocalBounds().reduced(2);
    area.removeFromTop(2);

    auto header = area.removeFromTop(18);
    // Equals the left edge of the On button, so the Rtrg switch in the bottom row lines up with
    // it.
    const int switchX = area.getX() + 4;
    header.removeFromLeft(4);
    onButton.setBounds(header.removeFromLeft(44));
    header.removeFromLeft(4);
    resolution.setBounds(header.removeFromRight(28));
    header.removeFromRight(4);
    shapeBox.setBounds(header.reduced(8, 0).withTrimmedTop(1).withHeight(16));

    // On a low panel the row shrinks to the height that is left, down to 0, instead of asking for
    // 40 pixels.
    auto row = area.removeFromBottom(juce::jmin(40, area.getHeight()));
    // Centres the 18 pixel switches in the row: 11 pixels down when the row is 40 high.
    const int switchY = row.getY() + (row.getHeight() - 18) / 2;
    retrigButton.setBounds(switchX, switchY, 56, 18);
    syncButton.setBounds(switchX + 56 + 4, switchY, 56, 18);
    // Removes everything up to the right edge of the Sync switch, 120 pixels from the row's start,
    // before the rest is halved between rate and depth.
    row.removeFromLeft(switchX + 56 + 4 + 56 - row.getX());

    auto rateCell = row.removeFromLeft(row.getWidth() / 2);
    auto rateLabelArea = rateCell.removeFromBottom(12);
    rate.setBounds(rateCell);
    // Rate and division share one cell, as do their labels below, because refreshSyncMode shows
    // one pair at a time.
    division.setBounds(rateCell);
    rateValue.setBounds(rateLabelArea);
    divisionValue.setBounds(rateLabelArea);

    depthCaption.setBounds(row.removeFromBottom(12));
    depth.setBounds(row);

    area.removeFromTop(2);
    display.setBounds(area);
}
