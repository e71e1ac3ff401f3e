/*
 * Builds the plugin window and switches it between a home page, an advanced page and two overlays
 * that can cover either. User actions arrive through callbacks set in the constructor and
 * installHooks(); they change the processor's parameters or state, then refresh labels, browser or
 * layout. advancedPage and the two overlay flags decide what is shown, so changes go through
 * setAdvancedPage(), showPresetOverlay() and showSaveOverlay(), which keep flags, visibility and
 * the page button's text in step. The destructor undoes the callbacks and the look-and-feel while
 * the members they refer to still exist.
 */
#include "editor/TarquellEditor.h"

#include "editor/EditorParameters.h"
#include "editor/HomeControls.h"

namespace
{
const juce::Colour toastBackground{ 0xcc8b2c2c };
const juce::Colour bannerBackground{ 0xcca65e00 };

void styleNotice(juce::Label& label, float fontHeight, juce::Colour background)
{
    label.setJustificationType(juce::Justification::centred);
    label.setFont(monoFont(fontHeight, true));
    label.setColour(juce::Label::backgroundColourId, background);
    label.setColour(juce::Label::textColourId, juce::Colours::white);
    // Notices lie on top of other controls, so clicks have to fall through to what is beneath.
    label.setInterceptsMouseClicks(false, false);
}

// Standard controls draw their soft shadows beyond their bounds.
void letControlsPaintUnclipped(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (dynamic_cast<juce::Slider*>(child) != nullptr ||
            dynamic_cast<juce::ToggleButton*>(child) != nullptr ||
            dynamic_cast<juce::TextButton*>(child) != nullptr ||
            dynamic_cast<juce::ComboBox*>(child) != nullptr || dynamic_cast<juce::Label*>(child) != nullptr)
            child->setPaintingIsUnclipped(true);
        // Descends into matched and unmatched children alike, since a plain container may hold
        // controls further down.
        letControlsPaintUnclipped(*child);
    }
}

// The host keeps the keyboard. A click anywhere in the window hands the focus
// to the first control inside it that wants it, and a focused button takes
// the host's keys (the space bar presses it), so no button wants it.
void leaveKeyboardWithHost(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*>(child))
            button->setWantsKeyboardFocus(false);
        leaveKeyboardWithHost(*child);
    }
}
} // namespace

