/*
 * Builds the pitch envelope panel from one table: the constructor sets up and attaches knob i from
 * row i, and the timer passes the same row on to swap that knob's caption for its value text.
 * Layout takes the switch row from the top and the knob row from the bottom, and the graph gets
 * what is left between them. Knobs, labels, attachments and table rows are joined by index alone,
 * so their orders must agree.
 */
#include "editor/sections/PitchEnvSection.h"

#include "core/processor/ParameterIds.h"
#include "editor/sections/SectionControls.h"
#include "editor/sections/SectionFormatters.h"

namespace
{
namespace ids = tq::paramIds;

const sectionControls::CaptionedKnob pitchTable[] = { { ids::penvAmt, "Amt", tq::PEnvAmt,
                                                        sectionText::semitones },
                                                      { ids::penvA, "A", tq::PEA, sectionText::time },
                                                      { ids::penvD, "D", tq::PED, sectionText::time },
                                                      { ids::penvS, "S", tq::PES, sectionText::level },
                                                      { ids::penvR, "R", tq::PER, sectionText::time } };
} // namespace

PitchEnvSection::PitchEnvSection(juce::AudioProcessorValueTreeState& apvts)
    : graph(apvts)
{
    namespace sc = sectionControls;
    addAndMakeVisible(onSwitch);
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        attachments[i] = sc::addCaptionedKnob(*this, knobs[i], labels[i], apvts, pitchTable[i]);
    }
    addAndMakeVisible(graph);
    // Without the parameter the switch still shows, but nothing is attached to it.
    if (auto* parameter = apvts.getParameter(ids::penvOn))
        onAttachment = std::make_unique<ButtonAttachment>(*parameter, onSwitch);
    startTimerHz(5);
    timerCallback(); // the first paint already shows the current values
}

PitchEnvSection::~PitchEnvSection()
{
    // Stopped before the knobs and labels that the callback reads are destroyed.
    stopTimer();
}

void PitchEnvSection::resized()
{
    auto area = getLocalBounds().reduced(2);
    auto switchRow = area.removeFromTop(22);
    onSwitch.setBounds(switchRow.getX() + 2, switchRow.getY() + 2, 48, 18);

    area.removeFromBottom(5);
    // At a height of 100 the margins leave 96, the switch row 74 and the gap 69; the knobs take 48
    // of that and the graph keeps 17 after its own trim.
    const auto cells =
        sectionControls::columns(area.removeFromBottom(juce::jmin(48, area.getHeight())), numKnobs);
    for (size_t i = 0; i < knobs.size(); ++i)
        sectionControls::placeKnobAboveLabel(cells[(int)i], knobs[i], labels[i]);
    graph.setBounds(area.withTrimmedTop(2).withTrimmedBottom(2));
}

void PitchEnvSection::timerCallback()
{
    for (size_t i = 0; i < knobs.size(); ++i)
        sectionControls::showCaptionOrValue(labels[i], knobs[i], pitchTable[i]);
}
