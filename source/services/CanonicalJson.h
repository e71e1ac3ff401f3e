#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// The one text of a JSON value that the signature covers: object names sorted
// by code point, no white space; in strings backslash, quote, line feed,
// carriage return and tab have their short escapes, the other characters
// below U+0020 and U+007F are written as \u00xx, everything else as it is.
juce::String canonicalJson(const juce::var& value);

// The body of an unsigned request: juce::JSON::toString on one line, except
// for U+0007, which JUCE writes as "\a" (not JSON, so a service refuses the
// whole body) and which goes as "\u0007". Every other character JUCE already
// writes as JSON: short escapes or \u escapes for everything outside
// printable ASCII.
juce::String requestJson(const juce::var& value);

// JSON from the network, parsed only when its arrays and objects nest no
// deeper than maxDepth: JUCE's parser recurses once per level, so a reply of
// a few megabytes of "[" would overflow the stack. Void when the text does
// not parse or nests too deep.
juce::var parseJsonFromService(const juce::String& text, int maxDepth = 32);

} // namespace tq
