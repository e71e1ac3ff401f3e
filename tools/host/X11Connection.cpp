#include "host/X11Connection.h"

#include <X11/Xlib.h>

namespace tq::host
{
namespace
{
// Xlib's default handler ends the process on any error, and a window can
// vanish between a query and the next request (a plug-in closing its editor).
// The handler is process-wide; JUCE's own, installed when its first window
// opens, ignores errors as well.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

struct Found
{
    XWindowId window = 0;
    int depth = -1;
};

void searchBelow(Display* display, XWindowId parent, int width, int height, int depth, Found& found)
{
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned int numChildren = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &numChildren) == 0)
        return;

    for (unsigned int i = 0; i < numChildren; ++i)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable)
            continue;

        if (attributes.c_class == InputOutput && attributes.width == width && attributes.height == height &&
            depth > found.depth)
            found = { children[i], depth };

        searchBelow(display, children[i], width, height, depth + 1, found);
    }

    if (children != nullptr)
        XFree(children);
}
} // namespace

juce::Result X11Connection::open(std::unique_ptr<X11Connection>& connection)
{
    const auto name = juce::SystemStats::getEnvironmentVariable("DISPLAY", {});
    if (name.isEmpty())
        return juce::Result::fail("no X display: set DISPLAY, or run the host under tools/with-xvfb.sh");

    auto* display = XOpenDisplay(name.toRawUTF8());
    if (display == nullptr)
        return juce::Result::fail("cannot open the X display " + name);

    XSetErrorHandler(ignoreXError);
    connection.reset(new X11Connection(display));
    return juce::Result::ok();
}

X11Connection::X11Connection(_XDisplay* opened)
    : xDisplay(opened)
{
}

X11Connection::~X11Connection()
{
    XCloseDisplay(xDisplay);
}

XWindowId X11Connection::findDeepestWindowOfSize(XWindowId ancestor, int width, int height) const
{
    Found found;
    searchBelow(xDisplay, ancestor, width, height, 0, found);
    return found.window;
}

juce::Rectangle<int> X11Connection::screenBounds(XWindowId window) const
{
    XWindowAttributes attributes;
    Window child = 0;
    int x = 0, y = 0;
    if (XGetWindowAttributes(xDisplay, window, &attributes) == 0 ||
        XTranslateCoordinates(xDisplay, window, DefaultRootWindow(xDisplay), 0, 0, &x, &y, &child) == 0)
        return {};
    return { x, y, attributes.width, attributes.height };
}

juce::Rectangle<int> X11Connection::screenArea() const
{
    const int screen = DefaultScreen(xDisplay);
    return { 0, 0, DisplayWidth(xDisplay, screen), DisplayHeight(xDisplay, screen) };
}

void X11Connection::sync() const
{
    XSync(xDisplay, False);
}

} // namespace tq::host
