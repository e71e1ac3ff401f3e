/*
 * Paints knobs into software images and judges them by pixels, by the numbers handed to the
 * renderer and by the repaints asked for. The needle test renders a knob before and after setting
 * live modulation, so that changedAngles sees only what moved. The tiny-size test pushes extreme
 * mouse input through a knob, then paints it through FiniteCheckingRenderer, which counts bad
 * numbers and still draws. The timer test calls timerCallback by hand after each change and reads
 * a RepaintCounter; its steps share one rig and build on each other.
 */
#include <gtest/gtest.h>

#include "editor/KnobRig.h"
#include "editor/RepaintCounter.h"

#include <cmath>
#include <vector>

namespace
{
using tq::test::KnobRig;
using tq::test::RepaintCounter;

constexpr float pi = juce::MathConstants<float>::pi;

// A software renderer that notes any coordinate or gradient point that is not
// a finite number before drawing it.
class FiniteCheckingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void fillPath(const juce::Path& path, const juce::AffineTransform& t) override
    {
        for (juce::Path::Iterator it(path); it.next();)
            for (float v : { it.x1, it.y1, it.x2, it.y2, it.x3, it.y3 })
                note(v);
        // The transform is checked apart from the points, since finite points can still land on
        // non-finite places through it.
        noteTransform(t);
        juce::LowLevelGraphicsSoftwareRenderer::fillPath(path, t);
    }

    void fillRect(const juce::Rectangle<float>& r) override
    {
        for (float v : { r.getX(), r.getY(), r.getWidth(), r.getHeight() })
            note(v);
        juce::LowLevelGraphicsSoftwareRenderer::fillRect(r);
    }

    void drawLine(const juce::Line<float>& line) override
    {
        for (float v : { line.getStartX(), line.getStartY(), line.getEndX(), line.getEndY() })
            note(v);
        juce::LowLevelGraphicsSoftwareRenderer::drawLine(line);
    }

    void setFill(const juce::FillType& fill) override
    {
        // A plain colour fill has no gradient object, so the pointer may be read only after this
        // test.
        if (fill.isGradient())
            for (auto p : { fill.gradient->point1, fill.gradient->point2 })
                note(p.x), note(p.y);
        noteTransform(fill.transform);
        juce::LowLevelGraphicsSoftwareRenderer::setFill(fill);
    }

    void addTransform(const juce::AffineTransform& t) override
    {
        noteTransform(t);
        juce::LowLevelGraphicsSoftwareRenderer::addTransform(t);
    }

    // Counts values, not calls: a point with two bad coordinates adds 2.
    int nonFinite = 0;

private:
    void note(float v)
    {
        if (!std::isfinite(v))
            ++nonFinite;
    }

    void noteTransform(const juce::AffineTransform& t)
    {
        for (float v : { t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12 })
            note(v);
    }
};

juce::Image render(ModSlider& knob)
{
    // A knob without area still gets an image of 1 by 1 pixel. The image starts cleared, so pixels
    // the knob does not paint are equal in two renders.
    juce::Image image(juce::Image::ARGB, juce::jmax(1, knob.getWidth()), juce::jmax(1, knob.getHeight()),
                      true, juce::SoftwareImageType());
    juce::Graphics g(image);
    knob.paint(g);
    return image;
}

// The angles (JUCE's convention, wrapped into the knob's range) of the pixels
// that differ between two renders, within a band of radii around the centre.
std::vector<float> changedAngles(const juce::Image& a, const juce::Image& b, juce::Point<float> centre,
                                 float innerRadius, float outerRadius)
{
    std::vector<float> angles;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            if (a.getPixelAt(x, y) == b.getPixelAt(x, y))
                continue;
            // Half a pixel is added to measure from the pixel's middle; otherwise every angle
            // would lean towards the top left.
            const auto offset = juce::Point<float>((float)x + 0.5f, (float)y + 0.5f) - centre;
            const float distance = offset.getDistanceFromOrigin();
            if (distance < innerRadius || distance > outerRadius)
                continue;
            // With y growing downwards, atan2(x, -y) runs clockwise from twelve o'clock and stays
            // within -pi to pi. The added turn brings it into the knob's range of 1.2 pi to 2.8
            // pi: nine o'clock goes from -0.5 pi to 1.5 pi, three o'clock from 0.5 pi to 2.5 pi.
            float angle = std::atan2(offset.x, -offset.y);
            if (angle < 1.2f * pi - 0.3f)
                angle += 2.0f * pi;
            angles.push_back(angle);
        }
    }
    return angles;
}

