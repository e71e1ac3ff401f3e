#pragma once

#include <juce_core/juce_core.h>

// The GLSL 1.50 sources of the visualiser's two programs: one full-window
// quad and a ray-marched blob fed by the audio texture (row 0 the spectrum,
// row 1 the waveform). The light and dark pictures share one fragment body;
// only their constants differ.
namespace FlubberShaders
{
const char* vertexSource() noexcept;
juce::String fragmentSource(bool dark);
} // namespace FlubberShaders
