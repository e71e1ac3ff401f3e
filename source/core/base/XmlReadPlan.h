#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace tq
{

// What JUCE's XML reader will do with a text, found before it runs. The
// reader recurses once per nesting level and loops for ever on some inputs,
// and the checks that guard it must agree with it on what is markup: a check
// of its own idea of XML can be led past by text that the reader takes
// differently. So this walks the text the way JUCE's reader walks it, step for
// step, without recursing and without building anything.
struct XmlReadLimits
{
    int maxDepth = 32;              // nesting of elements, counted conservatively
    int maxAttributes = 8192;       // in the whole text; later ones are cut
    int maxElementAttributes = 256; // on one element; later ones are cut
    int maxChildElements = 4096;    // per element; later ones are cut
};

struct XmlReadPlan
{
    // False when the reader would recurse deeper than the limit, loop for
    // ever, or expand markup that the walk cannot follow (a document type
    // declaration, or an entity name that JUCE reads as elements).
    bool safe = false;
    // Byte ranges of the text that hold attributes and elements beyond the
    // limits, in order; cutting them leaves the reading of the rest unchanged.
    std::vector<std::pair<size_t, size_t>> cuts;
    int cutAttributes = 0;
    int cutElements = 0;
};

// Depth counts the elements JUCE enters plus every '<' not followed by '/'
// that it reads as something else (in a comment, an instruction, a CDATA
// section, a quoted value or an entity name): counting too many only refuses
// more. The text must be valid UTF-8.
XmlReadPlan planXmlRead(const juce::String& text, const XmlReadLimits& limits);

} // namespace tq
