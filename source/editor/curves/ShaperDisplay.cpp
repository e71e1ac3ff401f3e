#include "editor/curves/ShaperDisplay.h"

#include "editor/ThemePalette.h"

#include <cmath>

namespace
{
constexpr int numSteps = tq::VolumeShaper::numSteps;
constexpr int groupSize = 4;
} // namespace

ShaperDisplay::ShaperDisplay(tq::VolumeShaper::Steps& stepsToShow,
                             const tq::RelaxedAtomic<double>& phaseToShow)
    : steps(stepsToShow)
    , phase(phaseToShow)
{
    onWriteStep = nullptr;
    onEditEnd = nullptr;
    coarseMode = false;
    // Opaque, so that the playhead's frames paint this graph alone and not
    // the whole editor behind it.
    setOpaque(true);
    startTimerHz(30);
}

juce::Rectangle<int> ShaperDisplay::graphArea() const
{
    return { 2, 2, juce::jmax(0, getWidth() - 4), juce::jmax(0, getHeight() - 4) };
}

int ShaperDisplay::playheadColumn(double p) const
{
    if (!(p > 0.001) || p > 1.0)
        return -1;
    const auto area = graphArea();
    return (int)((double)area.getX() + (double)area.getWidth() * p);
}

float ShaperDisplay::shownLevel(int bar) const
{
    if (!coarseMode)
        return steps[(size_t)bar].load();
    float sum = 0.0f;
    for (int k = 0; k < groupSize; ++k)
        sum += steps[(size_t)(bar * groupSize + k)].load();
    return sum / (float)groupSize;
}

void ShaperDisplay::paint(juce::Graphics& g)
{
    // What this paint shows, so that the timer repaints only on a change
    // from it (a first tick after the first paint repaints nothing).
    lastDrawnSum = weightedSum();
    lastDrawnCoarse = coarseMode;

    // The panel's own surface around the rounded graph (the display sits on
    // the flat middle of its panel).
    g.fillAll(themeColour(0));
    const auto background = getLocalBounds().reduced(1).toFloat();
    g.setColour(themeColour(9));
    g.fillRoundedRectangle(background.getWidth() > 0.0f ? background : juce::Rectangle<float>(), 3.0f);

    const auto area = graphArea().toFloat();
    const float left = area.getX(), top = area.getY(), width = area.getWidth(), height = area.getHeight();
    const int n = coarseMode ? numSteps / groupSize : numSteps;
    const float barWidth = width / (float)n;

    g.setColour(themeColour(2).withAlpha(0.7f));
    for (int i = 0; i < n; ++i)
    {
        const float level = juce::jlimit(0.0f, 1.0f, shownLevel(i));
        g.fillRect(left + (float)i * barWidth + 1.0f, top + height - level * height,
                   juce::jmax(1.0f, barWidth - 2.0f), level * height);
    }

    // The phase the timer last took, not a fresh one: the timer repaints the
    // columns of that phase, so a newer one could leave a line behind.
    const int column = playheadColumn(lastDrawnPhase);
    if (column >= 0)
    {
        g.setColour(themeColour(5));
        g.drawVerticalLine(column, top, top + height);
    }
}

void ShaperDisplay::mouseDown(const juce::MouseEvent& e)
{
    edited = false;
    editStepAt(e.getPosition());
}

void ShaperDisplay::mouseDrag(const juce::MouseEvent& e)
{
    editStepAt(e.getPosition());
}

void ShaperDisplay::mouseUp(const juce::MouseEvent&)
{
    if (edited && onEditEnd)
        onEditEnd();
    edited = false;
}

void ShaperDisplay::editStepAt(juce::Point<int> position)
{
    // Both divisions below need at least a pixel: a graph collapsed to
    // nothing edits nothing rather than writing a NaN or infinite level.
    const auto area = graphArea();
    if (area.getWidth() < 1 || area.getHeight() < 1)
        return;

    const int n = coarseMode ? numSteps / groupSize : numSteps;
    // Positions left or right of the graph edit the first or last bar; the
    // clamp comes before the cast, which would overflow far out.
    const double bar = (double)(position.x - area.getX()) * (double)n / (double)area.getWidth();
    const int index = bar <= 0.0 ? 0 : bar >= (double)(n - 1) ? n - 1 : (int)bar;
    const float level =
        juce::jlimit(0.0f, 1.0f, 1.0f - (float)(position.y - area.getY()) / (float)area.getHeight());

    const int first = coarseMode ? index * groupSize : index;
    const int count = coarseMode ? groupSize : 1;
    for (int step = first; step < first + count; ++step)
    {
        if (onWriteStep)
            onWriteStep(step, level);
        else
            steps[(size_t)step].store(level);
    }
    edited = true;
    // No repaint here: the timer sees the new steps.
}

float ShaperDisplay::weightedSum() const
{
    // Weighted by position, so moving one step or swapping two both show.
    float sum = 0.0f;
    for (int i = 0; i < numSteps; ++i)
        sum += (float)(i + 1) * steps[(size_t)i].load();
    return sum;
}

void ShaperDisplay::timerCallback()
{
    const float sum = weightedSum();
    if (std::abs(sum - lastDrawnSum) > 0.0001f || coarseMode != lastDrawnCoarse)
    {
        lastDrawnSum = sum;
        lastDrawnCoarse = coarseMode;
        lastDrawnPhase = (float)phase.load();
        lastDrawnColumn = playheadColumn(lastDrawnPhase);
        repaint();
        return;
    }

    const float p = (float)phase.load();
    if (std::abs(p - lastDrawnPhase) <= 0.002f)
        return;
    lastDrawnPhase = p;

    // Only the columns the playhead leaves and enters change.
    const int column = playheadColumn(p);
    if (column == lastDrawnColumn)
        return;
    const auto area = graphArea();
    for (const int c : { lastDrawnColumn, column })
        if (c >= 0)
            repaint(c, area.getY(), 1, area.getHeight());
    lastDrawnColumn = column;
}
