#include "editor/ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tq::test
{
namespace
{
juce::uint8 channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    return (juce::uint8)(((pixel & mask) >> shift) * 255 / (mask >> shift));
}
} // namespace

juce::Image captureScreenArea(juce::Rectangle<int> area)
{
    // A connection of its own: JUCE's is busy with its own requests.
    auto* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};

    juce::Image image;
    const auto root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    const auto visible = area.getIntersection({ 0, 0, attributes.width, attributes.height });
    if (!visible.isEmpty())
    {
        if (auto* pixels =
                XGetImage(display, root, visible.getX(), visible.getY(), (unsigned)visible.getWidth(),
                          (unsigned)visible.getHeight(), AllPlanes, ZPixmap))
        {
            const auto* visual = attributes.visual;
            image = juce::Image(juce::Image::RGB, visible.getWidth(), visible.getHeight(), false);
            const juce::Image::BitmapData out(image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < visible.getHeight(); ++y)
                for (int x = 0; x < visible.getWidth(); ++x)
                {
                    const auto pixel = XGetPixel(pixels, x, y);
                    out.setPixelColour(x, y,
                                       juce::Colour(channel(pixel, visual->red_mask),
                                                    channel(pixel, visual->green_mask),
                                                    channel(pixel, visual->blue_mask)));
                }
            XDestroyImage(pixels);
        }
    }
    XCloseDisplay(display);
    return image;
}

} // namespace tq::test