// The browser and the preset overlay are handed the address of the same filterState, so they share
// it. Sections get pointers and references into the processor, which therefore has to outlive the
// editor.
TarquellEditor::TarquellEditor(TarquellProcessor& p)
    : juce::AudioProcessorEditor(p)
    , processor(p)
    , presetBrowser(p, &filterState)
    , mod1Section(p.apvts, p, "MOD1", "ENV1", &p.mod1Harmonics)
    , mod2Section(p.apvts, p, "MOD2", "ENV2", &p.mod2Harmonics)
    , carrierSection(p.apvts, p, &p.carHarmonics)
    , macroSection(p.apvts)
    , filterSection(p.apvts)
    , pitchEnvSection(p.apvts)
    , effectSection(p.apvts)
    , volumeShaperSection(p.apvts, p.shaperTable, p.shaperPhase)
    , visualizer(&p.scopeLeft, &p.scopeRight)
    , lfoSection(p.apvts, p)
    , globalSection(p.apvts)
    , generator(p)
    , presetOverlay(p, &filterState)
    , saveOverlay(p)
{
    context.engine = &processor.engineParams;

    // The preference is loaded first so that the colours applied below belong to the right theme.
    TarquellLookAndFeel::loadThemePreference();
    shownDark = darkModeEnabled.load();
    setLookAndFeel(&lookAndFeel);
    lookAndFeel.installAsDefault();
    lookAndFeel.applyColourIds();

    for (auto* child : std::initializer_list<juce::Component*>{
             &presetBrowser, &mod1Section, &mod2Section, &carrierSection, &macroSection, &filterSection,
             &pitchEnvSection, &effectSection, &volumeShaperSection, &visualizer, &lfoSection,
             &globalSection })
        addAndMakeVisible(child);

    styleNotice(toastLabel, 12.0f, toastBackground);
    addChildComponent(toastLabel);
    styleNotice(bannerLabel, 11.0f, bannerBackground);
    bannerLabel.setText("MADE WITH NEWER VERSION", juce::dontSendNotification);
    addChildComponent(bannerLabel);

    setLogoImages();
    addAndMakeVisible(advancedLogo);
    addAndMakeVisible(homeLogo);

    // The value of fmAlgo is the index into this list, and stepAlgorithm() wraps at its length, so
    // names and parameter values have to match in order and number.
    algorithmNames = { "Series", "Parallel", "Split", "Ring", "Feedback", "Additive" };
    algorithmDownButton.onClick = [this] { stepAlgorithm(-1); };
    algorithmUpButton.onClick = [this] { stepAlgorithm(+1); };
    octaveDownButton.onClick = [this] { stepOctave(-1); };
    octaveUpButton.onClick = [this] { stepOctave(+1); };
    for (auto* label : { &algorithmLabel, &octaveLabel })
    {
        label->setJustificationType(juce::Justification::centred);
        label->setFont(monoFont(10.0f));
    }
    for (auto* child :
         std::initializer_list<juce::Component*>{ &algorithmDownButton, &algorithmLabel, &algorithmUpButton,
                                                  &octaveDownButton, &octaveLabel, &octaveUpButton })
        addAndMakeVisible(child);
    refreshAlgorithmLabel();
    refreshOctaveLabel();

    installHooks();

    pageButton.setButtonText("Advanced");
    menuButton.setButtonText(juce::String::fromUTF8("\xe2\x98\xb0")); // U+2630, the menu trigram
    pageButton.onClick = [this]
    {
        // An open overlay turns this button into Back: a click closes the overlay, and only with
        // none open does it change the page.
        if (saveOverlayOpen)
            showSaveOverlay(false);
        else if (!presetOverlayOpen)
            setAdvancedPage(!advancedPage);
        else
            closePresetOverlayAndRefresh();
    };
    menuButton.onClick = [this] { showSettingsMenu(); };
    addAndMakeVisible(pageButton);
    addAndMakeVisible(menuButton);

    buildHomeControls();

    shownGeneration = processor.stateGeneration.load();
    startTimerHz(5);
    setWantsKeyboardFocus(false);
    // Setting the size runs resized(), so the children are built before it; setAdvancedPage() then
    // lays out again with the home page's controls showing.
    setSize(editorWidth, editorHeight);
    setAdvancedPage(false);
    tq::UpdateChecker::getInstance().checkAsync();

    // These walks reach only children that exist now, so they come after buildHomeControls() and
    // the hooks. The two notices are labels and get switched by the first walk, so they have to be
    // put back after it.
    letControlsPaintUnclipped(*this);
    presetBrowser.setPaintingIsUnclipped(true);
    // The notices fill their whole graphics context with their background:
    // unclipped, that is every area repainted along with them.
    toastLabel.setPaintingIsUnclipped(false);
    bannerLabel.setPaintingIsUnclipped(false);
    leaveKeyboardWithHost(*this);

    // A new instance starts from the first preset. An instance that has had a
    // state, preset or program applied keeps its sound: opening the window
    // must never change what the host restored.
    if (processor.presetIndex < 0 && processor.isFreshInstance())
        processor.loadPreset(0);
}

TarquellEditor::~TarquellEditor()
{
    // Nothing may call back into a half-destroyed editor: the timer stops first, then the
    // callbacks that capture this are cleared before any member goes.
    stopTimer();
    context.onPickDestination = nullptr;
    context.pickMode = false;
    for (auto* button : { &algorithmDownButton, &algorithmUpButton, &octaveDownButton, &octaveUpButton,
                          &pageButton, &menuButton })
        button->onClick = nullptr;
    clearHooks();
    // The next window of this process shows the same offer again.
    if (updateOverlay.isVisible())
        tq::UpdateChecker::getInstance().setPendingUpdate(updateOverlay.getUpdateInfo());

    // A menu left open would answer into a window that is gone.
    juce::PopupMenu::dismissAllActiveMenus();
    // lookAndFeel is a member and dies after this body, so JUCE has to let go of it here, both as
    // the default and as this window's own.
    lookAndFeel.removeAsDefault();
    setLookAndFeel(nullptr);
}

