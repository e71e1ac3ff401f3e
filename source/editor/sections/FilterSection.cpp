/*
 * Connects the filter's switch, type box and two knobs to their parameters and keeps the knob
 * captions current. Each knob's entry is used twice, once to set the knob up and again at each
 * tick to choose between caption and value text. The timer runs from the end of the constructor
 * until the destructor.
 */
#include "editor/sections/FilterSection.h"

#include "core/processor/ParameterIds.h"
#include "editor/sections/SectionControls.h"
#include "editor/sections/SectionFormatters.h"

namespace
{
namespace ids = tq::paramIds;

const sectionControls::CaptionedKnob cutoffEntry{ ids::filtCutoff, "Cutoff", tq::Cutoff,
                                                  sectionText::cutoff };
const sectionControls::CaptionedKnob resonanceEntry{ ids::filtRes, "Res", tq::Res, sectionText::percent };
} // namespace

FilterSection::FilterSection(juce::AudioProcessorValueTreeState& apvts)
{
    namespace sc = sectionControls;
    // The entries go in before the attachment below is made, so it meets a filled list.
    sc::setUpCombo(type, { "LP", "HP", "BP", "Notch" });
    addAndMakeVisible(onSwitch);
    addAndMakeVisible(type);
    cutoffAttachment = sc::addCaptionedKnob(*this, cutoff, cutoffLabel, apvts, cutoffEntry);
    resonanceAttachment = sc::addCaptionedKnob(*this, resonance, resonanceLabel, apvts, resonanceEntry);
    // The cutoff spans decades: a longer drag gives it finer steps.
    cutoff.setMouseDragSensitivity(500);

    if (auto* parameter = apvts.getParameter(ids::filtOn))
        onAttachment = std::make_unique<ButtonAttachment>(*parameter, onSwitch);
    if (auto* parameter = apvts.getParameter(ids::filtType))
        typeAttachment = std::make_unique<ComboAttachment>(*parameter, type);
    startTimerHz(5);
    timerCallback(); // the first paint already shows the current values
}

FilterSection::~FilterSection()
{
    // Ticks read the knobs and labels, so they end before those members are destroyed.
    stopTimer();
}

void FilterSection::resized()
{
    auto area = getLocalBounds().reduced(2);
    area.removeFromTop(2);
    auto row = area.withSizeKeepingCentre(area.getWidth(), 48);
    // Switches sit 8 pixels down in the 48-pixel row with a height of 32, which centres them.
    auto switchCell = [](juce::Rectangle<int> cell)
    { return cell.withTrimmedLeft(2).withTrimmedRight(2).withTrimmedTop(8).withHeight(32); };
    onSwitch.setBounds(switchCell(row.removeFromLeft(48)));
    type.setBounds(switchCell(row.removeFromLeft(56)));
    auto placeKnob = [](juce::Rectangle<int> cell, juce::Component& knob, juce::Component& label)
    {
        knob.setBounds(cell.removeFromTop(36));
        label.setBounds(cell.removeFromTop(12));
    };
    // Halves what is left: a panel 304 wide leaves 196 after both switches, 98 for each knob.
    placeKnob(row.removeFromLeft(row.getWidth() / 2), cutoff, cutoffLabel);
    placeKnob(row, resonance, resonanceLabel);
}

void FilterSection::timerCallback()
{
    sectionControls::showCaptionOrValue(cutoffLabel, cutoff, cutoffEntry);
    sectionControls::showCaptionOrValue(resonanceLabel, resonance, resonanceEntry);
}
