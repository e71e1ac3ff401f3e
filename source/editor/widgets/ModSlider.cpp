#include "editor/widgets/ModSlider.h"

#include "editor/TarquellLookAndFeel.h"

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Pixels of mouse travel for the whole range of a value or an amount.
constexpr double fullRangeDrag = 500.0;
constexpr double fineFullRangeDrag = 4000.0;

constexpr float amountOnDrop = 0.5f;

// A change smaller than this leaves the drawing as it was.
constexpr float repaintTolerance = 1.0e-4f;

bool hiddenInItsWindow(const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return true;
    return false;
}

float finiteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// The arc colours of each LFO: a fixed green whatever the theme, so a routing
// reads the same in both. Glow, line and highlight, in stroke order.
struct ArcColours
{
    juce::Colour glow, line, highlight;
};

const std::array<ArcColours, ModulationSlots::numLfos>& arcColours()
{
    static const auto table = []
    {
        std::array<ArcColours, ModulationSlots::numLfos> colours;
        for (auto& c : colours)
        {
            const juce::Colour base(0xff8bc34a);
            c = { base.withAlpha(0.08f), base.withAlpha(0.85f), base.brighter(0.5f).withAlpha(0.3f) };
        }
        return colours;
    }();
    return table;
}

// The "LFO_<n>" text the LFO section drags; -1 for anything else.
int droppedLfoIndex(const juce::var& description)
{
    const auto text = description.toString();
    if (!text.startsWith("LFO_"))
        return -1;
    const auto digits = text.substring(4);
    if (digits.isEmpty() || digits.length() > 3 || !digits.containsOnly("0123456789"))
        return -1;
    const int lfo = digits.getIntValue();
    return lfo < ModulationSlots::numLfos ? lfo : -1;
}

juce::String menuTextFor(int lfo, float amount)
{
    // The amount in whole percent, truncated towards zero. It goes through
    // tenths of a percent first so that a stored 0.57 (0.56999...) reads 57.
    const int percent = juce::roundToInt(amount * 1000.0f) / 10;
    return juce::String::fromUTF8("\xe2\x9c\x96") + "  LFO" + juce::String(lfo + 1) + "  " +
           juce::String(percent) + "%";
}
} // namespace

ModSlider::ModSlider()
{
    setSliderSnapsToMousePosition(false);
    setMouseDragSensitivity(200);
    setWantsKeyboardFocus(false);
}

ModSlider::~ModSlider() = default;

ModulationSlots& ModSlider::routing()
{
    slots.bind(apvts);
    return slots;
}

bool ModSlider::targets(int slotIndex)
{
    return apvts != nullptr && routing().targets(slotIndex, destination);
}

float ModSlider::getLiveModulation() const
{
    if (context == nullptr || context->engine == nullptr || destination < 1 ||
        destination > tq::numModTargets)
        return 0.0f;
    return context->engine->modulation[(size_t)(destination - 1)].load();
}

ModSlider::Ring ModSlider::ringGeometry()
{
    const auto bounds = getLocalBounds().toFloat();
    const float w = juce::jmax(0.0f, bounds.getWidth() - 2.0f);
    const float h = juce::jmax(0.0f, bounds.getHeight() - 2.0f);

    Ring ring;
    ring.centre = { bounds.getX() + 1.0f + w / 2.0f, bounds.getY() + 1.0f + h / 2.0f };
    ring.radius = juce::jmin(w, h) / 2.0f - 1.0f;

    const auto rotary = getRotaryParameters();
    ring.start = rotary.startAngleRadians;
    ring.end = rotary.endAngleRadians;
    const auto proportion = (float)valueToProportionOfLength(getValue());
    ring.value = ring.start + finiteOr(proportion, 0.0f) * (ring.end - ring.start);
    return ring;
}

float ModSlider::peakOf(int lfo) const
{
    if (context == nullptr || context->engine == nullptr)
        return 1.0f;
    return finiteOr(context->engine->lfoPeak[(size_t)lfo].load(), 1.0f);
}

