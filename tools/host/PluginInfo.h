#pragma once

#include "host/PluginLoader.h"

namespace tq::host
{

// A short human-readable summary of what the host sees.
juce::String describeAsText(const LoadedPlugin& plugin);

// The same facts plus every parameter and program, for scripts and tests.
juce::var describeAsJson(const LoadedPlugin& plugin);

} // namespace tq::host
