#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// The one text of a JSON value that the signature covers: object names sorted
// by code point, no white space, strings with only backslash, quote, line
// feed, carriage return and tab escaped.
juce::String canonicalJson(const juce::var& value);

// JSON from the network, parsed only when its arrays and objects nest no
// deeper than maxDepth: JUCE's parser recurses once per level, so a reply of
// a few megabytes of "[" would overflow the stack. Void when the text does
// not parse or nests too deep.
juce::var parseJsonFromService(const juce::String& text, int maxDepth = 32);

} // namespace tq
