#include "editor/curves/HarmonicEditor.h"
#include "editor/EditorTestSupport.h"
#include "editor/ImageProbe.h"
#include "editor/RepaintCounter.h"
#include "generator/HostNotifications.h"

#include <cmath>
#include <thread>

namespace tq::test
{
namespace
{

// 322 x 104 gives a bar area of (1, 2, 320, 100): bars 10 px wide.
constexpr int normalWidth = 322, normalHeight = 104;

struct Write
{
    int bar;
    float value;
};

// The table's published points, for comparing two tables.
std::vector<float> pointsOf(const HarmonicWavetable& table)
{
    const auto view = table.readTable();
    return std::vector<float>(view.data(), view.data() + HarmonicWavetable::tableSize + 1);
}

// What the engine renders from the same amplitudes.
std::vector<float> referencePoints(const HarmonicWavetable& table)
{
    HarmonicWavetable reference;
    for (int i = 0; i < HarmonicWavetable::numHarmonics; ++i)
        reference.amplitudes[(size_t)i].store(table.amplitudes[(size_t)i].load());
    reference.rebuild();
    return pointsOf(reference);
}

class HarmonicEditorTest : public EditorTest
{
protected:
    // Routes edits into the first modulator's parameters, as its panel does.
    void routeThroughParameters(HarmonicEditor& editor)
    {
        editor.onWriteAmplitude = [this](int bar, float value)
        {
            auto* parameter = processor.apvts.getParameter(paramIds::mod1Harmonic(bar));
            parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, value));
        };
    }

    HarmonicWavetable& table = processor.mod1Harmonics;
};