// Fills the parallel arrays of home knobs and effect switches from their tables. Index i ties
// together a control, its attachment, its label and its table row, so each table needs a row for
// every element of its arrays.
void TarquellEditor::buildHomeControls()
{
    auto& apvts = processor.apvts;
    auto setUpKnob = [&apvts](ModSlider& knob, const char* parameter, tq::LFODest destination)
    {
        knob.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        // The knob's menu resets the parameter named by its component id.
        knob.setComponentID(parameter);
        knob.apvts = &apvts;
        knob.destination = destination;
        knob.setPaintingIsUnclipped(true);
        knob.startTimerHz(20);
    };
    auto setUpLabel = [](juce::Label& label, const char* text)
    {
        label.setText(text, juce::dontSendNotification);
        label.setJustificationType(juce::Justification::centred);
        label.setFont(monoFont(9.0f));
    };

    for (size_t i = 0; i < homeKnobs.size(); ++i)
    {
        const auto& entry = homeKnobTable[i];
        auto& knob = homeKnobs[i];
        setUpKnob(knob, entry.parameter, entry.destination);
        homeKnobAttachments[i] = attachSlider(apvts, entry.parameter, knob);
        // The default is kept as 0 to 1 while the slider works in the parameter's own units: on a
        // linear range of 0 to 200 a default of 0.25 resets to 50. A single click with Alt resets
        // as a double click does.
        if (auto* parameter = apvts.getParameter(entry.parameter))
            knob.setDoubleClickReturnValue(true, parameter->convertFrom0to1(parameter->getDefaultValue()),
                                           juce::ModifierKeys::altModifier);
        setUpLabel(homeKnobLabels[i], entry.label);
        addAndMakeVisible(knob);
        addAndMakeVisible(homeKnobLabels[i]);
    }

    for (size_t i = 0; i < effectToggles.size(); ++i)
    {
        const auto& entry = effectSwitchTable[i];
        auto& toggle = effectToggles[i];
        toggle.setButtonText(entry.name);
        toggle.setPaintingIsUnclipped(true);
        effectToggleAttachments[i] = attachButton(apvts, entry.onParameter, toggle);
        setUpKnob(effectMixKnobs[i], entry.mixParameter, entry.destination);
        effectMixAttachments[i] = attachSlider(apvts, entry.mixParameter, effectMixKnobs[i]);
        setUpLabel(effectLabels[i], entry.name);
        addAndMakeVisible(toggle);
        addAndMakeVisible(effectMixKnobs[i]);
        addAndMakeVisible(effectLabels[i]);
    }
    // The colour the timer keeps them in, from the first paint on.
    applyLabelColours();
}

// The lambdas capture this, so whatever is set here needs its counterpart in clearHooks().
void TarquellEditor::installHooks()
{
    presetBrowser.onRandom = [this]
    {
        generator.randomize(lockMask);
        refreshAlgorithmLabel();
    };
    presetBrowser.onMutate = [this](float amount)
    {
        generator.mutate(amount, lockMask);
        refreshAlgorithmLabel();
    };
    presetBrowser.onPresetChanged = [this] { resetSubViews(); };
    presetBrowser.onBrowse = [this]
    {
        if (!presetOverlayOpen)
            showPresetOverlay(true);
        else
            closePresetOverlayAndRefresh();
    };

    // Serves the overlay's own close and cancel. Closings that start elsewhere use
    // closePresetOverlayAndRefresh(), which also stops an audition.
    auto closePresetOverlay = [this]
    {
        showPresetOverlay(false);
        presetBrowser.refresh();
    };
    presetOverlay.onClose = closePresetOverlay;
    presetOverlay.onCancel = closePresetOverlay;
    presetOverlay.onPresetLoaded = [this]
    {
        // The overlay stays open after a load, so several presets can be tried in turn.
        presetBrowser.refresh();
        resetSubViews();
    };
    addChildComponent(presetOverlay);

    presetBrowser.onSave = [this] { showSaveOverlay(!saveOverlayOpen); };
    saveOverlay.onSaved = [this]
    {
        showSaveOverlay(false);
        presetBrowser.refresh();
        // The save itself changed the generation; the sub-views stay as they are.
        shownGeneration = processor.stateGeneration.load();
    };
    saveOverlay.onCancel = [this] { showSaveOverlay(false); };
    addChildComponent(saveOverlay);

    updateOverlay.onDismiss = [this]
    {
        updateOverlay.setVisible(false);
        // The visualizer belongs to the home page, so it returns only if neither the other page
        // nor an overlay is in front; otherwise going back to the home page shows it.
        if (!advancedPage && !presetOverlayOpen && !saveOverlayOpen)
            visualizer.setVisible(true);
        resized();
    };
    addChildComponent(updateOverlay);
}

