// The LFO panel's modulation slots (learn mode, the drag from a tab, the
// assignment menu) and its curve undo steps.

#include "editor/sections/LFOSection.h"

#include "core/processor/ParameterIds.h"
#include "core/processor/PluginProcessor.h"
#include "editor/TarquellLookAndFeel.h"
#include "editor/curves/LFOCurveEdit.h"
#include "editor/sections/SectionControls.h"
#include "editor/widgets/ModSliderContext.h"
#include "engine/LFODest.h"

namespace ids = tq::paramIds;

namespace
{
constexpr int numSlots = 8;

// A destination a slot can hold: above 0 ("none") and inside the name list.
bool isDestination(int d)
{
    return d > 0 && d < tq::lfoDestinationNames().size();
}
} // namespace

void LFOSection::refreshAssignments()
{
    int count = 0;
    for (int k = 1; k <= numSlots; ++k)
        if (isDestination(sectionControls::rawInt(apvts, ids::lfoDest(currentTab + 1, k))))
            ++count;

    const bool learning = learnSlot >= 0;
    addButton.setButtonText(learning ? "..." : "+");
    addButton.setVisible(count < numSlots || learning);
    listButton.setVisible(true);
    listButton.setEnabled(count > 0);
    countLabel.setText(juce::String(count), juce::dontSendNotification);
    hintLabel.setVisible(learning);
    layoutSlotRow();
}

void LFOSection::showAssignmentsMenu(juce::Component* anchor)
{
    auto& target = anchor != nullptr ? *anchor : static_cast<juce::Component&>(addButton);
    const int lfo = currentTab + 1; // the LFO shown when the menu opens

    juce::PopupMenu menu;
    for (int k = 1; k <= numSlots; ++k)
    {
        const int d = sectionControls::rawInt(apvts, ids::lfoDest(lfo, k));
        if (!isDestination(d))
            continue;
        const float amount = apvts.getRawParameterValue(ids::lfoAmt(lfo, k)) != nullptr
                                 ? apvts.getRawParameterValue(ids::lfoAmt(lfo, k))->load()
                                 : 0.0f;
        menu.addItem(k,
                     juce::String::fromUTF8("\xe2\x9c\x96") + "  " + tq::lfoDestinationNames()[d] + "  " +
                         juce::String((int)(amount * 100.0f)) + "%",
                     true, false);
    }

    const auto options = TarquellLookAndFeel::popupOptionsFor(target, false);
    if (menu.getNumItems() == 0)
    {
        menu.addItem(-1, "No assignments", false, false);
        menu.showMenuAsync(options);
        return;
    }

    menu.showMenuAsync(options,
                       [section = juce::Component::SafePointer<LFOSection>(this), lfo](int result)
                       {
                           if (section == nullptr || result <= 0)
                               return;
                           sectionControls::writeValue(section->apvts, ids::lfoDest(lfo, result), 0.0f);
                           sectionControls::writeValue(section->apvts, ids::lfoAmt(lfo, result), 0.0f);
                       });
}

// ---- Learn mode --------------------------------------------------------------------

void LFOSection::startLearn()
{
    if (learnSlot >= 0)
    {
        cancelLearn();
        return;
    }

    int free = -1;
    for (int k = 1; k <= numSlots && free < 0; ++k)
        if (sectionControls::rawInt(apvts, ids::lfoDest(currentTab + 1, k)) == 0)
            free = k - 1;
    if (free < 0)
        return;

    learnSlot = free;
    if (context != nullptr)
    {
        learnWatch.start(findModSliderContextOwner(*this));
        context->pickMode = true;
        context->onPickDestination = [section = juce::Component::SafePointer<LFOSection>(this),
                                      lfo = currentTab, slot = free](tq::LFODest d)
        {
            if (section != nullptr)
                section->assignPickedDestination(lfo, slot, (int)d);
        };
    }
    refreshColours();
    refreshAssignments();
    takeKeyboardForLearning();
}

void LFOSection::assignPickedDestination(int lfo, int slot, int destination)
{
    // A destination drives one slot at most: learning moves it here.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= numSlots; ++j)
            if (sectionControls::rawInt(apvts, ids::lfoDest(i, j)) == destination)
            {
                sectionControls::writeValue(apvts, ids::lfoDest(i, j), 0.0f);
                sectionControls::writeValue(apvts, ids::lfoAmt(i, j), 0.0f);
            }

    const int n = juce::jlimit(0, 2, lfo) + 1;
    sectionControls::writeValue(apvts, ids::lfoDest(n, slot + 1), (float)destination);
    sectionControls::writeValue(apvts, ids::lfoAmt(n, slot + 1), 0.5f);

    endLearn();
}

void LFOSection::cancelLearn()
{
    // Only learn mode's own hook and target mode are taken back: a tab switch
    // or a load while an LFO drag offers the knobs must not end that drag.
    if (learnSlot >= 0)
    {
        endLearn();
        return;
    }
    refreshColours();
    refreshAssignments();
}

