#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace tq
{

// States and presets come from projects, downloads and other people's files,
// so they are parsed with limits that JUCE's XML reader does not have. Its
// reader recurses once per nesting level and JUCE builds a value tree from a
// chain of nested elements in quadratic time: a few hundred kilobytes of
// nested tags crash the host or stall it for minutes. The formats need two
// levels; anything nested deeper than this is refused before it is parsed.
constexpr int maxStoredXmlDepth = 32;

// JUCE looks attributes up one by one along a list when it writes an element,
// and the parameter tree looks its entries up the same way for each
// parameter: a state with hundreds of thousands of either takes minutes to
// save or load. A state or preset of this plug-in holds about thirty
// attributes on its root, two on each entry and about three hundred entries;
// what lies beyond these limits is dropped.
constexpr int maxStoredAttributes = 8192;       // in the whole text
constexpr int maxStoredElementAttributes = 256; // on each element
constexpr int maxStoredChildElements = 4096;    // in each element

// XML text as it goes to JUCE's reader: valid UTF-8 (text that is not is read
// the way JUCE reads such files, as Windows-1252), no document type
// declaration (only XML's own entities are then expanded), processing
// instructions inside the document element written as text, CDATA sections
// and comments as they were, and attributes and elements beyond the limits
// above cut out. Nothing when JUCE's reader could not read it safely: nesting
// deeper than maxStoredXmlDepth (counted on this text the way JUCE reads it,
// with every '<' that it reads as something else counted as a level too), or
// markup that would make it loop for ever or expand an entity's name as
// elements.
struct PreparedXml
{
    juce::String text;
    int cutAttributes = 0;
    int cutElements = 0;
};
std::optional<PreparedXml> prepareStoredXml(const juce::String& xmlText);

// The document element of XML text from outside, read from the prepared text;
// nothing when it cannot be prepared or does not parse. When something was
// cut, one warning line names the reader (for example "setStateInformation").
std::unique_ptr<juce::XmlElement> parseStoredXml(const juce::String& xmlText,
                                                 const juce::String& reader = {});

// The same for a file's whole contents. Parsed as text, so that nothing in the
// file can make the reader open other files next to it (external entities).
std::unique_ptr<juce::XmlElement> parseStoredXmlFile(const juce::File& file, const juce::String& reader = {});

// The document element's start tag alone, with its attributes and without its
// content: what a list of presets needs from each file, at a fraction of the
// cost of parsing the whole file. Nothing when there is no complete start tag.
// Reads UTF-8, or Windows-1252 where the tag is not valid UTF-8.
std::unique_ptr<juce::XmlElement> parseStoredXmlRootTag(const char* data, size_t size);

// The XML of a host state blob in the format of JUCE's copyXmlToBinary ("VC2!",
// a 32-bit little-endian byte count, the UTF-8 text), with the same limits;
// unlike JUCE's getXmlFromBinary it never keeps invalid UTF-8.
std::unique_ptr<juce::XmlElement> parseStoredXmlBlob(const void* data, int sizeInBytes,
                                                     const juce::String& reader = {});

} // namespace tq
