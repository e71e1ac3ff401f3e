#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

struct _XDisplay;

namespace tq::host
{

using XWindowId = unsigned long;

// The host's own connection to the X display named by $DISPLAY, apart from
// the ones JUCE and the plug-in open, so that watching, clicking and capturing
// never take events meant for them. Message thread only.
class X11Connection
{
public:
    static juce::Result open(std::unique_ptr<X11Connection>& connection);
    ~X11Connection();

    _XDisplay* display() const { return xDisplay; }

    // The first window on the screen below `ancestor` that marks itself as
    // embedded (XEmbed's _XEMBED_INFO property), or 0. Below a host window
    // showing a plug-in's editor, this is the plug-in's own window.
    XWindowId findEmbeddedWindow(XWindowId ancestor) const;

    // The window's bounds on the root window (the screen).
    juce::Rectangle<int> screenBounds(XWindowId window) const;

    juce::Rectangle<int> screenArea() const;

    // Waits until the server has handled every request sent so far.
    void sync() const;

private:
    explicit X11Connection(_XDisplay* opened);

    _XDisplay* xDisplay = nullptr;
};

} // namespace tq::host
