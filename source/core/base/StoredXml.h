#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tq
{

// States and presets come from projects, downloads and other people's files,
// so they are parsed with limits that JUCE's XML reader does not have. Its
// reader recurses once per nesting level and JUCE builds a value tree from a
// chain of nested elements in quadratic time: a few hundred kilobytes of
// nested tags crash the host or stall it for minutes. The formats need two
// levels; anything nested deeper than this is refused before it is parsed.
constexpr int maxStoredXmlDepth = 32;

// Whether the elements of an XML text nest deeper than maxDepth. A linear
// scan that skips attribute values, comments, CDATA sections, declarations and
// processing instructions; it judges depth only, not well-formedness.
bool nestsDeeperThan(const juce::String& xmlText, int maxDepth);

// The document element of XML text from outside; nothing when the text does
// not parse or nests deeper than maxStoredXmlDepth. A document type
// declaration is dropped unread (only XML's own entities are expanded) and
// processing instructions inside the document element are read as text.
// Text that is not valid UTF-8 is read the way JUCE reads such files (as
// Windows-1252) before parsing: JUCE's strings step over a cut-off UTF-8
// sequence at their end without noticing the terminator and run past their
// buffer.
std::unique_ptr<juce::XmlElement> parseStoredXml(const juce::String& xmlText);

// The same for a file's whole contents. Parsed as text, so that nothing in the
// file can make the reader open other files next to it (external entities).
std::unique_ptr<juce::XmlElement> parseStoredXmlFile(const juce::File& file);

// The document element's start tag alone, with its attributes and without its
// content: what a list of presets needs from each file, at a fraction of the
// cost of parsing the whole file. Nothing when there is no complete start tag.
// Reads UTF-8, or Windows-1252 where the tag is not valid UTF-8.
std::unique_ptr<juce::XmlElement> parseStoredXmlRootTag(const char* data, size_t size);

// The XML of a host state blob in the format of JUCE's copyXmlToBinary ("VC2!",
// a 32-bit little-endian byte count, the UTF-8 text), with the same limits;
// unlike JUCE's getXmlFromBinary it never keeps invalid UTF-8.
std::unique_ptr<juce::XmlElement> parseStoredXmlBlob(const void* data, int sizeInBytes);

} // namespace tq
