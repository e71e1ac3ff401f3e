/*
 * Adds a ping-pong switch and a tempo-division knob to the common effect panel and swaps that knob
 * with the free time knob. The sync parameter alone holds the mode: the division knob and the menu
 * entries write it, and the timer compares it with what is on screen and refreshes when they
 * differ. A menu choice and a host change therefore both show at the next tick.
 */
#include "editor/sections/DelaySection.h"

#include "core/processor/ParameterIds.h"
#include "editor/sections/SectionControls.h"
#include "editor/sections/SectionFormatters.h"
#include "engine/LFODest.h"

namespace ids = tq::paramIds;

namespace
{
// The sync parameter holds 1 to 9 for a division and 0 for free time, so the knob's range starts
// at 1.
constexpr int numDivisions = 9;

const std::array<EffectPanel::KnobSpec, EffectPanel::numKnobs> delayKnobs = { {
    { ids::dlyTime, "Time", tq::DlyTime, sectionText::delayTime },
    { ids::dlyFeed, "Fdbk", tq::DlyFeed, sectionText::percent },
    { ids::dlyDamp, "Damp", tq::DlyDamp, sectionText::percent },
    { ids::dlySpread, "Sprd", tq::DlySprd, sectionText::percent },
    { ids::dlyMix, "Mix", tq::DlyMix, sectionText::percent },
} };
} // namespace

DelaySection::DelaySection(juce::AudioProcessorValueTreeState& state)
    : EffectPanel(state, ids::dlyOn, delayKnobs)
{
    pingButton.setButtonText("PP");
    if (auto* parameter = apvts.getParameter(ids::dlyPing))
        pingAttachment = std::make_unique<ButtonAttachment>(*parameter, pingButton);
    addAndMakeVisible(pingButton);

    // No attachment is made for this knob: divisionChanged() writes its value and
    // refreshSyncMode() reads it back.
    sectionControls::setUpModKnob(division, apvts, {}, tq::DlyTime, 180);
    division.setRange(1.0, (double)numDivisions, 1.0);
    division.onValueChange = [this] { divisionChanged(); };
    addChildComponent(division);

    for (auto* k : { &timeKnob(), &division })
    {
        k->buildExtraMenuItems = [this](juce::PopupMenu& menu, int firstId)
        { buildModeItems(menu, firstId); };
        k->onExtraMenuResult = [this](int id) { modeChosen(id); };
    }

    refreshSyncMode();
    startTimerHz(5);
}

DelaySection::~DelaySection()
{
    // The time knob belongs to the base class and outlives this part of the object, so the
    // callbacks that capture this are dropped here.
    for (auto* k : { &timeKnob(), &division })
    {
        k->buildExtraMenuItems = nullptr;
        k->onExtraMenuResult = nullptr;
    }
}

int DelaySection::syncValue() const
{
    return sectionControls::rawInt(apvts, ids::dlySync);
}

void DelaySection::refreshSyncMode()
{
    const int sync = syncValue();
    timeKnob().setVisible(sync <= 0);
    division.setVisible(sync > 0);
    if (sync > 0)
    {
        // A silent update, or onValueChange would write the value just read back to the parameter.
        if ((int)division.getValue() != sync)
            division.setValue((double)sync, juce::dontSendNotification);
        rememberedDivision = sync;
    }
}

void DelaySection::divisionChanged()
{
    if (apvts.getParameter(ids::dlySync) == nullptr)
        return;
    const int d = juce::jlimit(1, numDivisions, (int)division.getValue());
    rememberedDivision = d;
    sectionControls::writeValue(apvts, ids::dlySync, (float)d);
}

void DelaySection::buildModeItems(juce::PopupMenu& menu, int firstId)
{
    const int sync = syncValue();
    menu.addSeparator();
    menu.addItem(firstId, "Time mode", true, sync <= 0);
    menu.addItem(firstId + 1, "Sync mode", true, sync > 0);
}

void DelaySection::modeChosen(int id)
{
    if (apvts.getParameter(ids::dlySync) == nullptr)
        return;
    // Going from division 4 to time mode writes 0 and leaves rememberedDivision at 4, so sync mode
    // later writes 4 again.
    if (id == timeModeItemId)
        sectionControls::writeValue(apvts, ids::dlySync, 0.0f);
    else if (id == syncModeItemId)
        sectionControls::writeValue(apvts, ids::dlySync, (float)rememberedDivision);
}

juce::String DelaySection::labelText(int column)
{
    if (column != 0)
        return EffectPanel::labelText(column);
    const int sync = syncValue();
    if (sync >= 1)
        return sectionText::tempoDivision(sync);
    return EffectPanel::labelText(column);
}

void DelaySection::timerCallback()
{
    // Also when the host moves a synced delay to another division, so the
    // knob and the remembered division follow it.
    const int sync = syncValue();
    if ((sync > 0) != division.isVisible() || (sync > 0 && (int)division.getValue() != sync))
        refreshSyncMode();
    EffectPanel::timerCallback();
}

void DelaySection::placeSwitches(int x, int width, int rowTop)
{
    onButton.setBounds(x, rowTop + 1, width, 22);
    pingButton.setBounds(x, rowTop + 25, width, 22);
}

void DelaySection::resized()
{
    // The base lays out the time knob first; its bounds are then copied to the division knob.
    EffectPanel::resized();
    division.setBounds(knobBounds(0));
}