void LFOSection::endLearn()
{
    learnSlot = -1;
    learnWatch.stop();
    releasePickContext();
    refreshColours();
    refreshAssignments();
    returnKeyboard();
}

void LFOSection::takeKeyboardForLearning()
{
    focusBeforeLearning = juce::Component::getCurrentlyFocusedComponent();
    setWantsKeyboardFocus(true);
    grabKeyboardFocus();
}

void LFOSection::returnKeyboard()
{
    setWantsKeyboardFocus(false);
    // Focus the user moved elsewhere while learning stays where it went.
    if (hasKeyboardFocus(true))
    {
        if (auto* previous = focusBeforeLearning.getComponent(); previous != nullptr && previous->isShowing())
            previous->grabKeyboardFocus();
        else
            giveAwayKeyboardFocus();
    }
    focusBeforeLearning = nullptr;
}

void LFOSection::releasePickContext()
{
    if (context != nullptr)
    {
        context->onPickDestination = nullptr;
        context->pickMode = false;
    }
}

void LFOSection::LearnWatch::start(juce::Component* window)
{
    stop();
    watched = window;
    if (window != nullptr)
    {
        window->addMouseListener(this, true);
        window->addKeyListener(this);
    }
}

void LFOSection::LearnWatch::stop()
{
    if (auto* window = watched.getComponent())
    {
        window->removeMouseListener(this);
        window->removeKeyListener(this);
    }
    watched = nullptr;
}

void LFOSection::LearnWatch::mouseDown(const juce::MouseEvent& e)
{
    // "+" ends learn mode itself when it is clicked.
    auto& plus = section.addButton;
    if (section.learnSlot >= 0 && e.originalComponent != &plus && !plus.isParentOf(e.originalComponent))
        section.cancelLearn();
}

bool LFOSection::LearnWatch::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    return section.keyPressed(key);
}

// ---- Mouse on the tabs and "+" -------------------------------------------------------

void LFOSection::mouseDown(const juce::MouseEvent& e)
{
    if (e.eventComponent == &addButton && e.mods.isRightButtonDown())
        showAssignmentsMenu(&addButton);
}

void LFOSection::mouseDrag(const juce::MouseEvent& e)
{
    for (int i = 0; i < 3; ++i)
    {
        auto* tab = &tabButtons[(size_t)i];
        if (e.eventComponent != tab || e.getDistanceFromDragStart() <= 4)
            continue;
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
        if (container == nullptr || container->isDragAndDropActive())
            return;
        if (context != nullptr)
            context->pickMode = true;
        container->startDragging("LFO_" + juce::String(i), tab, juce::ScaledImage(), false);
        return;
    }
}

void LFOSection::mouseUp(const juce::MouseEvent& e)
{
    for (auto& tab : tabButtons)
        if (e.eventComponent == &tab && context != nullptr)
            context->pickMode = false;
}

// ---- Curve undo steps -------------------------------------------------------------------

void LFOSection::performCurveEdit(int lfo, std::vector<tq::CurvePoint> before,
                                  std::vector<tq::CurvePoint> after)
{
    if (!tq::LFOCurveEdit::differ(before, after))
        return;
    auto& undo = processor.undoManager;
    undo.beginNewTransaction("LFO curve edit");
    undo.perform(new tq::LFOCurveEdit(&processor.lfos[(size_t)juce::jlimit(0, 2, lfo)], std::move(before),
                                      std::move(after)));
}

void LFOSection::resetCurve()
{
    auto& lfo = processor.lfos[(size_t)currentTab];
    auto before = lfo.getCurvePoints();
    lfo.setCurvePoints(
        { { 0.0f, 0.5f, 0.0f, tq::CurvePoint::bendType }, { 1.0f, 0.5f, 0.0f, tq::CurvePoint::bendType } });
    performCurveEdit(currentTab, std::move(before), lfo.getCurvePoints());
    waveDisplay.repaint();
}

void LFOSection::applyWaveChanges()
{
    bool flushed = false;
    for (int i = 0; i < 3; ++i)
    {
        if (!processor.takeWaveChange(i))
            continue;

        // The wave change reaches the undo history first (JUCE writes
        // parameter values into the state tree on a timer of its own), so
        // the replaced curve joins the step that holds it.
        if (!flushed)
        {
            const auto ignored = apvts.copyState();
            juce::ignoreUnused(ignored);
            flushed = true;
        }

        auto& lfo = processor.lfos[(size_t)i];
        auto before = lfo.getCurvePoints();
        lfo.setCurvePoints(tq::LFO::defaultCurveForWave(sectionControls::rawInt(apvts, ids::lfoWave(i + 1))));
        auto after = lfo.getCurvePoints();
        if (tq::LFOCurveEdit::differ(before, after))
            processor.undoManager.perform(new tq::LFOCurveEdit(&lfo, std::move(before), std::move(after)));
    }
}