float ModSlider::endAngleOf(const Ring& ring, int slotIndex)
{
    const float reach = peakOf(ModulationSlots::lfoOf(slotIndex)) * routing().amountAt(slotIndex);
    const float angle = ring.value + reach * (ring.end - ring.start);
    return juce::jlimit(juce::jmin(ring.start, ring.end), juce::jmax(ring.start, ring.end), angle);
}

bool ModSlider::hitTestModulationRing(juce::Point<float> point)
{
    if (apvts == nullptr)
        return false;

    const auto ring = ringGeometry();
    // A knob too small to draw its ring has none to grab.
    if (ring.radius <= 0.0f)
        return false;

    const auto offset = point - ring.centre;
    const float distance = offset.getDistanceFromOrigin();
    if (!(distance >= 0.55f * ring.radius && distance <= 1.2f * ring.radius))
        return false;

    int chosen = -1, candidates = 0;
    float nearest = 0.0f;
    float pointAngle = std::atan2(offset.y, offset.x) + pi / 2.0f;
    if (pointAngle < ring.start - 0.3f)
        pointAngle += 2.0f * pi;

    for (int i = 0; i < ModulationSlots::numSlots; ++i)
    {
        if (!targets(i))
            continue;
        const float distanceToEnd = std::abs(endAngleOf(ring, i) - pointAngle);
        if (candidates++ == 0 || distanceToEnd < nearest)
        {
            chosen = i;
            nearest = distanceToEnd;
        }
    }

    if (chosen < 0)
        return false;

    amountDragging = true;
    dragLfo = ModulationSlots::lfoOf(chosen);
    dragSlot = ModulationSlots::slotOf(chosen);
    dragAmount = routing().amountAt(chosen);
    return true;
}

void ModSlider::mouseDown(const juce::MouseEvent& e)
{
    if (apvts != nullptr && context != nullptr && context->onPickDestination)
    {
        // A copy: the hook usually ends learn mode, clearing itself.
        auto pick = context->onPickDestination;
        pick((tq::LFODest)destination);
        return;
    }

    if (e.mods.isRightButtonDown())
    {
        if (apvts != nullptr)
            showModulationMenu();
        return;
    }

    if (apvts != nullptr && hitTestModulationRing(e.position))
    {
        lastDragPosition = e.position;
        return;
    }

    valueDragging = true;
    lastDragPosition = e.position;
    juce::Slider::mouseDown(e);
    dragValue = getValue();
}

void ModSlider::mouseDrag(const juce::MouseEvent& e)
{
    const auto move = e.position - lastDragPosition;
    lastDragPosition = e.position;

    // Right and up increase, whatever the rotary style.
    const double pixels = std::abs(move.x) > std::abs(move.y) ? move.x : -move.y;
    double step = pixels / (e.mods.isShiftDown() ? fineFullRangeDrag : fullRangeDrag);
    if (!std::isfinite(step))
        step = 0.0;

    if (amountDragging)
    {
        dragAmount = (float)juce::jlimit(-1.0, 1.0, dragAmount + step);
        routing().setAmount(ModulationSlots::indexOf(dragLfo, dragSlot), dragAmount);
        repaint();
        return;
    }

    if (valueDragging)
    {
        const double proportion = juce::jlimit(0.0, 1.0, valueToProportionOfLength(dragValue) + step);
        if (!std::isfinite(proportion))
            return;
        dragValue = proportionOfLengthToValue(proportion);
        setValue(dragValue, juce::sendNotificationSync);
        return;
    }

    juce::Slider::mouseDrag(e);
}

void ModSlider::mouseUp(const juce::MouseEvent& e)
{
    valueDragging = false;

    if (amountDragging)
    {
        amountDragging = false;
        dragLfo = dragSlot = -1;
        repaint();
        return;
    }

    juce::Slider::mouseUp(e);
}

void ModSlider::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (isDoubleClickReturnEnabled())
        juce::Slider::mouseDoubleClick(e);
    else if (getTextBoxPosition() != NoTextBox && isTextBoxEditable())
        showTextBox();
}

