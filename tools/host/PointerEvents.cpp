#include "host/PointerEvents.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tq::host
{

juce::Result checkPointerEvents(X11Connection& connection)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(connection.display(), &eventBase, &errorBase, &major, &minor))
        return juce::Result::fail("the X display has no XTEST extension, so the editor cannot be clicked");
    return juce::Result::ok();
}

void movePointerTo(X11Connection& connection, juce::Point<int> screenPoint)
{
    auto* display = connection.display();
    XTestFakeMotionEvent(display, DefaultScreen(display), screenPoint.x, screenPoint.y, CurrentTime);
    connection.sync();
}

void clickAt(X11Connection& connection, XWindowId window, juce::Point<int> pointInWindow)
{
    const auto onScreen = connection.screenBounds(window).getTopLeft() + pointInWindow;
    movePointerTo(connection, onScreen);

    auto* display = connection.display();
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    connection.sync();
}

} // namespace tq::host
