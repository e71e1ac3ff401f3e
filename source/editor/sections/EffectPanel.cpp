/*
 * Ties the on switch and the five knobs to their parameters, lays them out in six equal columns
 * and swaps captions for values at each tick. Nothing here starts the timer; a derived panel has
 * to, once its own controls exist.
 */
#include "editor/sections/EffectPanel.h"

#include "editor/sections/SectionControls.h"

EffectPanel::EffectPanel(juce::AudioProcessorValueTreeState& state, const char* onParameter,
                         const std::array<KnobSpec, numKnobs>& knobSpecs)
    : apvts(state)
    , specs(knobSpecs)
{
    onButton.setButtonText("On");
    if (auto* parameter = apvts.getParameter(onParameter))
        onAttachment = std::make_unique<ButtonAttachment>(*parameter, onButton);
    addAndMakeVisible(onButton);

    for (size_t i = 0; i < specs.size(); ++i)
        knobAttachments[i] = sectionControls::addCaptionedKnob(*this, knobs[i], labels[i], apvts, specs[i]);
}

EffectPanel::~EffectPanel() = default;

juce::String EffectPanel::labelText(int column)
{
    const auto& spec = specs[(size_t)column];
    const auto& k = knobs[(size_t)column];
    return k.isMouseOverOrDragging() ? spec.valueText((float)k.getValue()) : juce::String(spec.caption);
}

void EffectPanel::timerCallback()
{
    for (int i = 0; i < numKnobs; ++i)
        labels[(size_t)i].setText(labelText(i), juce::dontSendNotification);
}

void EffectPanel::placeSwitches(int x, int width, int rowTop)
{
    onButton.setBounds(x, rowTop + 8, width, 32);
}

void EffectPanel::resized()
{
    const int x = 0, y = 0;
    const int w = juce::jmax(getWidth() - 4, 0), h = juce::jmax(getHeight() - 4, 0);
    // A width of 304 gives six columns of 50: the first for the switches, knob 0 from x 52.
    const int column = w / 6;
    const int strip = juce::jmin(2, h);
    // A height of 104 puts the row at 29.
    const int rowTop = y + 2 + strip + (h - strip - rowHeight) / 2;

    // The switches are 8 narrower than the column, and never of negative width in a tiny panel.
    placeSwitches(x + 6, column < 9 ? 0 : column - 8, rowTop);

    for (int i = 0; i < numKnobs; ++i)
    {
        const juce::Rectangle<int> cell(x + 2 + column * (i + 1), rowTop, column, rowHeight);
        knobs[(size_t)i].setBounds(cell.withTrimmedBottom(labelHeight));
        labels[(size_t)i].setBounds(cell.withTrimmedTop(rowHeight - labelHeight));
    }
}
