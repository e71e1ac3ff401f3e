#pragma once

#include <juce_core/juce_core.h>

class TarquellProcessor;

namespace tq::test
{

// States made from a valid one, the way an attacker or a damaged disk makes
// them: the valid state is the XML the processor saves after loading factory
// program 11, and each variant changes only what its name says.
struct CraftedStates
{
    // The saved state's XML text (no header, one line, as JUCE's blob holds it).
    static juce::String validXml(TarquellProcessor& processor);

    // The valid XML with text inserted right after the root's start tag.
    static juce::String withContentFirst(const juce::String& xml, const juce::String& inserted);

    // The valid XML behind a prolog, its root's start tag first rewritten as
    // `rootStart` (which must end in "<TarquellState"): for markup before the root.
    static juce::String withRootStart(const juce::String& xml, const juce::String& rootStart);

    // `count` elements <A> nested in one another, then their end tags.
    static juce::String nestedElements(int count);

    // The valid XML with an LFO 1 curve of `count` two-field points.
    static juce::String withCurvePoints(const juce::String& xml, int count);

    // The valid XML with `count` unknown attributes on the root.
    static juce::String withUnknownAttributes(const juce::String& xml, int count);

    // The valid XML with `count` more entries for one parameter.
    static juce::String withDuplicateEntries(const juce::String& xml, int count);

    // The valid XML padded to about `bytes` bytes with one long display name:
    // a plain state of that size.
    static juce::String paddedTo(const juce::String& xml, int bytes);
};

} // namespace tq::test