void ModSlider::parentHierarchyChanged()
{
    context = findModSliderContext(*this);
}

void ModSlider::paint(juce::Graphics& g)
{
    juce::Slider::paint(g);
    if (apvts == nullptr)
        return;

    // A knob's first paint draws all of it (it has just been shown): what it
    // drew is what the timer keeps up to date from then on, so the window's
    // first tick repaints no knob that shows nothing new.
    if (!paintedOnce)
    {
        paintedOnce = true;
        shown = ringState();
    }

    if (dragHover)
    {
        g.setColour(themeColour(11).withAlpha(0.15f));
        g.fillEllipse(getLocalBounds().toFloat().reduced(2.0f));
    }

    const auto ring = ringGeometry();
    const float arcRadius = ring.radius - 3.0f;
    float low = ring.value, high = ring.value;

    for (int i = 0; i < ModulationSlots::numSlots; ++i)
    {
        if (!targets(i))
            continue;

        const float endAngle = endAngleOf(ring, i);
        low = juce::jmin(low, endAngle);
        high = juce::jmax(high, endAngle);

        if (std::abs(endAngle - ring.value) <= 0.01f || arcRadius <= 0.0f)
            continue;

        juce::Path arc;
        arc.addCentredArc(ring.centre.x, ring.centre.y, arcRadius, arcRadius, 0.0f,
                          juce::jmin(ring.value, endAngle), juce::jmax(ring.value, endAngle), true);
        const auto& colours = arcColours()[(size_t)ModulationSlots::lfoOf(i)];
        g.setColour(colours.glow);
        g.strokePath(arc, juce::PathStrokeType(5.0f));
        g.setColour(colours.line);
        g.strokePath(arc, juce::PathStrokeType(2.8f));
        g.setColour(colours.highlight);
        g.strokePath(arc, juce::PathStrokeType(1.0f));
    }

    // The needle stays inside the arcs: the sum of several routings, or one
    // scaled by a curve that overshoots its peak, would otherwise leave them.
    const float modulation = finiteOr(getLiveModulation(), 0.0f);
    const float inner = 0.7f * ring.radius, outer = ring.radius - 1.0f;
    if (std::abs(modulation) > 0.001f && low != high && outer > inner)
    {
        const float angle = juce::jlimit(low, high, ring.value + modulation * (ring.end - ring.start));
        const juce::Point<float> direction(std::cos(angle - pi / 2.0f), std::sin(angle - pi / 2.0f));
        g.setColour(themeColour(5).withAlpha(0.7f));
        g.drawLine({ ring.centre + direction * inner, ring.centre + direction * outer }, 2.2f);
    }
}

bool ModSlider::isInterestedInDragSource(const SourceDetails& details)
{
    return apvts != nullptr && details.description.toString().startsWith("LFO_");
}

void ModSlider::itemDragEnter(const SourceDetails&)
{
    dragHover = true;
    repaint();
}

void ModSlider::itemDragExit(const SourceDetails&)
{
    dragHover = false;
    repaint();
}

void ModSlider::itemDropped(const SourceDetails& details)
{
    dragHover = false;
    if (context != nullptr)
        context->pickMode = false;
    repaint();

    const int lfo = droppedLfoIndex(details.description);
    if (apvts == nullptr || lfo < 0 || destination <= tq::None || destination >= tq::NumDestinations)
        return;

    for (int slot = 1; slot <= ModulationSlots::slotsPerLfo; ++slot)
        if (targets(ModulationSlots::indexOf(lfo, slot)))
            return;

    // One LFO per knob: the drop moves any routing here to the dropped LFO.
    auto& r = routing();
    for (int i = 0; i < ModulationSlots::numSlots; ++i)
        if (targets(i))
            r.clear(i);

    for (int slot = 1; slot <= ModulationSlots::slotsPerLfo; ++slot)
    {
        const int index = ModulationSlots::indexOf(lfo, slot);
        if (r.destinationAt(index) == tq::None)
        {
            r.setDestination(index, destination);
            r.setAmount(index, amountOnDrop);
            break;
        }
    }
}

