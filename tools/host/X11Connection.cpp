/*
 * Opens a separate X connection and answers questions about windows on it: which descendant is
 * embedded, where a window lies and how large the screen is. open must succeed first, since it
 * creates the object, which then owns the display until its destructor closes it. Queries on a
 * vanished window yield 0, false or an empty rectangle, which relies on the error handler that
 * open installs.
 */
#include "host/X11Connection.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <deque>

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

bool isViewable(Display* display, XWindowId window)
{
    XWindowAttributes attributes;
    // A failed query counts as not viewable, so a window that has just closed is skipped.
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

bool hasProperty(Display* display, XWindowId window, Atom property)
{
    int numProperties = 0;
    auto* properties = XListProperties(display, window, &numProperties);
    const bool found = properties != nullptr && std::find(properties, properties + numProperties, property) !=
                                                    properties + numProperties;
    if (properties != nullptr)
        XFree(properties);
    return found;
}

// Breadth first, so the outermost embedded window wins.
XWindowId searchBelow(Display* display, XWindowId ancestor, Atom marker)
{
    std::deque<XWindowId> toVisit{ ancestor };
    while (!toVisit.empty())
    {
        const auto parent = toVisit.front();
        toVisit.pop_front();

        Window root = 0, parentOfParent = 0;
        Window* children = nullptr;
        unsigned int numChildren = 0;
        // A window that closed while queued is passed over and the search goes on.
        if (XQueryTree(display, parent, &root, &parentOfParent, &children, &numChildren) == 0)
            continue;

        // Hidden children are never queued, which also leaves out everything below them.
        for (unsigned int i = 0; i < numChildren; ++i)
            if (isViewable(display, children[i]))
                toVisit.push_back(children[i]);
        if (children != nullptr)
            XFree(children);

        // The ancestor itself is never a match, even when it carries the marker. With children B
        // and C, where C and B's child D are marked, the visits run ancestor, B, C, so C is
        // returned before D is reached.
        if (parent != ancestor && hasProperty(display, parent, marker))
            return parent;
    }
    return 0;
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
    // Any connection the caller already held is closed here; the failure returns above leave it
    // alone.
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

XWindowId X11Connection::findEmbeddedWindow(XWindowId ancestor) const
{
    // True looks the atom up without creating it. None means no client has defined the name, so no
    // window can carry the property and the search is skipped.
    const auto marker = XInternAtom(xDisplay, "_XEMBED_INFO", True);
    return marker == None ? 0 : searchBelow(xDisplay, ancestor, marker);
}

juce::Rectangle<int> X11Connection::screenBounds(XWindowId window) const
{
    XWindowAttributes attributes;
    Window child = 0;
    int x = 0, y = 0;
    // The attributes give a position relative to the parent window, so the window's own origin is
    // translated to root coordinates instead.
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
    // False keeps events already queued on this connection; True would discard them.
    XSync(xDisplay, False);
}

} // namespace tq::host
