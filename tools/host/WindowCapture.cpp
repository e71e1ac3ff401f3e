/*
 * Copies a visible window's pixels from the X server into a JUCE image. captureWindow syncs,
 * checks that the window is viewable, fetches the pixels in one request and converts each through
 * channel. Both failure returns come before the caller's image is assigned, so a failed capture
 * leaves it as it was.
 */
#include "host/WindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tq::host
{
namespace
{
// One colour channel of a pixel, scaled to 8 bits, from the visual's mask.
juce::uint8 channel(unsigned long pixel, unsigned long mask)
{
    // A zero mask has no set bit to stop the loop below and would make the divisor zero.
    if (mask == 0)
        return 0;

    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    // For mask 0xF800 the shift is 11 and the maximum 31, so a field of 16 gives 16 * 255 / 31 =
    // 131.
    const auto maximum = mask >> shift;
    return (juce::uint8)(((pixel & mask) >> shift) * 255 / maximum);
}
} // namespace

juce::Result captureWindow(X11Connection& connection, XWindowId window, juce::Image& image)
{
    auto* display = connection.display();
    connection.sync();

    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return juce::Result::fail("the plug-in's window is not on the screen");

    auto* pixels = XGetImage(display, window, 0, 0, (unsigned int)attributes.width,
                             (unsigned int)attributes.height, AllPlanes, ZPixmap);
    // The window can still vanish after the check above, so the fetch needs its own test.
    if (pixels == nullptr)
        return juce::Result::fail("the X server returned no pixels for the plug-in's window");

    const auto* visual = attributes.visual;
    // The image starts uncleared because the loops write every pixel.
    image = juce::Image(juce::Image::RGB, attributes.width, attributes.height, false);
    {
        const juce::Image::BitmapData out(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const auto pixel = XGetPixel(pixels, x, y);
                out.setPixelColour(x, y,
                                   juce::Colour(channel(pixel, visual->red_mask),
                                                channel(pixel, visual->green_mask),
                                                channel(pixel, visual->blue_mask)));
            }
    }

    XDestroyImage(pixels);
    return juce::Result::ok();
}

} // namespace tq::host
