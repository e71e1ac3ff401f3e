/*
 * Lays out and runs the carrier's controls, which share one area between two views: the knobs with
 * an envelope graph, and a harmonic editor. Parameter attachments tie the knobs and switches to
 * the plugin state, while a slow timer refreshes the captions. A change of view goes through
 * setHarmonicView, which records the state, switches visibility and then calls resized(), where
 * the matching layout is chosen. The envelope knobs and the header stay on screen in both views.
 */
#include "editor/sections/CarrierSection.h"

#include "core/processor/ParameterIds.h"
#include "editor/sections/SectionControls.h"
#include "editor/sections/SectionFormatters.h"

namespace
{
namespace ids = tq::paramIds;

// The row order is shared by index with the knobs, labels and attachments, in the constructor and
// again in the timer. A new row needs a place in those arrays and a cell in resized().
const sectionControls::CaptionedKnob characterTable[] = {
    { ids::carDrift, "Drift", tq::Drift, sectionText::percent },
    { ids::carNoise, "Noise", tq::Noise, sectionText::percent },
    { ids::carSpread, "Spread", tq::Spread, sectionText::percent },
};
} // namespace

CarrierSection::CarrierSection(juce::AudioProcessorValueTreeState& apvts, TarquellProcessor& processor,
                               tq::HarmonicWavetable* harmonics)
    : operatorControls(*this, apvts, processor, harmonics,
                       { "CAR", "ENV3", tq::CCoar, tq::CarFine, tq::E3A, true },
                       [this](bool open) { setHarmonicView(open); })
    , envelopeGraph(apvts)
{
    namespace sc = sectionControls;
    addAndMakeVisible(xorSwitch);
    addAndMakeVisible(syncSwitch);
    for (size_t i = 0; i < characterKnobs.size(); ++i)
        characterAttachments[i] = sc::addCaptionedKnob(*this, characterKnobs[i], characterLabels[i], apvts,
                                                       characterTable[i], true);
    addAndMakeVisible(envelopeGraph);

    // getParameter gives null for an id the state does not know; the switch then stays on screen
    // without an attachment.
    if (auto* parameter = apvts.getParameter(ids::xorOn))
        xorAttachment = std::make_unique<ButtonAttachment>(*parameter, xorSwitch);
    if (auto* parameter = apvts.getParameter(ids::sync))
        syncAttachment = std::make_unique<ButtonAttachment>(*parameter, syncSwitch);

    // Five times a second is a refresh every 200 ms, enough for captions that turn into values.
    startTimerHz(5);
    timerCallback(); // the first paint already shows the current values
}

CarrierSection::~CarrierSection()
{
    // Stopped first, so that no callback reaches controls that are being destroyed.
    stopTimer();
}

void CarrierSection::setHarmonicView(bool open)
{
    auto& oc = operatorControls;
    // The new state is recorded before anything else because resized() below asks isViewOpen()
    // which layout to use.
    oc.viewChanged(open);
    oc.harmonicEditor.setVisible(open);
    oc.showTuningKnobs(!open);
    oc.valueLabel1.setVisible(!open);
    oc.valueLabel2.setVisible(!open);
    for (size_t i = 0; i < characterKnobs.size(); ++i)
    {
        characterKnobs[i].setVisible(!open);
        characterLabels[i].setVisible(!open);
    }
    envelopeGraph.setVisible(!open);
    resized();
    repaint();
}

void CarrierSection::closeHarmonicView()
{
    // A view with the mouse button held in its editor is left open, so a drag is not cut off
    // halfway.
    if (operatorControls.isViewOpen() && !operatorControls.harmonicEditor.isMouseButtonDown())
        setHarmonicView(false);
}

void CarrierSection::resized()
{
    namespace sc = sectionControls;
    auto& oc = operatorControls;
    const bool open = oc.isViewOpen();
    auto area = getLocalBounds().reduced(open ? 4 : 2);

    if (!open)
        area.removeFromTop(2);
    auto header = area.removeFromTop(26);
    oc.wave.setBounds(header.removeFromLeft(72).reduced(1));
    oc.harmonicButton.setBounds(header.removeFromLeft(38).reduced(1));
    const auto switches = sc::columns(header, 3);
    oc.fixedSwitch.setBounds(switches[0].reduced(1));
    xorSwitch.setBounds(switches[1].reduced(1));
    syncSwitch.setBounds(switches[2].reduced(1));

    // Used by both views. The row arrives as a copy, so cutting it up leaves the caller's area
    // alone. Quarters are whole pixels: a row 290 wide gives four cells of 72 and leaves 2 pixels
    // unused at the right.
    auto placeEnvelopeRow = [&](juce::Rectangle<int> row, int knobInset)
    {
        const int quarter = row.getWidth() / 4;
        for (size_t i = 0; i < 4; ++i)
        {
            auto cell = row.removeFromLeft(quarter);
            oc.envelopeLabels[i].setBounds(cell.removeFromBottom(12));
            oc.envelopeKnobs[i].setBounds(cell.reduced(knobInset, 0));
        }
    };

    if (open)
    {
        // The row takes up to 48 pixels from the bottom first, and the editor gets all that is
        // left above it.
        placeEnvelopeRow(area.removeFromBottom(juce::jmin(48, area.getHeight())), 2);
        oc.harmonicEditor.setBounds(area.withTrimmedTop(2).withTrimmedBottom(2));
        return;
    }

    area.removeFromTop(6);
    const auto cells = sc::columns(area.removeFromTop(juce::jmin(48, area.getHeight())), 5);
    auto placeKnob = [](juce::Rectangle<int> cell, juce::Component& knob, juce::Component& label)
    {
        label.setBounds(cell.removeFromBottom(12));
        knob.setBounds(cell.reduced(2, 0));
    };
    // Coarse and fixed frequency are two knobs in one cell with one label, as are fine and
    // multiplier in the next, so switching between them needs no new layout.
    placeKnob(cells[0], oc.coarse, oc.valueLabel1);
    placeKnob(cells[0], oc.fixedFrequency, oc.valueLabel1);
    placeKnob(cells[1], oc.fine, oc.valueLabel2);
    placeKnob(cells[1], oc.multiplier, oc.valueLabel2);
    for (size_t i = 0; i < characterKnobs.size(); ++i)
        placeKnob(cells[(int)i + 2], characterKnobs[i], characterLabels[i]);

    area.removeFromTop(3);
    area.removeFromBottom(5);
    // The envelope knobs are cut off the bottom before the graph is placed, so a low section
    // shrinks the graph first.
    placeEnvelopeRow(area.removeFromBottom(juce::jmin(48, area.getHeight())), 0);
    envelopeGraph.setBounds(area.withTrimmedTop(2).withTrimmedBottom(2));
}

void CarrierSection::timerCallback()
{
    // Attachments move the knobs by themselves; the captions have no such link and are brought up
    // to date here.
    operatorControls.refresh();
    for (size_t i = 0; i < characterKnobs.size(); ++i)
        sectionControls::showCaptionOrValue(characterLabels[i], characterKnobs[i], characterTable[i]);
}