void TarquellEditor::clearHooks()
{
    presetBrowser.onRandom = nullptr;
    presetBrowser.onMutate = nullptr;
    presetBrowser.onPresetChanged = nullptr;
    presetBrowser.onBrowse = nullptr;
    presetBrowser.onSave = nullptr;
    presetOverlay.onClose = nullptr;
    presetOverlay.onCancel = nullptr;
    presetOverlay.onPresetLoaded = nullptr;
    saveOverlay.onSaved = nullptr;
    saveOverlay.onCancel = nullptr;
    updateOverlay.onDismiss = nullptr;
}

bool TarquellEditor::keyPressed(const juce::KeyPress&)
{
    return false; // the host keeps its keys
}

void TarquellEditor::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails&)
{
    context.pickMode = false;
}

ModSliderContext* TarquellEditor::getContext()
{
    return &context;
}

void TarquellEditor::refreshAlgorithmLabel()
{
    const int algorithm = readIntParameter(processor, tq::paramIds::fmAlgo);
    // An index outside the names leaves the previous text standing.
    if (juce::isPositiveAndBelow(algorithm, algorithmNames.size()))
        algorithmLabel.setText(algorithmNames[algorithm], juce::dontSendNotification);
    if (algorithm != lastAlgorithm)
    {
        lastAlgorithm = algorithm;
        repaint(); // the section captions follow the algorithm
    }
}

void TarquellEditor::refreshOctaveLabel()
{
    octaveLabel.setText("Oct " + juce::String(readIntParameter(processor, tq::paramIds::octave)),
                        juce::dontSendNotification);
}

void TarquellEditor::stepAlgorithm(int direction)
{
    const int n = algorithmNames.size();
    const int current = readIntParameter(processor, tq::paramIds::fmAlgo);
    // Wraps both ways. With six names, down from 0 gives (6 + 0 - 1) % 6 = 5 and up from 5 gives 6
    // % 6 = 0. Adding n keeps the left operand from going negative, for which % would give -1.
    const int next = direction < 0 ? (n + current - 1) % n : (current + 1) % n;
    writeParameter(processor, tq::paramIds::fmAlgo, (float)next);
    refreshAlgorithmLabel();
}

void TarquellEditor::stepOctave(int direction)
{
    const int current = readIntParameter(processor, tq::paramIds::octave);
    // The bounds are tested before the step, so stepping reaches from -4 to 4: at -3 a step down
    // still writes -4, at -4 it writes nothing.
    if (direction < 0 && current >= -3)
        writeParameter(processor, tq::paramIds::octave, (float)(current - 1));
    else if (direction > 0 && current <= 3)
        writeParameter(processor, tq::paramIds::octave, (float)(current + 1));
    refreshOctaveLabel();
}

// Returns to the first LFO tab and closes the harmonic views after a preset change, so no view
// opened for the earlier sound stays up.
void TarquellEditor::resetSubViews()
{
    lfoSection.selectTab(0);
    mod1Section.closeHarmonicView();
    mod2Section.closeHarmonicView();
    carrierSection.closeHarmonicView();
}

void TarquellEditor::showToast(const juce::String& text)
{
    toastLabel.setText(text, juce::dontSendNotification);
    // A new toast replaces the one on show and restarts its count.
    toastTicks = toastTicksShown;
    toastLabel.setVisible(true);
    toastLabel.toFront(false);
    // At most 520 wide, with at least 20 free on each side: a window 500 wide gives 460, from x 20
    // to 480.
    const int width = juce::jmax(0, juce::jmin(getWidth() - 40, 520));
    toastLabel.setBounds(getWidth() / 2 - width / 2, 8, width, 28);
    repaint();
}