void ModSlider::showModulationMenu()
{
    if (apvts == nullptr)
        return;

    auto menu = buildModulationMenu();
    menu.showMenuAsync(TarquellLookAndFeel::popupOptionsFor(*this, false).withStandardItemHeight(28),
                       makeMenuResultHandler());
}

juce::PopupMenu ModSlider::buildModulationMenu()
{
    juce::PopupMenu menu;
    numMenuSlots = 0;
    if (apvts == nullptr)
        return menu;

    for (int i = 0; i < ModulationSlots::numSlots; ++i)
    {
        if (!targets(i))
            continue;
        menuSlots[(size_t)numMenuSlots++] = i;
        menu.addItem(numMenuSlots, menuTextFor(ModulationSlots::lfoOf(i), routing().amountAt(i)));
    }

    if (numMenuSlots > 0)
        menu.addSeparator();

    menu.addItem(resetItemId, juce::String::fromUTF8("\xe2\x86\xba") + "  Reset to Default");

    if (buildExtraMenuItems)
        buildExtraMenuItems(menu, firstExtraItemId);
    return menu;
}

std::function<void(int)> ModSlider::makeMenuResultHandler()
{
    return [knob = juce::Component::SafePointer<ModSlider>(this)](int id)
    {
        if (knob != nullptr)
            knob->modulationMenuItemChosen(id);
    };
}

void ModSlider::modulationMenuItemChosen(int id)
{
    if (apvts == nullptr || id <= 0)
        return;

    if (id == resetItemId)
    {
        if (auto* parameter = apvts->getParameter(getComponentID()))
            parameter->setValueNotifyingHost(parameter->getDefaultValue());
        else
            setValue(getDoubleClickReturnValue(), juce::sendNotificationSync);
    }
    else if (id < resetItemId)
    {
        // The routing may have changed while the menu was open (automation,
        // a preset load): only a slot that still targets this knob is cleared.
        if (id <= numMenuSlots)
        {
            const int index = menuSlots[(size_t)(id - 1)];
            if (targets(index))
                routing().clear(index);
        }
    }
    else if (id >= firstExtraItemId)
    {
        if (onExtraMenuResult)
            onExtraMenuResult(id);
    }
    else
    {
        return;
    }

    repaint();
}

ModSlider::RingState ModSlider::ringState()
{
    RingState state;
    if (apvts == nullptr || destination == tq::None)
        return state;

    for (int i = 0; i < ModulationSlots::numSlots; ++i)
    {
        if (!targets(i))
            continue;
        state.targeted = true;
        state.reach[(size_t)i] = peakOf(ModulationSlots::lfoOf(i)) * routing().amountAt(i);
    }
    if (state.targeted)
        state.modulation = finiteOr(getLiveModulation(), 0.0f);
    return state;
}

void ModSlider::timerCallback()
{
    // A knob of the page not shown (the home page's behind the advanced one,
    // and the other way round) has nothing to draw; its first paint when
    // shown again draws what is current. (Not isShowing: on Linux that asks
    // the X server whether the window is minimised, a round trip per knob.)
    if (getPeer() != nullptr && hiddenInItsWindow(*this))
        return;

    const auto now = ringState();
    const bool pickMode = context != nullptr && context->pickMode;

    // A routed knob animates its needle, but only while there is something
    // new to draw: an idle editor repaints nothing.
    bool ringChanged = std::abs(now.modulation - shown.modulation) > repaintTolerance;
    for (size_t i = 0; i < now.reach.size() && !ringChanged; ++i)
        ringChanged = std::abs(now.reach[i] - shown.reach[i]) > repaintTolerance;

    if (now.targeted != shown.targeted || pickMode != pickModeLastTick || (now.targeted && ringChanged))
    {
        shown = now;
        repaint();
    }

    pickModeLastTick = pickMode;
}
