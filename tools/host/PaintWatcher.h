#pragma once

#include "host/X11Connection.h"

namespace tq::host
{

// Tells when a window has been painted all over, from the X server's damage
// reports: the pixels the host captures are then the plug-in's own drawing.
// Message thread only.
class PaintWatcher
{
public:
    static juce::Result watch(X11Connection& connection, XWindowId window,
                              std::unique_ptr<PaintWatcher>& watcher);
    ~PaintWatcher();

    // Asks the window's owner to paint all of it again, as after being
    // uncovered.
    void requestFullRepaint();

    // Reads the damage reported since the watch began; true once it covers
    // the whole window.
    bool paintedAllOver();

private:
    PaintWatcher(X11Connection& connection, XWindowId window, int damageEventBase, juce::Rectangle<int> size);

    X11Connection& connection;
    XWindowId window;
    unsigned long damage = 0;
    int eventBase;
    juce::Rectangle<int> area;
    juce::RectangleList<int> painted;
};

} // namespace tq::host
