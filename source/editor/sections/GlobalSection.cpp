/*
 * Builds four captioned knobs from one table and sets two switches in the column before them. The
 * table row, knob, label and attachment with the same index belong together, in the constructor,
 * in the layout and at each tick, so the order of the rows is also the order on screen.
 */
#include "editor/sections/GlobalSection.h"

#include "core/processor/ParameterIds.h"
#include "editor/sections/SectionControls.h"
#include "editor/sections/SectionFormatters.h"

namespace
{
namespace ids = tq::paramIds;

const sectionControls::CaptionedKnob globalTable[] = {
    { ids::porta, "Porta", tq::Porta, sectionText::portamento },
    { ids::drive, "Drive", tq::Drive, sectionText::drive },
    { ids::dispAmt, "Fold", tq::Fold, sectionText::percent },
    { ids::volume, "Volume", tq::Volume, sectionText::percent }
};
} // namespace

GlobalSection::GlobalSection(juce::AudioProcessorValueTreeState& apvts)
{
    namespace sc = sectionControls;
    addAndMakeVisible(monoSwitch);
    addAndMakeVisible(retriggerSwitch);
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        attachments[i] = sc::addCaptionedKnob(*this, knobs[i], labels[i], apvts, globalTable[i]);
    }
    if (auto* parameter = apvts.getParameter(ids::mono))
        monoAttachment = std::make_unique<ButtonAttachment>(*parameter, monoSwitch);
    if (auto* parameter = apvts.getParameter(ids::retrig))
        retriggerAttachment = std::make_unique<ButtonAttachment>(*parameter, retriggerSwitch);
    startTimerHz(5);
    timerCallback(); // the first paint already shows the current values
}

GlobalSection::~GlobalSection()
{
    // A tick touches the knobs and labels, so none may come once they are being destroyed.
    stopTimer();
}

void GlobalSection::resized()
{
    auto area = getLocalBounds().reduced(2);
    area.removeFromTop(2);
    area.removeFromBottom(5);
    // A panel too low for 48 pixels gets a shorter row: a height of 40 leaves 29.
    const auto row = area.removeFromBottom(juce::jmin(48, area.getHeight()));
    const auto cells = sectionControls::columns(row, 5);

    auto switches = cells[0];
    monoSwitch.setBounds(switches.removeFromTop(switches.getHeight() / 2).reduced(4, 1));
    // The upper half has been cut off switches by now, so this is the lower one.
    retriggerSwitch.setBounds(switches.reduced(4, 1));
    for (size_t i = 0; i < knobs.size(); ++i)
        sectionControls::placeKnobAboveLabel(cells[(int)i + 1], knobs[i], labels[i]);
}

void GlobalSection::timerCallback()
{
    for (size_t i = 0; i < knobs.size(); ++i)
        sectionControls::showCaptionOrValue(labels[i], knobs[i], globalTable[i]);
}
