#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace tq::test
{

// A software-rendered canvas; tests look at palette pixels and geometry only,
// never at glyph pixels, which depend on the installed fonts' hinting.
struct Canvas
{
    explicit Canvas(int width, int height, juce::Colour fill = juce::Colours::transparentBlack)
        : image(juce::Image::ARGB, juce::jmax(1, width), juce::jmax(1, height), true)
    {
        juce::Graphics(image).fillAll(fill);
    }

    int count(std::function<bool(juce::Colour)> matches) const { return count(image.getBounds(), matches); }

    int count(juce::Rectangle<int> area, std::function<bool(juce::Colour)> matches) const
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += matches(image.getPixelAt(x, y)) ? 1 : 0;
        return n;
    }

    juce::Image image;
};

inline bool isNear(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

inline bool isTransparent(juce::Colour c)
{
    return c.getAlpha() == 0;
}

} // namespace tq::test
