#include "editor/ScreenPixels.h"

#include "host/WindowCapture.h"

#include <X11/Xlib.h>

namespace tq::test
{

juce::Image captureScreenArea(juce::Rectangle<int> area)
{
    // The host's own capture, on a connection apart from JUCE's: the root
    // window's pixels are what the screen shows, OpenGL windows included.
    std::unique_ptr<host::X11Connection> connection;
    if (host::X11Connection::open(connection).failed())
        return {};

    juce::Image screen;
    if (host::captureWindow(*connection, DefaultRootWindow(connection->display()), screen).failed())
        return {};

    const auto visible = area.getIntersection(screen.getBounds());
    return visible.isEmpty() ? juce::Image() : screen.getClippedImage(visible).createCopy();
}

} // namespace tq::test
