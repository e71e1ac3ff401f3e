/*
 * Injects pointer motion and button presses through XTEST. Clicks share one helper that turns a
 * window point into a screen point, moves the pointer there, then presses and releases. Call
 * checkPointerEvents first, as the others do not test for the extension themselves.
 */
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
    // The last argument is a delay in milliseconds; CurrentTime is 0, so the server does not wait.
    XTestFakeMotionEvent(display, DefaultScreen(display), screenPoint.x, screenPoint.y, CurrentTime);
    connection.sync();
}

namespace
{
void clickButtonAt(X11Connection& connection, XWindowId window, juce::Point<int> pointInWindow,
                   unsigned int button)
{
    // A window at (100, 50) and a point (10, 20) give (110, 70). The bounds are asked for at each
    // click, as the window may have moved.
    const auto onScreen = connection.screenBounds(window).getTopLeft() + pointInWindow;
    movePointerTo(connection, onScreen);

    auto* display = connection.display();
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    connection.sync();
}
} // namespace

void clickAt(X11Connection& connection, XWindowId window, juce::Point<int> pointInWindow)
{
    clickButtonAt(connection, window, pointInWindow, Button1);
}

void rightClickAt(X11Connection& connection, XWindowId window, juce::Point<int> pointInWindow)
{
    clickButtonAt(connection, window, pointInWindow, Button3);
}

} // namespace tq::host
