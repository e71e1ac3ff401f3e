/*
 * Shows one of three LFOs at a time and edits it through a single set of controls. selectTab()
 * ties the wave, rate and retrigger controls to the chosen LFO's parameters and points the curve
 * display at its object; the sync switch and division knob have no attachment and write the sync
 * parameter themselves. Ten times a second the timer applies wave changes and brings parameters,
 * playhead, curve and colours to the screen, so changes from the host or an undo appear too. A
 * learn ends on a tab change, on Escape or when the processor's state generation moves.
 */
#include "editor/sections/LFOSection.h"

#include "core/processor/ParameterIds.h"
#include "core/processor/PluginProcessor.h"
#include "editor/EditorFonts.h"
#include "editor/ThemePalette.h"
#include "editor/sections/SectionControls.h"
#include "editor/widgets/ModSliderContext.h"

namespace ids = tq::paramIds;

namespace
{
// Counted from 0 in the wave box's list: Sine is 0, S&H 4 and Custom 5.
constexpr int customWave = 5;

void setUpSmallLabel(juce::Label& label, juce::Justification justification)
{
    label.setJustificationType(justification);
    label.setFont(monoFont(9.0f));
}
} // namespace

LFOSection::LFOSection(juce::AudioProcessorValueTreeState& state, TarquellProcessor& owner)
    : apvts(state)
    , processor(owner)
{
    // Wave changes made while no editor was open keep their curves.
    processor.discardWaveChanges();

    for (int i = 0; i < 3; ++i)
    {
        auto& tab = tabButtons[(size_t)i];
        tab.setButtonText(juce::String(i + 1));
        tab.setClickingTogglesState(false);
        tab.setPaintingIsUnclipped(true);
        tab.onClick = [this, i] { selectTab(i); };
        tab.addMouseListener(this, false);
        addAndMakeVisible(tab);
    }

    sectionControls::setUpCombo(waveBox, { "Sine", "Tri", "Saw", "Sq", "S&H", "Custom", "SawDn" });
    addAndMakeVisible(waveBox);
    sectionControls::setUpKnob(rateSlider);
    addAndMakeVisible(rateSlider);
    setUpSmallLabel(rateLabel, juce::Justification::centred);
    addAndMakeVisible(rateLabel);

    syncToggle.onClick = [this] { syncToggled(); };
    addAndMakeVisible(syncToggle);

    sectionControls::setUpKnob(divisionSlider);
    // Positions 1 to 12 are the sync parameter's own values; 0 is left out because it means a free
    // rate.
    divisionSlider.setRange(1.0, 12.0, 1.0);
    divisionSlider.onValueChange = [this] { divisionChanged(); };
    addChildComponent(divisionSlider);
    setUpSmallLabel(divisionLabel, juce::Justification::centred);
    addChildComponent(divisionLabel);
    addAndMakeVisible(retrigToggle);

    addAndMakeVisible(waveDisplay);
    waveDisplay.onCurveEdited = [this](std::vector<tq::CurvePoint> before, std::vector<tq::CurvePoint> after)
    { performCurveEdit(currentTab, std::move(before), std::move(after)); };

    resetButton.onClick = [this] { resetCurve(); };
    addChildComponent(resetButton);
    drawButton.setButtonText(juce::String::fromUTF8("\xe2\x9c\x8e")); // pencil
    drawButton.setClickingTogglesState(true);
    drawButton.setTooltip("Draw");
    drawButton.onClick = [this] { waveDisplay.setDrawMode(drawButton.getToggleState()); };
    addAndMakeVisible(drawButton);

    addButton.setButtonText("+");
    addButton.setName("lfoSlot");
    addButton.onClick = [this] { startLearn(); };
    addButton.addMouseListener(this, false);
    addAndMakeVisible(addButton);
    listButton.setButtonText("-");
    listButton.setName("lfoSlot");
    listButton.onClick = [this] { showAssignmentsMenu(&listButton); };
    addAndMakeVisible(listButton);

    setUpSmallLabel(countLabel, juce::Justification::centred);
    addAndMakeVisible(countLabel);
    setUpSmallLabel(hintLabel, juce::Justification::centredLeft);
    hintLabel.setText("Click a knob", juce::dontSendNotification);
    addChildComponent(hintLabel);
    refreshColours();

    // Comes after the controls are set up: it creates the attachments and fills the controls with
    // the first LFO's values.
    selectTab(0);

    lastStateGeneration = processor.stateGeneration.load();
    setWantsKeyboardFocus(false);
    startTimerHz(10);
}

