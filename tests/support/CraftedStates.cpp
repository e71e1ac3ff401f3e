/*
 * Produces state XML by cutting and joining text, without an XML parser, so a variant may hold
 * markup that no XML writer would produce. validXml supplies the starting text, and the variants
 * splice into it either inside the root's start tag or directly behind it. Both places are found
 * by searching for rootTag, so the text must contain it.
 */
#include "support/CraftedStates.h"

#include "core/processor/PluginProcessor.h"

namespace tq::test
{
namespace
{
const juce::String rootTag = "<TarquellState";

juce::String withRootAttributeText(const juce::String& xml, const juce::String& attributes)
{
    return xml.upToFirstOccurrenceOf(rootTag, true, false) + " " + attributes +
           xml.fromFirstOccurrenceOf(rootTag, false, false);
}
} // namespace

juce::String CraftedStates::validXml(TarquellProcessor& processor)
{
    processor.loadPreset(11);
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    // The text's byte count is read as a little-endian integer at offset 4, and the text itself
    // starts at offset 8.
    const auto size = (int)juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(blob.getData(), 4));
    return juce::String::fromUTF8(static_cast<const char*>(blob.getData()) + 8, size);
}

juce::String CraftedStates::withContentFirst(const juce::String& xml, const juce::String& inserted)
{
    // The first '>' after the root's name is taken as the end of its start tag, so no attribute
    // value may hold a raw one.
    const int end = xml.indexOfChar(xml.indexOf(rootTag), '>') + 1;
    return xml.substring(0, end) + inserted + xml.substring(end);
}

juce::String CraftedStates::withRootStart(const juce::String& xml, const juce::String& rootStart)
{
    return rootStart + xml.fromFirstOccurrenceOf(rootTag, false, false);
}

juce::String CraftedStates::nestedElements(int count)
{
    return juce::String::repeatedString("<A>", count) + juce::String::repeatedString("</A>", count);
}

juce::String CraftedStates::withCurvePoints(const juce::String& xml, int count)
{
    juce::MemoryOutputStream curve;
    // Seeded with the count, so the same count gives the same curve on each run.
    juce::Random random(count);
    for (int i = 0; i < count; ++i)
        curve << (i > 0 ? ";" : "") << juce::String(random.nextFloat(), 3) << ","
              << juce::String(random.nextFloat(), 3);
    // Renames the saved curve so that the root carries one lfo1Curve, the new one.
    const auto withoutCurve = xml.replace(" lfo1Curve=\"", " oldLfo1Curve=\"");
    return withRootAttributeText(withoutCurve, "lfo1Curve=\"" + curve.toString() + "\"");
}

juce::String CraftedStates::withUnknownAttributes(const juce::String& xml, int count)
{
    juce::MemoryOutputStream attributes;
    for (int i = 0; i < count; ++i)
        attributes << "x" << i << "=\"" << i << "\" ";
    return withRootAttributeText(xml, attributes.toString());
}

juce::String CraftedStates::withDuplicateEntries(const juce::String& xml, int count)
{
    // The added entries stand ahead of the saved ones.
    return withContentFirst(xml,
                            juce::String::repeatedString("<PARAM id=\"VOLUME\" value=\"0.25\"/>", count));
}

juce::String CraftedStates::paddedTo(const juce::String& xml, int bytes)
{
    // Counts only the x characters; the attribute around them adds 11 bytes. A 4000-byte text
    // padded to 10000 gets 6000 of them and ends at 10011. A text already long enough gets an
    // empty attribute.
    const int padding = juce::jmax(0, bytes - (int)xml.getNumBytesAsUTF8());
    return withRootAttributeText(xml, "padding=\"" + juce::String::repeatedString("x", padding) + "\"");
}

} // namespace tq::test
