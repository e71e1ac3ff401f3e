#include "host/PaintWatcher.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

namespace tq::host
{

juce::Result PaintWatcher::watch(X11Connection& connection, XWindowId window,
                                 std::unique_ptr<PaintWatcher>& watcher)
{
    auto* display = connection.display();
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase))
        return juce::Result::fail("the X display has no DAMAGE extension, so painting cannot be watched");

    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return juce::Result::fail("the plug-in's window went away");

    watcher.reset(new PaintWatcher(connection, window, eventBase, { attributes.width, attributes.height }));
    return juce::Result::ok();
}

PaintWatcher::PaintWatcher(X11Connection& toUse, XWindowId windowToWatch, int damageEventBase,
                           juce::Rectangle<int> size)
    : connection(toUse)
    , window(windowToWatch)
    , eventBase(damageEventBase)
    , area(size)
{
    // Raw rectangles: one report per drawing request, never merged away. The
    // window's children draw into it too, so their drawing is reported here.
    damage = XDamageCreate(connection.display(), window, XDamageReportRawRectangles);

    // The server reports the whole window at once when a watch begins. That
    // is no drawing, so the report is dropped.
    XSync(connection.display(), True);
}

PaintWatcher::~PaintWatcher()
{
    XDamageDestroy(connection.display(), damage);
    // Drops reports still queued, so a later watch never counts them.
    XSync(connection.display(), True);
}

void PaintWatcher::requestFullRepaint()
{
    // Clearing with exposures sends the owner an Expose event for the whole
    // window; JUCE's windows have no background, so the clearing itself
    // draws nothing.
    XClearArea(connection.display(), window, 0, 0, 0, 0, True);
    connection.sync();
}

bool PaintWatcher::paintedAllOver()
{
    auto* display = connection.display();
    XSync(display, False);

    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != eventBase + XDamageNotify)
            continue;

        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
        if (notify.drawable == window)
            painted.add({ notify.area.x, notify.area.y, notify.area.width, notify.area.height });
    }

    // Raw reports accumulate in the server until subtracted.
    XDamageSubtract(display, damage, None, None);
    return painted.containsRectangle(area);
}

} // namespace tq::host