LFOSection::~LFOSection()
{
    stopTimer();
    cancelLearn();
    // The attachments go while the controls they are tied to still exist.
    waveAttachment.reset();
    rateAttachment.reset();
    retrigAttachment.reset();
}

juce::String LFOSection::prefix() const
{
    // Tabs count from 0 and parameter names from 1: tab 1 gives "LFO2_".
    return "LFO" + juce::String(currentTab + 1) + "_";
}

float LFOSection::raw(const juce::String& parameterId) const
{
    const auto* value = apvts.getRawParameterValue(parameterId);
    return value != nullptr ? value->load() : 0.0f;
}

int LFOSection::getSyncIndex()
{
    return sectionControls::rawInt(apvts, prefix() + "SYNC");
}

void LFOSection::setSyncIndex(int index)
{
    sectionControls::writeValue(apvts, prefix() + "SYNC", (float)index);
}

void LFOSection::selectTab(int tab)
{
    // A learn must not carry over to another LFO, so it ends before currentTab changes.
    cancelLearn();
    currentTab = juce::jlimit(0, 2, tab);

    // All three are released first. Assigning a new attachment directly would leave two tied to
    // one control for a moment, and an absent parameter would leave the control on the previous
    // LFO.
    waveAttachment.reset();
    rateAttachment.reset();
    retrigAttachment.reset();
    const int n = currentTab + 1;
    if (auto* wave = apvts.getParameter(ids::lfoWave(n)))
        waveAttachment = std::make_unique<ComboAttachment>(*wave, waveBox);
    if (auto* rateParameter = apvts.getParameter(ids::lfoRate(n)))
        rateAttachment = std::make_unique<SliderAttachment>(*rateParameter, rateSlider);
    if (auto* retrig = apvts.getParameter(ids::lfoRetrig(n)))
        retrigAttachment = std::make_unique<ButtonAttachment>(*retrig, retrigToggle);

    waveDisplay.lfo = &processor.lfos[(size_t)currentTab];
    // Forgets the previous tab's checksum, so the refresh below starts from no earlier curve.
    shownTableSum = -1.0f;

    const int s = getSyncIndex();
    syncToggle.setToggleState(s > 0, juce::dontSendNotification);
    // rememberedDivision is a single value for the panel: opening a tab with a free rate leaves it
    // untouched.
    if (s > 0)
    {
        rememberedDivision = s;
        divisionSlider.setValue((double)s, juce::dontSendNotification);
    }

    refreshColours();
    refreshAssignments();
    refreshRateMode();
    refreshDisplay();
    repaint();
}

void LFOSection::syncToggled()
{
    if (syncToggle.getToggleState())
    {
        setSyncIndex(rememberedDivision);
    }
    else
    {
        // The index has to be saved before 0 overwrites it: switching off at 7 remembers 7, and
        // switching on again writes 7.
        if (getSyncIndex() > 0)
            rememberedDivision = getSyncIndex();
        setSyncIndex(0);
    }
    refreshRateMode();
    resized();
}

void LFOSection::divisionChanged()
{
    const int v = (int)divisionSlider.getValue();
    setSyncIndex(v);
    rememberedDivision = v;
    refreshRateMode();
}

