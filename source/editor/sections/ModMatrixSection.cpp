#include "editor/sections/ModMatrixSection.h"

#include "core/processor/ParameterIds.h"
#include "editor/sections/SectionControls.h"
#include "editor/sections/SectionFormatters.h"

namespace
{
namespace ids = tq::paramIds;

const sectionControls::CaptionedKnob macroTable[] = {
    { ids::vortex, "Vortex", tq::Vortex, sectionText::percent },
    { ids::helix, "Helix", tq::Helix, sectionText::percent },
    { ids::plasma, "Plasma", tq::Plasma, sectionText::percent },
    { ids::macroTime, "Time", tq::MacTime, sectionText::macroTime },
};
// Where a double-click or an alt-click returns each knob: its default.
const double macroDefaults[] = { 0.5, 0.0, 0.5, 0.5 };
} // namespace

ModMatrixSection::ModMatrixSection(juce::AudioProcessorValueTreeState& apvts)
{
    namespace sc = sectionControls;
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        attachments[i] = sc::addCaptionedKnob(*this, knobs[i], labels[i], apvts, macroTable[i]);
        knobs[i].setDoubleClickReturnValue(true, macroDefaults[i], juce::ModifierKeys::altModifier);
    }
    startTimerHz(5);
    timerCallback(); // the first paint already shows the current values
}

ModMatrixSection::~ModMatrixSection()
{
    stopTimer();
}

void ModMatrixSection::resized()
{
    auto area = getLocalBounds().reduced(2);
    area.removeFromTop(2);
    const auto row = area.withSizeKeepingCentre(area.getWidth(), 48);
    const auto cells = sectionControls::columns(row, numKnobs);
    for (size_t i = 0; i < knobs.size(); ++i)
        sectionControls::placeKnobAboveLabel(cells[(int)i], knobs[i], labels[i]);
}

void ModMatrixSection::timerCallback()
{
    for (size_t i = 0; i < knobs.size(); ++i)
        sectionControls::showCaptionOrValue(labels[i], knobs[i], macroTable[i]);
}