// The needle shows value plus modulation, held between the lowest and the highest arc end. The
// value's own angle is the limit on a side that no arc reaches, which is why modulation against a
// single arc leaves the needle at v.
TEST(ModSliderNeedle, NeverLeavesTheSpanOfTheArcs)
{
    struct Route
    {
        int lfo, slot;
        float amount;
    };
    struct Case
    {
        const char* what;
        std::vector<Route> routes;
        float lfo1Peak, modulation;
        float expectedAngle; // where the needle must sit; 0 = no needle
    };
    // The start angle plus half the span: 1.2 pi + 0.5 * 1.6 pi = 2 pi, which is twelve o'clock.
    const float v = 2.0f * pi; // VOLUME at its default, the middle of the knob
    const float span = 1.6f * pi;
    // Amounts and modulation are fractions of the span. An arc of 0.25 cuts a modulation of 0.9 to
    // 0.25. With a peak of 0.5, an arc of amount 0.5 reaches only 0.5 * 0.5 = 0.25, so 0.9 stops
    // there too.
    const std::vector<Case> cases = {
        { "within one arc", { { 1, 1, 0.5f } }, 1.0f, 0.25f, v + 0.25f * span },
        { "past one arc", { { 1, 1, 0.25f } }, 1.0f, 0.9f, v + 0.25f * span },
        { "against one arc", { { 1, 1, 0.25f } }, 1.0f, -0.9f, v },
        { "past two arcs upwards", { { 1, 2, -0.2f }, { 2, 1, 0.1f } }, 1.0f, 3.0f, v + 0.1f * span },
        { "past two arcs downwards", { { 1, 2, -0.2f }, { 2, 1, 0.1f } }, 1.0f, -3.0f, v - 0.2f * span },
        { "scaled by the curve's peak", { { 1, 1, 0.5f } }, 0.5f, 0.9f, v + 0.25f * span },
        { "routings of amount 0", { { 1, 1, 0.0f } }, 1.0f, 0.5f, 0.0f },
        { "no routing", {}, 1.0f, 0.5f, 0.0f },
    };

    for (const auto& c : cases)
    {
        KnobRig rig(tq::paramIds::volume, tq::Volume, { 0, 0, 200, 200 });
        for (const auto& r : c.routes)
            rig.route(r.lfo, r.slot, tq::Volume, r.amount);
        rig.processor.engineParams.lfoPeak[0].store(c.lfo1Peak);

        // This baseline must not hold a needle: in the case against one arc, a needle already
        // standing at v would cancel out and leave no changed pixels.
        const auto still = render(rig.knob);
        rig.setLiveModulation(c.modulation);
        const auto moving = render(rig.knob);

        const float r = rig.ringRadius();
        const auto angles = changedAngles(still, moving, { 100.0f, 100.0f }, 0.7f * r - 2.0f, r + 1.0f);
        // 0 can serve as the mark for no needle because real angles start at 1.2 pi.
        if (c.expectedAngle == 0.0f)
        {
            EXPECT_TRUE(angles.empty()) << c.what;
            continue;
        }

        // An empty list would let the loop below pass without checking a single pixel.
        ASSERT_FALSE(angles.empty()) << c.what;
        // A line 2.2 pixels wide, 69 or more pixels out: under 0.03 radians.
        for (float angle : angles)
            EXPECT_NEAR(angle, c.expectedAngle, 0.03f) << c.what;
    }
}

