#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tq::test
{

// The pixels the X server shows in an area of the screen (physical pixels):
// whatever windows cover it, an OpenGL window included. An invalid image
// when there is no display or the area lies off the screen.
juce::Image captureScreenArea(juce::Rectangle<int> area);

} // namespace tq::test