std::array<juce::Component*, TarquellEditor::numSections> TarquellEditor::sectionPanels()
{
    return { &mod1Section,   &mod2Section,     &carrierSection, &macroSection,        &lfoSection,
             &filterSection, &pitchEnvSection, &effectSection,  &volumeShaperSection, &globalSection };
}

void TarquellEditor::setPageControlsVisible(bool visible)
{
    if (advancedPage)
        setAdvancedControlsVisible(visible);
    else
        setHomeControlsVisible(visible);
}

void TarquellEditor::setAdvancedControlsVisible(bool visible)
{
    for (auto* panel : sectionPanels())
        panel->setVisible(visible);
    advancedLogo.setVisible(visible);
}

void TarquellEditor::setHomeControlsVisible(bool visible)
{
    visualizer.setVisible(visible);
    // Hiding also drops the bounds, so showing the visualizer again needs a resized() afterwards,
    // as setAdvancedPage() and showOverlay() do.
    if (!visible)
        visualizer.setBounds({});
    homeLogo.setVisible(visible);
    for (size_t i = 0; i < homeKnobs.size(); ++i)
    {
        homeKnobs[i].setVisible(visible);
        homeKnobLabels[i].setVisible(visible);
    }
    for (size_t i = 0; i < effectToggles.size(); ++i)
    {
        effectToggles[i].setVisible(visible);
        effectMixKnobs[i].setVisible(visible);
        effectLabels[i].setVisible(visible);
    }
}

void TarquellEditor::setAdvancedPage(bool advanced)
{
    advancedPage = advanced;
    pageButton.setButtonText(advanced ? "Home" : "Advanced");
    // The overlays are closed directly rather than through showOverlay(), since the controls of
    // both pages are set below anyway.
    presetOverlayOpen = false;
    presetOverlay.setVisible(false);
    saveOverlayOpen = false;
    saveOverlay.setVisible(false);

    setAdvancedControlsVisible(advanced);
    setHomeControlsVisible(!advanced);

    effectSection.setVisible(advanced);
    effectSection.setShowAll(1);
    resized();
    repaint();
}

// Shared by both overlays. openFlag is the caller's member, so flag, visibility and page button
// change together. Opening hides the current page's controls and fills contentArea; closing brings
// back the page that advancedPage names.
void TarquellEditor::showOverlay(juce::Component& overlay, bool& openFlag, bool open)
{
    openFlag = open;
    overlay.setVisible(open);
    if (open)
    {
        pageButton.setButtonText("Back");
        setPageControlsVisible(false);
        overlay.setBounds(contentArea);
        overlay.toFront(false);
    }
    else
    {
        pageButton.setButtonText(advancedPage ? "Home" : "Advanced");
        setPageControlsVisible(true);
        resized();
    }
    repaint();
}

void TarquellEditor::showPresetOverlay(bool open)
{
    if (!open)
    {
        showOverlay(presetOverlay, presetOverlayOpen, false);
        return;
    }
    if (saveOverlayOpen)
    {
        saveOverlayOpen = false;
        saveOverlay.setVisible(false);
    }
    // Set before open(), so the overlay already counts as open and visible while that runs;
    // showOverlay() then places and raises it.
    presetOverlayOpen = true;
    presetOverlay.setVisible(true);
    presetOverlay.open();
    showOverlay(presetOverlay, presetOverlayOpen, true);
}

void TarquellEditor::showSaveOverlay(bool open)
{
    if (!open)
    {
        showOverlay(saveOverlay, saveOverlayOpen, false);
        return;
    }
    // Closing the preset overlay shows the page's controls again; showOverlay() below hides them,
    // so it has to come after this.
    if (presetOverlayOpen)
        closePresetOverlayAndRefresh();
    saveOverlayOpen = true;
    saveOverlay.setVisible(true);
    saveOverlay.open();
    showOverlay(saveOverlay, saveOverlayOpen, true);
}

void TarquellEditor::closePresetOverlayAndRefresh()
{
    // The audition ends before the overlay is hidden, so it cannot go on playing behind the page.
    presetOverlay.stopAudition();
    showPresetOverlay(false);
    presetBrowser.refresh();
}