void LFOSection::refreshRateMode()
{
    // The parameter decides here, not the switch, so that a host change moves the controls too.
    const int s = getSyncIndex();
    const bool free = s < 1;
    rateSlider.setVisible(free);
    rateLabel.setVisible(free);
    divisionSlider.setVisible(!free);
    divisionLabel.setVisible(!free);

    // Index 1 shows the first name; an index past the end of the list leaves the old text.
    if (free)
        rateLabel.setText(juce::String(raw(prefix() + "RATE"), 1) + "Hz", juce::dontSendNotification);
    else if (s <= divisionNames.size())
        divisionLabel.setText(divisionNames[s - 1], juce::dontSendNotification);

    // Both updates are silent, or following the parameter would write to it again.
    if (syncToggle.getToggleState() != !free)
        syncToggle.setToggleState(!free, juce::dontSendNotification);
    if (!free && (int)divisionSlider.getValue() != s)
        divisionSlider.setValue((double)s, juce::dontSendNotification);
}

// ---- Look ---------------------------------------------------------------------

void LFOSection::refreshColours()
{
    // setColour changes nothing, and repaints nothing, when the colour stays.
    for (int i = 0; i < 3; ++i)
    {
        auto& tab = tabButtons[(size_t)i];
        tab.setColour(juce::TextButton::buttonColourId, themeColour(1));
        tab.setColour(juce::TextButton::textColourOffId,
                      i == currentTab ? themeColour(5) : themeColour(4).withAlpha(0.5f));
    }
    drawButton.setColour(juce::TextButton::textColourOffId, themeColour(4).withAlpha(0.5f));
    drawButton.setColour(juce::TextButton::textColourOnId, themeColour(5));
    hintLabel.setColour(juce::Label::textColourId, themeColour(4).withAlpha(0.45f));
    countLabel.setColour(juce::Label::textColourId, themeColour(4).withAlpha(0.5f));

    // The plus button lights up during a learn from this panel or while the context is in pick
    // mode.
    const bool offering = (context != nullptr && context->pickMode) || learnSlot >= 0;
    addButton.setColour(juce::TextButton::buttonColourId, themeColour(1));
    addButton.setColour(juce::TextButton::textColourOffId, offering ? themeColour(5) : themeColour(4));
}

void LFOSection::paint(juce::Graphics& g)
{
    g.setColour(themeColour(5).withAlpha(0.9f));
    auto ring = [&g](const juce::Component& c)
    {
        // A tab 22 high gets a ring 18 across; before the first layout the height is 0 and nothing
        // is drawn.
        const float diameter = (float)c.getHeight() - 4.0f;
        if (diameter > 0.0f)
            g.drawEllipse(
                juce::Rectangle<float>(diameter, diameter).withCentre(c.getBounds().toFloat().getCentre()),
                1.5f);
    };
    ring(tabButtons[(size_t)currentTab]);
    if (drawButton.getToggleState())
        ring(drawButton);
}

void LFOSection::resized()
{
    auto area = getLocalBounds().reduced(2);
    area.removeFromTop(2);

    // The header is cut from both ends and the wave box takes the rest: 216 pixels are fixed, so a
    // panel 300 wide leaves it 80.
    auto header = area.removeFromTop(22);
    for (auto& tab : tabButtons)
        tab.setBounds(header.removeFromLeft(22));
    header.removeFromLeft(4);
    const auto valueText = header.removeFromRight(30);
    rateLabel.setBounds(valueText);
    divisionLabel.setBounds(valueText);
    const auto knob = header.removeFromRight(22);
    rateSlider.setBounds(knob);
    divisionSlider.setBounds(knob);
    header.removeFromRight(2);
    syncToggle.setBounds(header.removeFromRight(52).withSizeKeepingCentre(52, 18));
    header.removeFromRight(3);
    resetButton.setBounds(header.removeFromRight(17));
    drawButton.setBounds(header.removeFromRight(20));
    waveBox.setBounds(header);

    area.removeFromTop(2);
    area.removeFromBottom(1);
    auto slotRow = area.removeFromBottom(16);
    retrigToggle.setBounds(slotRow.removeFromLeft(56).withSizeKeepingCentre(56, 16));
    slotRow.removeFromLeft(2);
    // Kept so that the slot row can be laid out again without the rest of the panel.
    slotRowArea = slotRow;

    waveDisplay.setBounds(area);
    layoutSlotRow();
}

