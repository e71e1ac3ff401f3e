#pragma once

#include "host/X11Connection.h"

namespace tq::host
{

// Real pointer input through the X server's XTEST extension: the server moves
// its pointer and delivers the events to whatever window is under it, exactly
// as for a user's mouse, so the plug-in's own event handling decides what they
// do. Message thread only.

// Fails when the display has no XTEST extension.
juce::Result checkPointerEvents(X11Connection& connection);

// Moves the pointer to a point of the screen.
void movePointerTo(X11Connection& connection, juce::Point<int> screenPoint);

// Moves the pointer to a point of the window and clicks the left button there.
void clickAt(X11Connection& connection, XWindowId window, juce::Point<int> pointInWindow);

// The same with the right button.
void rightClickAt(X11Connection& connection, XWindowId window, juce::Point<int> pointInWindow);

} // namespace tq::host
