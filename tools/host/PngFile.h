#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tq::host
{

// Writes the image as a PNG file, replacing the file whole or not at all.
juce::Result writePngFile(const juce::Image& image, const juce::File& file);

} // namespace tq::host
