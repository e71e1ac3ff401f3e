/*
 * Compares shadows drawn through ShadowCache with those juce::DropShadow draws itself, pixel by
 * pixel, and checks how many masks the cache holds. A comparison draws directly once and through
 * the cache twice, so that both a newly made and a reused mask are covered. The cache and its
 * on/off switch are shared by the whole process: tests hold a CacheReset, and direct painting of
 * the editor runs inside a ScopedDirectShadows.
 */
#include "editor/ShadowCache.h"
#include "EditorTestSupport.h"
#include "editor/ThemePalette.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Switches the cache off for a scope, so the same paint can be drawn by
// juce::DropShadow itself.
struct ScopedDirectShadows
{
    // The destructor switches the cache on whatever its state was before, so these scopes must not
    // be nested: the end of the inner one would turn the cache on for the rest of the outer one.
    ScopedDirectShadows() { ShadowCache::setEnabled(false); }
    ~ScopedDirectShadows() { ShadowCache::setEnabled(true); }
};

// The cache is process-wide: each test starts with it empty and leaves it on and empty.
struct CacheReset
{
    // Only empties the cache. That it is switched on here relies on the previous user having left
    // it so, which the destructor below takes care of.
    CacheReset() { ShadowCache::clear(); }
    ~CacheReset()
    {
        ShadowCache::setEnabled(true);
        ShadowCache::clear();
    }
};

// Positions of the first pixel whose ARGB value differs, or "" when none does.
std::string firstDifference(const juce::Image& a, const juce::Image& b)
{
    // Both images are read at the coordinates of the first, so a smaller second one would be read
    // outside its pixels.
    if (a.getBounds() != b.getBounds())
        return "sizes differ";
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db(b, juce::Image::BitmapData::readOnly);
    // Row by row from the top, so the position reported is the leftmost difference in the topmost
    // differing row.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour(x, y) != db.getPixelColour(x, y))
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       da.getPixelColour(x, y).toString().toStdString() + " vs " +
                       db.getPixelColour(x, y).toString().toStdString();
    return {};
}

juce::Path roundedBox(float x, float y, float w, float h, float corner)
{
    juce::Path p;
    p.addRoundedRectangle(x, y, w, h, corner);
    return p;
}

juce::Path ellipse(float x, float y, float w, float h)
{
    juce::Path p;
    p.addEllipse(x, y, w, h);
    return p;
}

// A frame with a hole, drawn even-odd, as the inner shadows draw.
juce::Path frameAround(juce::Rectangle<float> hole, float margin)
{
    juce::Path p;
    p.addRectangle(hole.expanded(margin));
    p.addRoundedRectangle(hole, hole.getHeight() * 0.5f);
    // A point in the hole lies inside both outlines. Even-odd counts two crossings and leaves it
    // empty, whereas the non-zero rule would fill it if both outlines run the same way.
    p.setUsingNonZeroWinding(false);
    return p;
}

struct ShapeCase
{
    const char* name;
    juce::Path path;
    std::function<void(juce::Graphics&)> setUp; // transform and clip of the context
};