TEST(ModSliderTinySizes, EveryMousePositionLeavesParametersAndDrawingsFinite)
{
    // At these sizes a radius or length can shrink to nothing, and a division by it would give
    // infinity or NaN.
    const juce::Rectangle<int> sizes[] = { { 0, 0, 0, 0 }, { 0, 0, 1, 1 }, { 0, 0, 2, 2 },  { 0, 0, 3, 3 },
                                           { 0, 0, 4, 4 }, { 0, 0, 5, 5 }, { 0, 0, 12, 3 }, { 0, 0, 9, 9 } };
    // 0, 0.5, 1, 1.5, 2, 2.5 and 4.5 are the exact centres of the square knobs of size 0, 1, 2, 3,
    // 4, 5 and 9. A press there has distance 0 from the centre and so no direction.
    const float coordinates[] = { -1.0e6f, -3.0f, -0.5f, 0.0f, 0.5f,  1.0f,
                                  1.5f,    2.0f,  2.5f,  4.5f, 40.0f, 1.0e6f };

    for (const auto& bounds : sizes)
    {
        KnobRig rig(tq::paramIds::drive, tq::Drive, bounds);
        rig.route(1, 1, tq::Drive, 0.5f);
        rig.route(2, 4, tq::Drive, -0.3f);
        rig.setLiveModulation(0.7f);

        for (float x : coordinates)
        {
            for (float y : coordinates)
            {
                for (bool shift : { false, true })
                {
                    const auto mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier |
                                                         (shift ? juce::ModifierKeys::shiftModifier : 0));
                    rig.press({ x, y }, mods);
                    // Swapping the coordinates gives long drags such as -1.0e6 to 1.0e6, and drags
                    // of no length where x equals y.
                    rig.dragTo({ y, x }, mods);
                    rig.dragTo({ 0.0f, 0.0f }, mods);
                    rig.release({ 0.0f, 0.0f });
                }
                rig.knob.hitTestModulationRing({ x, y });
                // The press was already released above, so this mouseUp has no drag to end.
                rig.knob.mouseUp(rig.event({ x, y }));
            }
        }

        // All parameters are checked, not just DRIVE, because a drag on the ring writes to a
        // slot's amount instead.
        for (auto* parameter : rig.processor.getParameters())
            EXPECT_TRUE(std::isfinite(parameter->getValue()))
                << bounds.toString() << " " << parameter->getName(40);
        EXPECT_TRUE(std::isfinite(rig.knob.getValue())) << bounds.toString();

        juce::Image image(juce::Image::ARGB, 16, 16, true, juce::SoftwareImageType());
        FiniteCheckingRenderer renderer(image);
        juce::Graphics g(renderer);
        rig.knob.paint(g);
        // The second paint runs with an LFO held over the knob, so whatever is drawn only in that
        // state is checked as well. Both paints add to the same count.
        rig.knob.itemDragEnter({ "LFO_0", nullptr, {} });
        rig.knob.paint(g);
        EXPECT_EQ(renderer.nonFinite, 0) << bounds.toString();
    }
}

TEST(ModSliderTimer, RepaintsOnlyWhenWhatItShowsCanHaveChanged)
{
    KnobRig rig;
    // JUCE reports a component's repaints to its cached image, so they can be counted without a
    // window. The raw pointer is usable for as long as the knob keeps the image.
    auto* counter = new RepaintCounter();
    rig.knob.setCachedComponentImage(counter); // owned by the knob
    auto& engine = rig.processor.engineParams;

    struct Step
    {
        const char* what;
        std::function<void()> change;
        int repaints;
    };
    // The order matters, as each step starts from the state the last one left. The peak of LFO 1
    // counts while LFO 1 is routed here, that of LFO 3 does not. The drop of LFO_2 puts the
    // routing in slot 1 of LFO 3, which is the slot that the later removal clears.
    const std::vector<Step> steps = {
        { "idle, no routing", [] {}, 0 },
        { "live modulation of an unrouted knob", [&] { rig.setLiveModulation(0.4f); }, 0 },
        { "a routing arrives", [&] { rig.route(1, 1, tq::Volume, 0.5f); }, 1 },
        { "routed but nothing new", [] {}, 0 },
        { "the needle moves", [&] { rig.setLiveModulation(0.3f); }, 1 },
        { "the needle stays", [] {}, 0 },
        { "the amount changes", [&] { rig.set(KnobRig::amountId(1, 1), 0.6f); }, 1 },
        { "the curve's peak changes", [&] { engine.lfoPeak[0].store(0.8f); }, 1 },
        { "another LFO's peak changes", [&] { engine.lfoPeak[2].store(0.3f); }, 0 },
        { "another knob's routing", [&] { rig.route(2, 1, tq::Cutoff, 0.2f); }, 0 },
        { "another knob's modulation", [&] { engine.modulation[tq::Cutoff - 1].store(0.9f); }, 0 },
        { "pick mode starts", [&] { rig.provider.context.pickMode = true; }, 1 },
        { "pick mode goes on", [] {}, 0 },
        { "pick mode ends", [&] { rig.provider.context.pickMode = false; }, 1 },
        { "the routing moves to LFO 3", [&] { rig.drop("LFO_2"); }, 1 },
        { "after the move", [] {}, 0 },
        { "the routing goes", [&] { rig.route(3, 1, tq::None, 0.0f); }, 1 },
        { "unrouted again", [] {}, 0 },
    };

    for (const auto& step : steps)
    {
        step.change();
        // Read after the change, so that repaints set off by the change itself are left out and
        // only those from timerCallback count.
        const int before = counter->count;
        rig.knob.timerCallback();
        EXPECT_EQ(counter->count - before, step.repaints) << step.what;
    }
}
} // namespace
