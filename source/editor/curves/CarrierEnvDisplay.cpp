#include "editor/curves/CarrierEnvDisplay.h"

#include "core/processor/ParameterIds.h"
#include "editor/ThemePalette.h"
#include "editor/curves/EnvelopeGeometry.h"

#include <cmath>

namespace ids = tq::paramIds;

// The inner graph area and the envelope's corners in it, from the current
// parameter values.
struct CarrierEnvDisplay::Frame
{
    float left, top, width, height;
    float sustain;
    EnvelopeGeometry geometry;
};

CarrierEnvDisplay::CarrierEnvDisplay(juce::AudioProcessorValueTreeState& s)
    : state(&s)
{
    startTimerHz(15);
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

CarrierEnvDisplay::~CarrierEnvDisplay()
{
    // Torn down mid-drag (the editor closed under the pointer): the host must
    // not be left believing the handle is still held.
    setGestures(dragHandle, false);
}

float CarrierEnvDisplay::raw(const char* id) const
{
    auto* value = state->getRawParameterValue(id);
    return value != nullptr ? value->load() : 0.0f;
}

CarrierEnvDisplay::Frame CarrierEnvDisplay::frame() const
{
    const auto bounds = getLocalBounds().toFloat();
    Frame f;
    f.left = bounds.getX() + 6.0f;
    f.top = bounds.getY() + 4.0f;
    f.width = juce::jmax(0.0f, bounds.getWidth() - 12.0f);
    f.height = juce::jmax(0.0f, bounds.getHeight() - 8.0f);
    f.sustain = raw(ids::env3S);
    f.geometry =
        EnvelopeGeometry::compute(f.left, f.width, raw(ids::env3A), raw(ids::env3D), raw(ids::env3R));
    return f;
}

void CarrierEnvDisplay::paint(juce::Graphics& g)
{
    g.setColour(themeColour(9));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 3.0f);

    // What is drawn now is current: the timer's first tick need not draw it again.
    lastDrawnSum = checksum();
    lastDrawnHover = hoverHandle;

    const auto f = frame();
    const auto& geo = f.geometry;
    const float bottom = f.top + f.height;
    const float sustainY = f.top + (1.0f - f.sustain) * f.height;
    handles[0] = { geo.attackEndX, f.top };
    handles[1] = { geo.decayEndX, sustainY };
    handles[2] = { geo.releaseEndX, bottom };
    const juce::Point<float> start(f.left, bottom), sustainEnd(geo.sustainEndX, sustainY);

    const auto accent = themeColour(5);

    juce::Path outline;
    outline.startNewSubPath(start);
    outline.lineTo(handles[0]);
    outline.lineTo(handles[1]);
    outline.lineTo(sustainEnd);
    outline.lineTo(handles[2]);

    juce::Path fill(outline);
    fill.lineTo(geo.releaseEndX, bottom);
    fill.lineTo(start);
    fill.closeSubPath();
    g.setColour(accent.withAlpha(0.08f));
    g.fillPath(fill);

    g.setColour(accent);
    g.strokePath(outline, juce::PathStrokeType(1.5f));

    for (int i = 0; i < 3; ++i)
    {
        const bool dragged = i == dragHandle, hovered = i == hoverHandle;
        const float r = dragged ? 5.0f : (hovered ? 4.5f : 3.5f);
        const auto c = handles[(size_t)i];
        if (dragged || hovered)
        {
            const float halo = r + 2.0f;
            g.setColour(accent.withAlpha(0.25f));
            g.fillEllipse(c.x - halo, c.y - halo, halo * 2.0f, halo * 2.0f);
        }
        g.setColour(accent);
        g.fillEllipse(c.x - r, c.y - r, r * 2.0f, r * 2.0f);
    }
}

int CarrierEnvDisplay::handleAt(juce::Point<float> p) const
{
    for (int i = 0; i < 3; ++i)
        if (std::hypot(p.x - handles[(size_t)i].x, p.y - handles[(size_t)i].y) < 8.0f)
            return i;
    return -1;
}