TEST_F(HarmonicEditorTest, BarAreaIsInsetAndNeverNegative)
{
    HarmonicEditor editor(&table);
    const struct
    {
        int w, h;
        juce::Rectangle<int> area;
    } cases[] = {
        { normalWidth, normalHeight, { 1, 2, 320, 100 } },
        { 1, 3, { 1, 2, 0, 0 } },
        { 0, 0, { 1, 2, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        editor.setSize(c.w, c.h);
        EXPECT_EQ(editor.barArea(), c.area) << c.w << "x" << c.h;
    }
}

TEST_F(HarmonicEditorTest, PressesAndDragsEditTheBarUnderThePointerWithinTheEdges)
{
    const struct
    {
        float x, y;
        int bar; // -1: nothing edited
        float value;
    } cases[] = {
        { 1, 52, 0, 0.5f },     // just inside the left edge
        { 0, 52, 0, 0.5f },     // less than a bar left of the area still reads as bar 0
        { -8, 52, 0, 0.5f },    //
        { -9, 52, -1, 0 },      // a whole bar left: outside
        { 11, 52, 1, 0.5f },    //
        { 320, 52, 31, 0.5f },  // last pixel of the last bar
        { 321, 52, -1, 0 },     // exactly on the right edge: bar 32, ignored
        { 100000, 52, -1, 0 },  // far right
        { -100000, 52, -1, 0 }, // far left
        { 51, 2, 5, 1.0f },     // top edge
        { 51, 102, 5, 0.0f },   // bottom edge
        { 51, -400, 5, 1.0f },  // dragged above the area
        { 51, 500, 5, 0.0f },   // dragged below it
        { 51, 27, 5, 0.75f },   //
    };

    HarmonicEditor editor(&table);
    editor.setSize(normalWidth, normalHeight);
    std::vector<Write> writes;
    int edits = 0;
    editor.onWriteAmplitude = [&](int bar, float value) { writes.push_back({ bar, value }); };
    editor.onEdited = [&] { ++edits; };

    for (const auto& c : cases)
        for (bool drag : { false, true })
        {
            writes.clear();
            edits = 0;
            const auto e = mouseEventAt(editor, { c.x, c.y });
            drag ? editor.mouseDrag(e) : editor.mouseDown(e);

            SCOPED_TRACE(juce::String(c.x) + ", " + juce::String(c.y) + (drag ? " drag" : " press"));
            if (c.bar < 0)
            {
                EXPECT_TRUE(writes.empty());
                EXPECT_EQ(edits, 0);
                continue;
            }
            ASSERT_EQ(writes.size(), 1u);
            EXPECT_EQ(writes[0].bar, c.bar);
            EXPECT_FLOAT_EQ(writes[0].value, c.value);
            EXPECT_EQ(edits, 1);
        }
}

TEST_F(HarmonicEditorTest, WithoutAWriteHookAnEditRebuildsTheTableAtOnce)
{
    HarmonicEditor editor(&table);
    editor.setSize(normalWidth, normalHeight);

    editor.mouseDown(mouseEventAt(editor, { 25, 2 })); // bar 2 to full height

    EXPECT_FLOAT_EQ(table.amplitudes[2].load(), 1.0f);
    EXPECT_FLOAT_EQ(table.amplitudes[0].load(), 1.0f);
    EXPECT_FALSE(table.isDirty());
    EXPECT_EQ(pointsOf(table), referencePoints(table));
}

TEST_F(HarmonicEditorTest, EditsRoutedThroughParametersReachTheTableAtTheNextTick)
{
    HarmonicEditor editor(&table);
    editor.setSize(normalWidth, normalHeight);
    routeThroughParameters(editor);

    editor.mouseDown(mouseEventAt(editor, { 35, 52 }));
    editor.mouseDrag(mouseEventAt(editor, { 45, 27 }));

    EXPECT_FLOAT_EQ(parameterValue(paramIds::mod1Harmonic(3)), 0.5f);
    EXPECT_FLOAT_EQ(parameterValue(paramIds::mod1Harmonic(4)), 0.75f);
    EXPECT_FLOAT_EQ(table.amplitudes[4].load(), 0.75f); // the processor's listener copied it
    EXPECT_TRUE(table.isDirty());

    editor.timerCallback();
    EXPECT_FALSE(table.isDirty());
    EXPECT_EQ(pointsOf(table), referencePoints(table));
}

TEST_F(HarmonicEditorTest, ATableMarkedDirtyOnAnotherThreadIsRebuiltAtTheNextTick)
{
    HarmonicEditor editor(&table);
    editor.setSize(normalWidth, normalHeight);
    const auto before = pointsOf(table);

    std::thread writer(
        [this]
        {
            table.amplitudes[1].store(0.8f);
            table.markDirty();
        });
    writer.join();
    EXPECT_EQ(pointsOf(table), before); // nobody rebuilt it yet

    editor.timerCallback();
    EXPECT_FALSE(table.isDirty());
    EXPECT_EQ(pointsOf(table), referencePoints(table));
    EXPECT_NE(pointsOf(table), before);
}

TEST_F(HarmonicEditorTest, RefreshingFromTheTableWritesNoParameterAndRepaintsOnlyOnChange)
{
    HarmonicEditor editor(&table);
    editor.setSize(normalWidth, normalHeight);
    routeThroughParameters(editor);
    editor.setVisible(true); // hidden components drop repaint requests
    paintWhole(editor);
    auto& repaints = RepaintCounter::installOn(editor);
    HostNotifications host(processor);

    editor.timerCallback(); // first tick: the sum differs from the initial -1
    const int afterFirstTick = repaints.count;
    editor.timerCallback();
    EXPECT_EQ(repaints.count, afterFirstTick);

    // Swapping two bars keeps the plain sum; the weighted one still sees it.
    table.amplitudes[0].store(0.0f);
    table.amplitudes[1].store(1.0f);
    table.markDirty();
    editor.timerCallback();
    EXPECT_GT(repaints.count, afterFirstTick);
    paintWhole(editor);

    EXPECT_TRUE(host.events.empty());
}

TEST_F(HarmonicEditorTest, BarsAreDrawnByMagnitudeAndHalfPixelBarsNotAtAll)
{
    HarmonicEditor editor(&table);
    editor.setSize(normalWidth, normalHeight);
    for (auto& a : table.amplitudes)
        a.store(0.0f);
    table.amplitudes[0].store(1.0f);
    table.amplitudes[1].store(0.4f / 100.0f); // less than half a pixel of 100
    table.amplitudes[2].store(-0.5f);         // a triangle's negative harmonic

    const auto image = paintWhole(editor);
    const auto background = themeColour(9);
    auto filledAt = [&](int bar, int y)
    { return !isNear(image.getPixelAt(1 + bar * 10 + 5, y), background, 6); };

    EXPECT_TRUE(filledAt(0, 10));
    // Bar 1 would cover 0.4 of the bottom row; it leaves it as empty bar 3 has it.
    EXPECT_EQ(image.getPixelAt(1 + 10 + 5, 101), image.getPixelAt(1 + 30 + 5, 101));
    EXPECT_TRUE(filledAt(2, 80));
    EXPECT_FALSE(filledAt(2, 40));
    EXPECT_FALSE(filledAt(3, 50));
}

TEST_F(HarmonicEditorTest, NoMousePositionAtAnySizeWritesANaN)
{
    const juce::Point<int> sizes[] = { { 0, 0 },   { 1, 1 },   { 3, 3 },   { 0, 200 },
                                       { 200, 0 }, { 3, 200 }, { 200, 5 }, { normalWidth, normalHeight } };
    HarmonicEditor editor(&table);
    int writes = 0;
    editor.onWriteAmplitude = [&](int bar, float value)
    {
        ++writes;
        EXPECT_TRUE(bar >= 0 && bar < 32);
        EXPECT_TRUE(std::isfinite(value));
        processor.apvts.getParameter(paramIds::mod1Harmonic(bar))->setValueNotifyingHost(value);
    };

    for (const auto size : sizes)
    {
        editor.setSize(size.x, size.y);
        writes = 0;
        for (int x = -60; x <= size.x + 60; x += juce::jmax(1, size.x / 40))
            for (int y = -60; y <= size.y + 60; y += juce::jmax(1, size.y / 20))
            {
                editor.mouseDown(mouseEventAt(editor, { (float)x, (float)y }));
                editor.mouseDrag(mouseEventAt(editor, { (float)x, (float)y }));
            }
        if (size.x < 3 || size.y < 5) // no pixel of bar area in one direction
        {
            EXPECT_EQ(writes, 0) << size.x << "x" << size.y;
        }
        paintWhole(editor);
    }

    // Once more without the hook, straight into the table.
    editor.onWriteAmplitude = nullptr;
    for (const auto size : sizes)
    {
        editor.setSize(size.x, size.y);
        for (int x = -60; x <= size.x + 60; x += juce::jmax(1, size.x / 40))
            for (int y = -60; y <= size.y + 60; y += juce::jmax(1, size.y / 20))
                editor.mouseDrag(mouseEventAt(editor, { (float)x, (float)y }));
    }

    for (int i = 0; i < 32; ++i)
    {
        EXPECT_TRUE(std::isfinite(parameterValue(paramIds::mod1Harmonic(i)))) << i;
        EXPECT_TRUE(std::isfinite(table.amplitudes[(size_t)i].load())) << i;
    }
    for (const float point : pointsOf(table))
        ASSERT_TRUE(std::isfinite(point));
}

} // namespace
} // namespace tq::test
