#include "editor/sections/ModulatorSection.h"

#include "editor/sections/SectionControls.h"
#include "editor/sections/SectionFormatters.h"

namespace
{
OperatorControls::Setup setupFor(const juce::String& prefix, const juce::String& envelopePrefix)
{
    const bool second = prefix == "MOD2";
    return { prefix,
             envelopePrefix,
             second ? tq::M2Coar : tq::M1Coar,
             second ? tq::M2Fine : tq::M1Fine,
             second ? tq::E2A : tq::E1A,
             false };
}
} // namespace

ModulatorSection::ModulatorSection(juce::AudioProcessorValueTreeState& apvts, TarquellProcessor& processor,
                                   const juce::String& prefix, const juce::String& envelopePrefix,
                                   tq::HarmonicWavetable* harmonics)
    : operatorControls(*this, apvts, processor, harmonics, setupFor(prefix, envelopePrefix),
                       [this](bool open) { setHarmonicView(open); })
{
    namespace sc = sectionControls;
    addAndMakeVisible(onSwitch);
    const juce::String levelId = prefix + "_LEVEL";
    sc::setUpModKnob(level, apvts, levelId, prefix == "MOD2" ? tq::Mod2Lvl : tq::Mod1Lvl);
    sc::setUpLabel(levelLabel, "Level");
    addAndMakeVisible(level);
    addAndMakeVisible(levelLabel);

    if (auto* parameter = apvts.getParameter(prefix + "_ON"))
        onAttachment = std::make_unique<ButtonAttachment>(*parameter, onSwitch);
    if (auto* parameter = apvts.getParameter(levelId))
        levelAttachment = std::make_unique<SliderAttachment>(*parameter, level);

    startTimerHz(5);
    timerCallback(); // the first paint already shows the current values
}

ModulatorSection::~ModulatorSection()
{
    stopTimer();
}

void ModulatorSection::setHarmonicView(bool open)
{
    auto& oc = operatorControls;
    oc.viewChanged(open);
    oc.harmonicEditor.setVisible(open);
    onSwitch.setVisible(!open);
    level.setVisible(!open);
    levelLabel.setVisible(!open);
    oc.valueLabel1.setVisible(!open);
    oc.valueLabel2.setVisible(!open);
    oc.showTuningKnobs(!open);
    for (size_t i = 0; i < 4; ++i)
    {
        oc.envelopeKnobs[i].setVisible(!open);
        oc.envelopeLabels[i].setVisible(!open);
    }
    resized();
    repaint();
}

void ModulatorSection::closeHarmonicView()
{
    if (operatorControls.isViewOpen() && !operatorControls.harmonicEditor.isMouseButtonDown())
        setHarmonicView(false);
}

void ModulatorSection::resized()
{
    namespace sc = sectionControls;
    auto& oc = operatorControls;
    auto area = getLocalBounds().reduced(4);

    auto header = area.removeFromTop(28);
    oc.fixedSwitch.setBounds(header.removeFromRight(60).reduced(2));
    oc.harmonicButton.setBounds(header.removeFromRight(42).reduced(2));
    oc.wave.setBounds(header.reduced(2));

    if (oc.isViewOpen())
    {
        area.removeFromTop(2);
        oc.harmonicEditor.setBounds(area);
        return;
    }

    int gap = (area.getHeight() - 96) / 3;
    if (gap < 3)
        gap = 2;
    area.removeFromTop(gap);
    auto row1 = area.removeFromTop(juce::jmin(48, area.getHeight()));
    area.removeFromTop(gap);
    auto row2 = area.removeFromTop(juce::jmin(48, area.getHeight()));

    const int width = row1.getWidth();
    onSwitch.setBounds(row1.removeFromLeft(width / 4)
                           .withTrimmedLeft(20)
                           .withTrimmedRight(2)
                           .withTrimmedTop(8)
                           .withTrimmedBottom(8));
    const auto cells = sc::columns(row1, 3);
    for (auto* knob : { (juce::Component*)&oc.coarse, (juce::Component*)&oc.fixedFrequency })
        sc::placeKnobAboveLabel(cells[0], *knob, oc.valueLabel1);
    for (auto* knob : { (juce::Component*)&oc.fine, (juce::Component*)&oc.multiplier })
        sc::placeKnobAboveLabel(cells[1], *knob, oc.valueLabel2);
    sc::placeKnobAboveLabel(cells[2], level, levelLabel);

    const int quarter = row2.getWidth() / 4;
    for (size_t i = 0; i < 4; ++i)
        sc::placeKnobAboveLabel(row2.removeFromLeft(quarter), oc.envelopeKnobs[i], oc.envelopeLabels[i]);
}

void ModulatorSection::timerCallback()
{
    operatorControls.refresh();
    sectionControls::showCaptionOrValue(levelLabel, level, "Level", sectionText::percent);
}
