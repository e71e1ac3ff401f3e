#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tq
{

// Numbers in states and presets come from outside: a text only counts as a
// number when all of it parses to a finite value. "nan", "inf", overflowing
// exponents and trailing garbage give nothing, so callers can fall back.
std::optional<double> parseFiniteNumber(const juce::String& text);

// Values joined by a separator with a fixed number of decimals, as the table
// attributes store them.
juce::String joinFixed(const float* values, int count, int decimals);

} // namespace tq
