#include "editor/ShadowCache.h"

#include <cstdint>
#include <vector>

namespace
{
// JUCE's own box blur of a drop shadow (three-tap, repeated twice the radius
// times along rows, then along columns), kept step for step: its rounding is
// what makes the cached mask the very one DropShadow draws.
void blurTriplets(juce::uint8* d, int num, int delta) noexcept
{
    juce::uint32 last = d[0];
    d[0] = (juce::uint8)((d[0] + d[delta] + 1) / 3);
    d += delta;
    num -= 2;

    do
    {
        const juce::uint32 newLast = d[0];
        d[0] = (juce::uint8)((last + d[0] + d[delta] + 1) / 3);
        d += delta;
        last = newLast;
    } while (--num > 0);

    d[0] = (juce::uint8)((last + d[0] + 1) / 3);
}

void blurMask(juce::Image& mask, int radius)
{
    const juce::Image::BitmapData bm(mask, juce::Image::BitmapData::readWrite);
    const int repetitions = 2 * radius;

    for (int y = 0; y < bm.height; ++y)
        for (int i = repetitions; --i >= 0;)
            blurTriplets(bm.data + bm.lineStride * y, bm.width, 1);

    for (int x = 0; x < bm.width; ++x)
        for (int i = repetitions; --i >= 0;)
            blurTriplets(bm.data + x, bm.height, bm.lineStride);
}

// Everything a mask is made of: the path as given, where it lands in the
// mask, the mask's size and the blur. The shadow's offset only moves the
// mask, so a shadow pair of one radius shares one entry.
struct Entry
{
    juce::Path path;
    juce::Point<int> shift;
    int width = 0;
    int height = 0;
    int radius = 0;
    std::uint64_t lastUse = 0;
    juce::Image mask;

    bool matches(const juce::Path& p, juce::Point<int> s, int w, int h, int r) const
    {
        return shift == s && width == w && height == h && radius == r && path.getBounds() == p.getBounds() &&
               path == p;
    }
};

struct Store
{
    std::vector<Entry> entries;
    std::uint64_t clock = 0;
    bool enabled = true;
};

Store& store()
{
    static Store s;
    return s;
}

const juce::Image& maskFor(const juce::Path& path, juce::Point<int> shift, int width, int height, int radius)
{
    auto& s = store();
    ++s.clock;
    for (auto& e : s.entries)
        if (e.matches(path, shift, width, height, radius))
        {
            e.lastUse = s.clock;
            return e.mask;
        }

    if ((int)s.entries.size() >= ShadowCache::maxEntries)
    {
        auto oldest = s.entries.begin();
        for (auto it = s.entries.begin(); it != s.entries.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        s.entries.erase(oldest);
    }

    juce::Image mask(juce::Image::SingleChannel, width, height, true);
    {
        juce::Graphics g(mask);
        g.setColour(juce::Colours::white);
        g.fillPath(path, juce::AffineTransform::translation((float)shift.x, (float)shift.y));
    }
    blurMask(mask, radius);

    s.entries.push_back({ path, shift, width, height, radius, s.clock, mask });
    return s.entries.back().mask;
}
} // namespace

void ShadowCache::drawForPath(juce::Graphics& g, const juce::DropShadow& shadow, const juce::Path& path)
{
    if (!store().enabled)
    {
        shadow.drawForPath(g, path);
        return;
    }

    jassert(shadow.radius > 0);
    // The same area DropShadow blurs: the path's box moved by the offset,
    // grown by the blur, less what lies beyond the clip's reach.
    const auto area = (path.getBounds().getSmallestIntegerContainer() + shadow.offset)
                          .expanded(shadow.radius + 1)
                          .getIntersection(g.getClipBounds().expanded(shadow.radius + 1));
    if (area.getWidth() <= 2 || area.getHeight() <= 2)
        return;

    const auto& mask =
        maskFor(path, shadow.offset - area.getPosition(), area.getWidth(), area.getHeight(), shadow.radius);
    g.setColour(shadow.colour);
    g.drawImageAt(mask, area.getX(), area.getY(), true);
}

void ShadowCache::drawForRectangle(juce::Graphics& g, const juce::DropShadow& shadow,
                                   const juce::Rectangle<int>& area)
{
    shadow.drawForRectangle(g, area);
}

int ShadowCache::size()
{
    return (int)store().entries.size();
}

void ShadowCache::clear()
{
    store().entries.clear();
}

void ShadowCache::setEnabled(bool shouldCache)
{
    store().enabled = shouldCache;
}