void LFOSection::layoutSlotRow()
{
    if (slotRowArea.getWidth() <= 0 || slotRowArea.getHeight() <= 0)
        return;
    auto r = slotRowArea;
    // Cut from the right; a hidden plus button gives its 20 pixels to the others.
    if (addButton.isVisible())
        addButton.setBounds(r.removeFromRight(20).reduced(1, 0));
    countLabel.setBounds(r.removeFromRight(14));
    listButton.setBounds(r.removeFromRight(20).reduced(1, 0));
    if (hintLabel.isVisible())
        hintLabel.setBounds(r.getX() + r.getWidth() / 3, r.getY(), r.getWidth() - r.getWidth() / 3,
                            r.getHeight());
}

// ---- Refresh --------------------------------------------------------------------

void LFOSection::refreshDisplay()
{
    auto& lfo = processor.lfos[(size_t)currentTab];
    waveDisplay.playheadPhase = (float)lfo.phase.load();
    const int wave = sectionControls::rawInt(apvts, prefix() + "WAVE");
    waveDisplay.displayedWave = wave;

    const int s = getSyncIndex();
    // The grid is 0 at a free rate, 4 for divisions 1 to 9 and 3 for 10 to 12.
    const int grid = s <= 0 ? 0 : (s <= 9 ? 4 : 3);
    bool changed = grid != waveDisplay.gridDivisions;
    waveDisplay.gridDivisions = grid;

    // An index-weighted checksum of the played table: the display's own timer
    // follows the phase and the Custom wave's peak, this catches any other
    // curve change (an undo, a preset) without repainting an idle display.
    float sum = 0.0f;
    {
        // The weight makes order count: values 1, 0 add up to 1, but 0, 1 to 2.
        const auto table = lfo.readTable();
        for (int i = 0; i < tq::LFO::tableSize; ++i)
            sum += (float)(i + 1) * table[i];
    }
    if (std::abs(sum - shownTableSum) > 0.0001f)
    {
        shownTableSum = sum;
        changed = true;
    }
    if (changed)
        waveDisplay.repaint();

    resetButton.setVisible(wave == customWave);
}

void LFOSection::timerCallback()
{
    // Comes first, so that the refreshes after it show its result in the same tick.
    applyWaveChanges();
    refreshDisplay();
    refreshRateMode();
    refreshAssignments();
    refreshColours();

    const int generation = processor.stateGeneration.load();
    // A changed generation ends a learn, as the learn began under the earlier state.
    if (generation != lastStateGeneration)
    {
        lastStateGeneration = generation;
        if (learnSlot >= 0)
            cancelLearn();
    }
}

bool LFOSection::keyPressed(const juce::KeyPress& key)
{
    // Escape is used up only during a learn; otherwise the key passes on.
    if (key == juce::KeyPress::escapeKey && learnSlot >= 0)
    {
        cancelLearn();
        return true;
    }
    return false;
}

void LFOSection::parentHierarchyChanged()
{
    // The context depends on where the panel sits, so it is looked up again when a parent changes;
    // refreshColours() copes with none.
    context = findModSliderContext(*this);
}

// ---- Reset button -------------------------------------------------------------------

void LFOSection::RefreshButton::mouseUp(const juce::MouseEvent& e)
{
    // A press released outside the button does nothing, which lets the user back out.
    if (onClick && getLocalBounds().contains(e.getPosition()))
        onClick();
}

void LFOSection::RefreshButton::paint(juce::Graphics& g)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    // A quarter turn about the centre keeps the symbol centred; it has to be set before the
    // drawing it applies to.
    g.addTransform(juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi, centre.x, centre.y));
    g.setColour(themeColour(4));
    const auto font = monoFont(18.0f);
    drawTextOrSymbol(g, juce::String::fromUTF8("\xe2\x86\xbb"), font, getLocalBounds().toFloat(),
                     juce::Justification::centred);
}