const std::vector<ShapeCase>& shapeCases()
{
    // The cases vary what a kept mask depends on: the position within a pixel, an empty or
    // point-sized outline, a canvas or clip edge that cuts the blur, and the origin and scale of
    // the context.
    static const std::vector<ShapeCase> cases{
        { "whole-pixel box", roundedBox(20, 20, 60, 40, 8), [](juce::Graphics&) {} },
        { "sub-pixel box", roundedBox(20.3f, 19.6f, 60.5f, 40.25f, 8), [](juce::Graphics&) {} },
        { "sub-pixel ellipse", ellipse(33.5f, 27.25f, 29.0f, 29.0f), [](juce::Graphics&) {} },
        { "zero-size path", juce::Path(), [](juce::Graphics&) {} },
        { "a point", roundedBox(40.5f, 40.5f, 0, 0, 0), [](juce::Graphics&) {} },
        { "shape past the canvas", roundedBox(-30, 70, 200, 80, 10), [](juce::Graphics&) {} },
        { "clip cuts the blur", ellipse(30, 30, 50, 50),
          [](juce::Graphics& g) { g.reduceClipRegion(40, 35, 30, 25); } },
        { "frame clipped to its hole", frameAround({ 30.5f, 40, 60, 18 }, 12),
          [](juce::Graphics& g)
          {
              // The same hole as in the path: frameAround rounds it by half its height, 18 * 0.5 =
              // 9. With this clip only the part of the shadow that falls inward from the frame is
              // visible.
              juce::Path hole;
              hole.addRoundedRectangle(30.5f, 40.0f, 60.0f, 18.0f, 9.0f);
              g.reduceClipRegion(hole);
          } },
        { "moved origin", ellipse(10.5f, 12, 40, 30), [](juce::Graphics& g) { g.setOrigin(17, 9); } },
        { "scaled context", roundedBox(10.25f, 10, 40, 30, 6),
          [](juce::Graphics& g) { g.addTransform(juce::AffineTransform::scale(1.5f)); } },
    };
    return cases;
}

void drawShadow(juce::Image& image, const ShapeCase& shape, const juce::DropShadow& shadow, bool cached)
{
    juce::Graphics g(image);
    // An opaque mid-tone, on which the light shadows as well as the dark ones change the pixels.
    g.fillAll(juce::Colour(0xff8090a0));
    // After the fill, so that a clip limits the shadow alone and the background still covers the
    // whole image.
    shape.setUp(g);
    if (cached)
        ShadowCache::drawForPath(g, shadow, shape.path);
    else
        shadow.drawForPath(g, shape.path);
}
} // namespace

TEST(ShadowCache, DrawsEveryShapeExactlyAsDropShadowDoesFromAFreshOrAKeptMask)
{
    CacheReset reset;
    // The two shadows of radius 8 differ only in colour and offset. Where they share a mask, the
    // first cached drawing of the second one already reuses what the first one left.
    const std::vector<juce::DropShadow> shadows{
        { juce::Colour(0xa0000000), 1, { 1, 1 } }, { juce::Colour(0x66ffffff), 4, { -2, -2 } },
        { juce::Colour(0xa6102030), 5, { 3, 0 } }, { juce::Colour(0xe6fffaf0), 8, { -4, -4 } },
        { juce::Colour(0xa6102030), 8, { 4, 4 } },
    };

    for (const auto& shape : shapeCases())
        for (const auto& shadow : shadows)
        {
            SCOPED_TRACE(std::string(shape.name) + ", radius " + std::to_string(shadow.radius) + ", offset " +
                         shadow.offset.toString().toStdString());
            // Software images are drawn by JUCE's own renderer and keep their pixels in memory, so
            // the three results can be compared for exact equality.
            juce::Image direct(juce::Image::ARGB, 120, 100, true, juce::SoftwareImageType());
            juce::Image fresh(juce::Image::ARGB, 120, 100, true, juce::SoftwareImageType());
            juce::Image kept(juce::Image::ARGB, 120, 100, true, juce::SoftwareImageType());
            drawShadow(direct, shape, shadow, false);
            drawShadow(fresh, shape, shadow, true);
            // Masks of earlier shapes may still be in the cache, so the count after the first
            // cached drawing is the reference, not a fixed number.
            const int entries = ShadowCache::size();
            drawShadow(kept, shape, shadow, true);

            EXPECT_EQ(firstDifference(direct, fresh), "");
            EXPECT_EQ(firstDifference(direct, kept), "");
            EXPECT_EQ(ShadowCache::size(), entries) << "the second drawing must reuse the mask";
        }
}