void CarrierEnvDisplay::mouseMove(const juce::MouseEvent& e)
{
    const int h = handleAt(e.position);
    if (h == hoverHandle)
        return;
    hoverHandle = h;
    setMouseCursor(h >= 0 ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void CarrierEnvDisplay::setGestures(int handle, bool begin)
{
    auto gesture = [this, begin](const char* id)
    {
        if (auto* parameter = state->getParameter(id))
        {
            if (begin)
                parameter->beginChangeGesture();
            else
                parameter->endChangeGesture();
        }
    };

    switch (handle)
    {
        case 0:
            gesture(ids::env3A);
            break;
        case 1:
            gesture(ids::env3D);
            gesture(ids::env3S);
            break;
        case 2:
            gesture(ids::env3R);
            break;
        default:
            break;
    }
}

void CarrierEnvDisplay::mouseDown(const juce::MouseEvent& e)
{
    // A press that arrives while a drag is still open (a lost mouse-up) closes
    // that drag's gestures first, so every begin has its end.
    setGestures(dragHandle, false);
    dragHandle = handleAt(e.position);
    setGestures(dragHandle, true);
}

void CarrierEnvDisplay::mouseDrag(const juce::MouseEvent& e)
{
    if (dragHandle < 0)
        return;

    const auto f = frame();
    const auto& geo = f.geometry;
    // The mapping divides by the graph's width and height: a graph squeezed
    // below a pixel writes nothing rather than a NaN that would pass every
    // clamp into the engine and the saved state.
    if (f.width < 1.0f || f.height < 1.0f)
        return;

    const float px = e.position.x - f.left;
    const float py = e.position.y - f.top;
    // The squares undo the square-root placement, so the handle stays under
    // the pointer.
    switch (dragHandle)
    {
        case 0:
        {
            const float t = juce::jlimit(0.0f, 1.0f, px / geo.segment);
            setParameterFromReal(ids::env3A, t * t * 5.0f);
            break;
        }
        case 1:
        {
            const float t = juce::jlimit(0.0f, 1.0f, (px - geo.tA * geo.segment) / geo.segment);
            setParameterFromReal(ids::env3D, t * t * 5.0f);
            setParameterFromReal(ids::env3S, juce::jlimit(0.0f, 1.0f, 1.0f - py / f.height));
            break;
        }
        case 2:
        {
            const float t = juce::jlimit(
                0.0f, 1.0f,
                (px - (geo.tD * geo.segment + geo.tA * geo.segment + f.width * 0.14f)) / geo.release);
            setParameterFromReal(ids::env3R, t * t * 8.0f);
            break;
        }
        default:
            break;
    }
    repaint();
}

void CarrierEnvDisplay::mouseUp(const juce::MouseEvent&)
{
    setGestures(dragHandle, false);
    dragHandle = -1;
}

void CarrierEnvDisplay::setParameterFromReal(const char* id, float value)
{
    auto* parameter = state->getParameter(id);
    if (parameter == nullptr || !std::isfinite(value))
        return;
    // The range's own conversion (skew or custom mapping), without snapping
    // to its interval.
    const auto& range = parameter->getNormalisableRange();
    const float clamped = juce::jlimit(range.start, range.end, value);
    parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, range.convertTo0to1(clamped)));
}

float CarrierEnvDisplay::checksum() const
{
    return raw(ids::env3A) + 3.17f * raw(ids::env3D) + 5.41f * raw(ids::env3S) + 7.83f * raw(ids::env3R);
}

void CarrierEnvDisplay::timerCallback()
{
    const float sum = checksum();
    if (hoverHandle != lastDrawnHover || std::abs(sum - lastDrawnSum) > 0.0001f)
    {
        lastDrawnHover = hoverHandle;
        lastDrawnSum = sum;
        repaint();
    }
}
