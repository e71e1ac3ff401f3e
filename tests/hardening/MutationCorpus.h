#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class TarquellProcessor;

namespace tq::test
{

// The ways a stored state or preset can arrive damaged or hostile.
enum class Mutation
{
    truncated,        // cut anywhere, header included
    bitFlips,         // a few random bits flipped anywhere
    garbage,          // random bytes, sometimes behind a plausible header
    lyingHeader,      // the blob's byte count, or a preset's byte-order mark or declaration, lies
    wrongTags,        // root or PARAM tags renamed, or the root wrapped in another element
    hugeNumbers,      // values, tables and indices far outside any range
    nonFiniteNumbers, // nan, inf, overflowing exponents and unreadable numbers
    deepNesting,      // elements nested thousands of levels deep
    structure,        // PARAMs duplicated, dropped, emptied or unknown; tables of odd length
    invalidText,      // invalid UTF-8, control characters and NUL bytes in names and values
    hugeText,         // attributes of megabytes and curves of many thousand points
};

constexpr int numMutations = 11;

const char* mutationName(Mutation mutation);

// Makes damaged variants of two valid seeds: a host state blob (JUCE's "VC2!"
// wrapper around the state XML) and a preset file's text. Case i of either
// kind depends only on the seeds, the corpus seed and i, so any failing case
// can be made again on its own; the mutations cycle with i.
class MutationCorpus
{
public:
    MutationCorpus(juce::MemoryBlock stateSeed, juce::String presetSeed, juce::int64 corpusSeed);

    struct Case
    {
        Mutation mutation;
        juce::MemoryBlock bytes;
    };

    Case stateBlob(int index) const;
    Case presetFile(int index) const;

    // Writes cases 0..count-1 of each kind into folder as "state-NNNNN.bin"
    // and "preset-NNNNN.prst" (a seed corpus for fuzzers). False when a file
    // could not be written.
    bool writeTo(const juce::File& folder, int count) const;

    // XML bytes (valid UTF-8 or not) wrapped the way JUCE's copyXmlToBinary
    // stores a state.
    static juce::MemoryBlock wrapAsStateBlob(const void* xmlBytes, size_t size);
    static juce::MemoryBlock wrapAsStateBlob(const juce::String& xmlText);

private:
    juce::MemoryBlock mutate(const juce::String& xmlText, const juce::XmlElement* parsed, bool asStateBlob,
                             int index, Case& result) const;

    juce::MemoryBlock stateBytes;
    juce::String stateXml, presetXml;
    std::shared_ptr<const juce::XmlElement> stateRoot, presetRoot; // parsed once, copied per case
    juce::int64 seed;
};

// A corpus seeded from what a processor saves now: its host state blob and a
// user preset file made of the same sound.
MutationCorpus makeCorpusFrom(TarquellProcessor& processor, juce::int64 corpusSeed);

} // namespace tq::test
