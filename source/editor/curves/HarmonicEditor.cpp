#include "editor/curves/HarmonicEditor.h"

#include "editor/ThemePalette.h"
#include "engine/HarmonicWavetable.h"

#include <array>
#include <cmath>

namespace
{

constexpr int numBars = tq::HarmonicWavetable::numHarmonics;

// One colour per bar, darkening slightly towards the last harmonic. Shared by
// every editor and recomputed only when the accent colour changes, not per
// paint. Message thread only.
const std::array<juce::Colour, numBars>& barColours()
{
    static std::array<juce::Colour, numBars> colours;
    static juce::Colour builtFrom;
    static bool built = false;

    const auto accent = themeColour(5);
    if (!built || accent != builtFrom)
    {
        for (int i = 0; i < numBars; ++i)
            colours[(size_t)i] = accent.withMultipliedBrightness(1.0f - 0.015f * (float)i).withAlpha(0.85f);
        builtFrom = accent;
        built = true;
    }
    return colours;
}

} // namespace

HarmonicEditor::HarmonicEditor(tq::HarmonicWavetable* tableToEdit)
    : table(tableToEdit)
{
    onEdited = nullptr;
    onWriteAmplitude = nullptr;
    startTimerHz(15);
}

void HarmonicEditor::resized()
{
    barX = 1;
    barY = 2;
    barWidth = juce::jmax(0, getWidth() - 2);
    barHeight = juce::jmax(0, getHeight() - 4);
}

void HarmonicEditor::paint(juce::Graphics& g)
{
    const float x = (float)barX, y = (float)barY, w = (float)barWidth, h = (float)barHeight;
    const juce::Rectangle<float> area(x, y, w, h);

    g.setColour(themeColour(9));
    g.fillRoundedRectangle(area, 3.0f);
    if (w < 1.0f || h < 1.0f || table == nullptr)
        return;

    const auto& colours = barColours();
    const float barW = w * 0.03125f;
    const auto gridColour = themeColour(4).withAlpha(0.08f);
    for (int i = 0; i < numBars; ++i)
    {
        const float left = x + (float)i * barW;
        // Negative amplitudes (a triangle's spectrum) are drawn by magnitude.
        const float m = std::abs(table->amplitudes[(size_t)i].load()) * h;
        if (m > 0.5f)
        {
            g.setColour(colours[(size_t)i]);
            g.fillRect(left + 1.0f, y + h - m, barW - 2.0f, m);
        }
        if (i >= 1)
        {
            g.setColour(gridColour);
            g.drawVerticalLine((int)left, y, y + h);
        }
    }

    g.setColour(themeColour(4).withAlpha(0.15f));
    g.drawRoundedRectangle(area, 3.0f, 1.0f);
}

void HarmonicEditor::mouseDown(const juce::MouseEvent& e)
{
    editBarAt(e);
}

void HarmonicEditor::mouseDrag(const juce::MouseEvent& e)
{
    editBarAt(e);
}

void HarmonicEditor::editBarAt(const juce::MouseEvent& e)
{
    // Both divisions below need at least a pixel: a collapsed area edits
    // nothing rather than writing a NaN or infinite amplitude.
    if (barWidth < 1 || barHeight < 1 || table == nullptr)
        return;

    const int mx = e.x, my = e.y;
    const float position = (float)(mx - barX) / ((float)barWidth * 0.03125f);
    // Truncation towards zero, so less than one bar left of the area still
    // reads as bar 0; tested before the cast, which would overflow far out.
    if (!(position > -1.0f && position < (float)numBars))
        return;
    const int bar = (int)position;

    const float v = juce::jlimit(0.0f, 1.0f, 1.0f - (float)(my - barY) / (float)barHeight);

    if (onWriteAmplitude)
    {
        onWriteAmplitude(bar, v);
    }
    else
    {
        table->amplitudes[(size_t)bar].store(v);
        table->markDirty();
        table->rebuild();
    }

    if (onEdited)
        onEdited();
    repaint();
}

float HarmonicEditor::weightedSum() const
{
    // Weighted by position, so moving one bar or swapping two both show.
    float sum = 0.0f;
    for (int i = 0; i < numBars; ++i)
        sum += (float)(i + 1) * table->amplitudes[(size_t)i].load();
    return sum;
}

void HarmonicEditor::timerCallback()
{
    if (table == nullptr)
        return;
    if (table->takeDirty())
        table->rebuild();

    const float sum = weightedSum();
    if (std::abs(sum - lastDrawnSum) > 0.0001f)
    {
        lastDrawnSum = sum;
        repaint();
    }
}
