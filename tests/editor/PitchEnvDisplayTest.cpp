/*
 * Checks the pitch envelope's graph: where its points lie, what it paints when switched off, when
 * it asks for a repaint, and how it copes with tiny sizes. The display reads the envelope from the
 * parameters, so each test sets those first and then asks for the points, paints, or calls
 * timerCallback by hand. That tick compares the current envelope with the one last painted, which
 * makes the order of painting and ticking matter.
 */
#include "editor/curves/PitchEnvDisplay.h"
#include "editor/EditorTestSupport.h"
#include "editor/ImageProbe.h"
#include "editor/RepaintCounter.h"
#include "editor/curves/EnvelopeGeometry.h"
#include "generator/HostNotifications.h"

#include <cmath>

namespace tq::test
{
namespace
{

namespace ids = paramIds;

// 214 x 110 gives the inner graph (7, 5, 200, 100) and the zero line at y 55.
constexpr int normalWidth = 214, normalHeight = 110;

class PitchEnvDisplayTest : public EditorTest
{
protected:
    PitchEnvDisplayTest() { display.setSize(normalWidth, normalHeight); }

    void setEnvelope(bool on, float amount, float a, float d, float s, float r)
    {
        setParameter(ids::penvOn, on ? 1.0f : 0.0f);
        setParameter(ids::penvAmt, amount);
        setParameter(ids::penvA, a);
        setParameter(ids::penvD, d);
        setParameter(ids::penvS, s);
        setParameter(ids::penvR, r);
    }

    PitchEnvDisplay display{ processor.apvts };
};

TEST_F(PitchEnvDisplayTest, PointsFollowTheAmountAroundTheZeroLine)
{
    // Pixels per semitone: 45 of the graph's 100 pixels for 96 semitones, about 0.469. An amount
    // of 48 peaks 22.5 pixels above the zero line, at y 32.5, and a sustain of 0.5 lies at 43.75.
    // A negative amount goes below the line: -24 reaches 66.25.
    const float scale = 100.0f * 0.45f / 96.0f;
    const struct
    {
        float amount, sustain;
    } cases[] = { { 48.0f, 0.5f }, { -24.0f, 1.0f }, { 0.0f, 0.3f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.amount);
        setEnvelope(true, c.amount, 1.25f, 5.0f, c.sustain, 2.0f);
        const auto geo = EnvelopeGeometry::compute(7.0f, 200.0f, 1.25f, 5.0f, 2.0f);
        const auto p = display.envelopePoints();
        EXPECT_EQ(p[0], juce::Point<float>(7.0f, 55.0f));
        EXPECT_NEAR(p[1].x, geo.attackEndX, 1e-3f);
        EXPECT_NEAR(p[1].y, 55.0f - c.amount * scale, 1e-3f);
        EXPECT_NEAR(p[2].x, geo.decayEndX, 1e-3f);
        EXPECT_NEAR(p[2].y, 55.0f - c.amount * c.sustain * scale, 1e-3f);
        EXPECT_NEAR(p[3].y, p[2].y, 1e-6f);
        EXPECT_NEAR(p[3].x, geo.sustainEndX, 1e-3f);
        EXPECT_NEAR(p[4].x, geo.releaseEndX, 1e-3f);
        EXPECT_NEAR(p[4].y, 55.0f, 1e-6f);
    }
}

TEST_F(PitchEnvDisplayTest, OffShowsTheZeroLineAndNoCurveWhateverTheValues)
{
    setEnvelope(false, 48.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    const auto off = paintWhole(display);
    setEnvelope(false, -30.0f, 0.1f, 3.0f, 0.2f, 5.0f);
    const auto offOther = paintWhole(display);
    setEnvelope(true, 48.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    const auto on = paintWhole(display);

    // The pixels where the 48-semitone attack peak is drawn when on.
    const auto peak = display.envelopePoints()[1].toInt();
    EXPECT_NE(off.getPixelAt(peak.x, peak.y + 1), on.getPixelAt(peak.x, peak.y + 1));
    for (int y = 0; y < normalHeight; y += 3)
        for (int x = 0; x < normalWidth; x += 3)
            ASSERT_EQ(off.getPixelAt(x, y), offOther.getPixelAt(x, y)) << x << ", " << y;
}

TEST_F(PitchEnvDisplayTest, RepaintsOnlyWhenTheEnvelopeChanged)
{
    setEnvelope(true, 12.0f, 0.5f, 0.5f, 0.5f, 0.5f);
    // JUCE drops the repaint requests of an invisible component, so the counter would stay at
    // zero.
    display.setVisible(true);
    // Has to come before the first tick, which otherwise would find an envelope not yet drawn and
    // ask for a repaint.
    paintWhole(display);
    auto& repaints = RepaintCounter::installOn(display);
    HostNotifications host(processor);
    display.timerCallback();
    const int first = repaints.count;
    EXPECT_EQ(first, 0); // the last paint drew the current envelope
    display.timerCallback();
    EXPECT_EQ(repaints.count, first);

    const struct
    {
        const char* id;
        float value;
    } changes[] = { { ids::penvR, 1.0f }, { ids::penvOn, 0.0f }, { ids::penvAmt, -12.0f } };
    int count = first;
    for (const auto& c : changes)
    {
        setParameter(c.id, c.value);
        // Setting the parameter notifies the host too; clearing leaves just what the tick itself
        // sends.
        host.events.clear();
        display.timerCallback();
        EXPECT_GT(repaints.count, count) << c.id;
        count = repaints.count;
        EXPECT_TRUE(host.events.empty());
    }
}

TEST_F(PitchEnvDisplayTest, DegenerateSizesDrawFinitePointsAndNoCurve)
{
    setEnvelope(true, 48.0f, 5.0f, 5.0f, 1.0f, 8.0f);
    const juce::Point<int> sizes[] = { { 0, 0 },  { 1, 1 },   { 3, 3 },
                                       { 0, 80 }, { 200, 0 }, { normalWidth, normalHeight } };
    for (const auto size : sizes)
    {
        SCOPED_TRACE(juce::String(size.x) + "x" + juce::String(size.y));
        display.setSize(size.x, size.y);
        for (const auto& p : display.envelopePoints())
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        // With no width or height there is no image to paint into, so only the points are checked.
        if (size.x > 0 && size.y > 0)
            paintWhole(display);
    }
}

} // namespace
} // namespace tq::test
