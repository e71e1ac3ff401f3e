#pragma once

#include "host/X11Connection.h"

namespace tq::host
{

// Reads a window's pixels back from the X server, its child windows included
// (they share the screen's depth), as an opaque RGB image of the window's size.
juce::Result captureWindow(X11Connection& connection, XWindowId window, juce::Image& image);

} // namespace tq::host