TEST(ShadowCache, ShadowsOfOneShapeAndRadiusShareAMaskWhateverTheirColourAndOffset)
{
    CacheReset reset;
    juce::Image image(juce::Image::ARGB, 100, 100, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    const auto knob = ellipse(30, 30, 40, 40);

    // These two differ in colour and in the direction of the offset, yet one entry has to serve
    // both. A mask can therefore hold neither of them; they must be applied when it is painted.
    ShadowCache::drawForPath(g, juce::DropShadow(juce::Colours::white.withAlpha(0.9f), 8, { -4, -4 }), knob);
    ShadowCache::drawForPath(g, juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 8, { 4, 4 }), knob);
    EXPECT_EQ(ShadowCache::size(), 1);

    // A new radius and an outline one pixel taller each need a mask of their own: 1 + 2 = 3.
    ShadowCache::drawForPath(g, juce::DropShadow(juce::Colours::black, 4, { 4, 4 }), knob);
    ShadowCache::drawForPath(g, juce::DropShadow(juce::Colours::black, 8, { 4, 4 }), ellipse(30, 30, 40, 41));
    EXPECT_EQ(ShadowCache::size(), 3);
}

TEST(ShadowCache, StaysBoundedAndKeepsTheMasksInUse)
{
    CacheReset reset;
    juce::Image image(juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    const juce::DropShadow shadow(juce::Colours::black, 2, {});
    const auto favourite = ellipse(10, 10, 20, 20);

    // Twice as many rounds as the cache has places, with a slightly taller box in each, so old
    // masks have to make room. The favourite is drawn before each box and so stays among the most
    // recently used.
    for (int i = 0; i < 2 * ShadowCache::maxEntries; ++i)
    {
        ShadowCache::drawForPath(g, shadow, favourite);
        ShadowCache::drawForPath(g, shadow, roundedBox(10, 10, 20, 20 + 0.01f * (float)i, 3));
        ASSERT_LE(ShadowCache::size(), ShadowCache::maxEntries);
    }
    const int entries = ShadowCache::size();
    ShadowCache::drawForPath(g, shadow, favourite);
    EXPECT_EQ(ShadowCache::size(), entries) << "the mask drawn on every round was evicted";
}

namespace tq::test
{
class ShadowCacheEditor : public EditorTest
{
protected:
    // Walks the whole component tree below the parent, as the switches sit inside nested sections.
    // Without a notification, neither click handlers nor attached parameters react to the change.
    static void switchEverySwitchOff(juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* toggle = dynamic_cast<juce::ToggleButton*>(child))
                toggle->setToggleState(false, juce::dontSendNotification);
            switchEverySwitchOff(*child);
        }
    }
};

// Light first, then dark with the masks the light paints left behind: the
// theme's colours must still reach every shadow.
TEST_F(ShadowCacheEditor, BothPagesInBothThemesPaintAsWithDirectShadows)
{
    CacheReset reset;
    auto& editor = openEditor();
    // A switch that is on eases in and then breathes with the clock, so two
    // paints of it differ; switched off it draws the same every time.
    switchEverySwitchOff(editor);

    for (const bool dark : { false, true })
        for (const bool advanced : { false, true })
        {
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (advanced ? " advanced" : " home") + " page");
            TarquellLookAndFeel::setDarkMode(dark);
            editor.setAdvancedPage(advanced);

            juce::Image direct;
            {
                // The inner block ends this scope before the cached paints. If it lasted longer,
                // all three images would be drawn directly and their equality would say nothing
                // about the cache.
                ScopedDirectShadows off;
                direct = paintWhole(editor);
            }
            const auto fresh = paintWhole(editor);
            const auto kept = paintWhole(editor);

            EXPECT_EQ(firstDifference(direct, fresh), "");
            EXPECT_EQ(firstDifference(direct, kept), "");
        }
    // Shows that the paints did go through the cache; without any mask the comparisons above would
    // pass just as well.
    EXPECT_GT(ShadowCache::size(), 0);
}
} // namespace tq::test
