/*
 * Turns one valid plug-in state and one valid preset into a repeatable series of damaged copies,
 * each chosen by its index alone. The constructor parses both seeds once; stateBlob and presetFile
 * then pass text and tree to mutate, which derives the kind of damage and the random stream from
 * the index. Some mutations edit a copy of the tree and serialise it again, others work on the raw
 * bytes, so both well-formed XML with bad content and broken XML come out. State cases are wrapped
 * in JUCE's binary header, preset cases stay plain text. No case depends on an earlier one, so
 * calls may come in any order and a failing index can be rebuilt on its own.
 */
#include "hardening/MutationCorpus.h"

#include "core/processor/PluginProcessor.h"
#include "support/ProcessorTestAccess.h"

#include <array>
#include <string>

namespace tq::test
{
namespace
{
using Bytes = std::string; // raw bytes, not necessarily valid UTF-8

// Must equal the root tag of the seeds: the wrongTags case searches the text for it, and a
// mismatch would leave that text unchanged.
constexpr const char* rootTag = "TarquellState";

// Well-formed numbers that are finite as doubles but lie at or past the edge of narrower types:
// 3.5e38 no longer fits a float, 2147483648 is one more than the largest 32-bit int, and 1e-320
// becomes zero as a float.
const char* const hugeNumbers[]{ "1e38",
                                 "3.4028235e38",
                                 "3.5e38",
                                 "1e39",
                                 "-1e39",
                                 "1e300",
                                 "-1e300",
                                 "2147483648",
                                 "-2147483649",
                                 "4294967296",
                                 "9223372036854775808",
                                 "99999999999999999999999",
                                 "1e-45",
                                 "-1e-45",
                                 "1e-320",
                                 "-0",
                                 "65536",
                                 "-65536" };

// Texts that a number parser may reject, read only in part or turn into NaN or infinity; 1e400,
// for instance, is too large even for a double.
const char* const unreadableNumbers[]{
    "nan", "NaN",   "-nan", "inf", "-inf", "Infinity", "1e400",      "-1e400",           "",    "  ", "1.2.3",
    "--1", "0x1p3", "1e",   "e5",  "+",    "1,5",      "0.5garbage", "\xd9\xa1\xd9\xa2", "true"
};

// Inserted into the serialised bytes, not set through juce::String, so that they reach the reader
// unaltered. Each entry is converted from a C string, which ends at the first zero byte; that is
// why mutate inserts a zero byte in a step of its own.
const char* const invalidSequences[]{ "\xff",         "\xfe\xff",
                                      "\xc0\x80",     "\x80",
                                      "\xed\xa0\x80", "\xf4\x90\x80\x80",
                                      "\xe2\x82",     "\x01\x02\x1b",
                                      "\xef\xbf\xbf", "\xf8\x88\x80\x80\x80" };

// The names matter to restructure: an entry containing "Curve" gets semicolon separators there,
// the others get commas.
const char* const tableAttributes[]{ "shaperTable",   "lfo1Curve",     "lfo2Curve",   "lfo3Curve",
                                     "mod1Harmonics", "mod2Harmonics", "carHarmonics" };

// Identifiers that restructure places beside the current parameters, so that old and new entries
// occur in one tree.
const char* const legacyParameters[]{ "MOD1_PITCH", "MOD2_PITCH", "CAR_OCTAVE", "CORTEX",
                                      "ICHOR",      "LFO1_VEL",   "LFO2_WAVE",  "MOD1_KB" };

// Takes a real array, so N comes from the type and the index stays within 0 to N - 1. The result
// refers into that array and is valid as long as the array is.
template <typename T, size_t N>
const T& pick(const T (&items)[N], juce::Random& random)
{
    return items[(size_t)random.nextInt((int)N)];
}

Bytes bytesOf(const juce::String& text)
{
    return text.toStdString();
}

// The explicit size keeps zero bytes inside the data; going through a C string would cut the block
// at the first one.
juce::MemoryBlock blockOf(const Bytes& bytes)
{
    return juce::MemoryBlock(bytes.data(), bytes.size());
}

Bytes randomBytes(juce::Random& random, int count)
{
    Bytes bytes((size_t)count, '\0');
    for (auto& b : bytes)
        b = (char)random.nextInt(256);
    return bytes;
}

// Overwrites four bytes in place, lowest first, whatever the byte order of the machine: 0x00000102
// is stored as 02 01 00 00. The buffer must already reach at + 4, since nothing is appended.
void writeLittleEndian(Bytes& bytes, size_t at, juce::uint32 value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = (char)((value >> (8 * i)) & 0xff);
}

// Builds the eight bytes that JUCE puts before XML in a binary state: four fixed characters and
// the text length. The dots only reserve room for that length.
Bytes stateHeader(juce::uint32 length)
{
    Bytes header = "VC2!....";
    writeLittleEndian(header, 4, length);
    return header;
}

// A numbered choice of what to damage; callers pass the number of choices.
int choose(juce::Random& random, int count)
{
    return random.nextInt(count);
}

// Picks among all children of the root, so after restructure has added a NOTE it can return that
// as well. Returns null for a childless root, which callers have to check; the element stays owned
// by the root.
juce::XmlElement* randomParam(juce::XmlElement& root, juce::Random& random)
{
    const int count = root.getNumChildElements();
    return count > 0 ? root.getChildElement(random.nextInt(count)) : nullptr;
}

// Sets a few numeric places of the tree (PARAM values, table entries, the
// schema, the preset context and the preset version) to values drawn from a list.
template <size_t N>
void setNumbers(juce::XmlElement& root, juce::Random& random, const char* const (&values)[N])
{
    // The 1 to 12 changes go to the same tree, so a later one may overwrite an earlier one.
    const int changes = 1 + random.nextInt(12);
    for (int i = 0; i < changes; ++i)
    {
        // The lists contain bytes above 127, which juce::String's plain char constructor does not
        // accept as UTF-8, hence the explicit conversion.
        const juce::String value = juce::String::fromUTF8(pick(values, random));
        switch (choose(random, 6))
        {
            // Two of the six choices lead here, so parameter values are hit twice as often as any
            // other place.
            case 0:
            case 1:
                if (auto* param = randomParam(root, random))
                    param->setAttribute("value", value);
                break;
            case 2:
                root.setAttribute("schemaVersion", value);
                break;
            case 3:
            {
                juce::StringArray entries;
                // Half of the tables have exactly 32 entries and the rest 0 to 39, so bad entries
                // occur both in tables of a regular length and in short or long ones. About one
                // entry in four is the drawn value.
                const int count = random.nextBool() ? 32 : random.nextInt(40);
                for (int e = 0; e < count; ++e)
                    entries.add(random.nextInt(4) == 0 ? value : juce::String(random.nextFloat(), 3));
                root.setAttribute(pick(tableAttributes, random), entries.joinIntoString(","));
                break;
            }
            case 4:
            {
                // A curve whose fields are the value here and there.
                juce::StringArray points;
                // Two to seven points of four fields each. With the value "nan" a point reads like
                // "nan,0.25,nan,2": the first and third fields are damaged while the other two
                // stay plausible.
                const int count = 2 + random.nextInt(6);
                for (int p = 0; p < count; ++p)
                    points.add(value + "," + juce::String(random.nextFloat()) + "," + value + "," +
                               juce::String(random.nextInt(3)));
                root.setAttribute("lfo" + juce::String(1 + random.nextInt(3)) + "Curve",
                                  points.joinIntoString(";"));
                break;
            }
            default:
                root.setAttribute(random.nextBool() ? "_presetIndex" : "version", value);
                break;
        }
    }
}

// Applies one to six structural changes in sequence to one tree, each seeing what the previous
// ones left. Once all children are deleted, a change that needs an existing parameter does nothing
// until another one adds a child.
void restructure(juce::XmlElement& root, juce::Random& random)
{
    const int changes = 1 + random.nextInt(6);
    for (int i = 0; i < changes; ++i)
    {
        switch (choose(random, 10))
        {
            case 0: // the same parameter several times with different values
                // The loop counts down to and including zero, so one to four copies are added.
                // They go to the end of the child list, after the original, and the root takes
                // ownership of them.
                if (auto* param = randomParam(root, random))
                    for (int d = random.nextInt(4); d >= 0; --d)
                    {
                        auto* copy = new juce::XmlElement(*param);
                        copy->setAttribute("value", juce::String(random.nextFloat() * 100.0f - 50.0f));
                        root.addChildElement(copy);
                    }
                break;
            case 1: // parameters missing
                // Removes 1 to 50 children. The child count is tested before every removal,
                // because randomParam returns null on an empty root; the true argument also
                // deletes the removed element.
                for (int d = random.nextInt(50); d >= 0 && root.getNumChildElements() > 0; --d)
                    root.removeChildElement(randomParam(root, random), true);
                break;
            case 2:
                root.deleteAllChildElements();
                break;
            case 3: // unknown, empty or missing identifiers and values
            {
                auto* param = root.createNewChildElement("PARAM");
                switch (choose(random, 4))
                {
                    case 0:
                        param->setAttribute("id", "NO_SUCH_KNOB");
                        param->setAttribute("value", "1");
                        break;
                    case 1:
                        param->setAttribute("id", "");
                        param->setAttribute("value", "0.5");
                        break;
                    case 2:
                        param->setAttribute("value", "0.5");
                        break;
                    default:
                        param->setAttribute("id", "VOLUME");
                        break;
                }
                break;
            }
            case 4: // children that are not parameters, and parameters with children
                root.createNewChildElement("NOTE")->setAttribute("text", "hello");
                if (auto* param = randomParam(root, random))
                    param->createNewChildElement("PARAM")->setAttribute("id", "VOLUME");
                break;
            case 5: // an older schema, so every migration runs on whatever is there
                // Draws version 0 to 7, then removes the attribute in half of the cases, so a tree
                // without any version is covered too.
                root.setAttribute("schemaVersion", random.nextInt(8));
                if (random.nextBool())
                    root.removeAttribute("schemaVersion");
                break;
            case 6: // legacy parameters and tables next to current ones
            {
                auto* param = root.createNewChildElement("PARAM");
                param->setAttribute("id", pick(legacyParameters, random));
                param->setAttribute("value", juce::String(random.nextFloat() * 48.0f - 24.0f));
                juce::StringArray table;
                // Zero to 299 entries; a count of zero gives an attribute that is present but
                // empty.
                for (int e = random.nextInt(300); e > 0; --e)
                    table.add(juce::String(random.nextFloat(), 2));
                root.setAttribute("lfo" + juce::String(1 + random.nextInt(3)) + "Table",
                                  table.joinIntoString(","));
                break;
            }
            case 7: // tables of odd lengths and shapes
            {
                const auto attribute = juce::String(pick(tableAttributes, random));
                juce::StringArray entries;
                // About one entry in five is empty, which puts separators next to each other, as
                // in "0.5,,1.2".
                for (int e = random.nextInt(80); e > 0; --e)
                    entries.add(random.nextInt(5) == 0 ? juce::String()
                                                       : juce::String(random.nextFloat() * 2.0f));
                // A curve is joined with ";" or ",;". As every entry is a single number, its
                // points have one field or one field and an empty one, not the four that
                // setNumbers writes.
                const auto separator = attribute.contains("Curve") ? (random.nextBool() ? ";" : ",;") : ",";
                root.setAttribute(attribute, entries.joinIntoString(separator));
                break;
            }
            case 8: // attributes gone
                for (const char* attribute : tableAttributes)
                    if (random.nextBool())
                        root.removeAttribute(attribute);
                break;
            default: // a parameter moved to another identifier
                // Both draws may pick the same element, and then nothing changes. Otherwise two
                // elements share an identifier and the first one's former identifier loses an
                // entry.
                if (auto* param = randomParam(root, random))
                    if (auto* other = randomParam(root, random))
                        param->setAttribute("id", other->getStringAttribute("id"));
                break;
        }
    }
}

// Makes one part of the tree very large while the XML stays well-formed, so the load falls on
// whatever reads the values.
void makeHuge(juce::XmlElement& root, juce::Random& random)
{
    // Between 262144 and 1047552 characters, in steps of 1024.
    const int size = (256 + random.nextInt(768)) * 1024;
    switch (choose(random, 5))
    {
        case 0:
            root.setAttribute(random.nextBool() ? "_displayName" : "name",
                              juce::String::repeatedString("A", size));
            break;
        case 1:
        {
            juce::StringArray points;
            for (int p = 0; p < 20000; ++p)
                points.add(juce::String(random.nextFloat(), 3) + "," + juce::String(random.nextFloat(), 3) +
                           ",0," + juce::String(random.nextInt(2)));
            root.setAttribute("lfo" + juce::String(1 + random.nextInt(3)) + "Curve",
                              points.joinIntoString(";"));
            break;
        }
        case 2:
            // The repeated text is four characters long, so size / 4 repeats give size characters
            // again.
            root.setAttribute(pick(tableAttributes, random), juce::String::repeatedString("0.5,", size / 4));
            break;
        case 3:
            // A valid decimal whose only non-zero digit comes after size zeros; its value is far
            // below the smallest double, yet a parser has to walk through all its digits.
            if (auto* param = randomParam(root, random))
                param->setAttribute("value", "0." + juce::String::repeatedString("0", size) + "1");
            break;
        default:
            for (int p = 0; p < 20000; ++p)
            {
                // Prepended: appending walks the whole child list every time.
                auto* param = new juce::XmlElement("PARAM");
                param->setAttribute("id", "VOLUME");
                param->setAttribute("value", juce::String(random.nextFloat()));
                root.prependChildElement(param);
            }
            break;
    }
}

// Produces the nested elements as text, so no XmlElement tree of that depth has to be built or
// serialised here. Without the closing tags, half of the cases are malformed as well as deep.
Bytes nest(juce::Random& random)
{
    static constexpr int depths[]{ 64, 1000, 5000, 20000, 100000 };
    const int depth = pick(depths, random);
    const bool closed = random.nextBool();

    Bytes inner;
    // One level takes three bytes to open and four to close, so eight per level spare the string
    // from growing in either case.
    inner.reserve((size_t)depth * 8);
    for (int i = 0; i < depth; ++i)
        inner += "<N>";
    if (closed)
        for (int i = 0; i < depth; ++i)
            inner += "</N>";
    return inner;
}

// Inserts text right after a random quote, so that it lands inside an
// attribute value (or just after one).
void insertAfterRandomQuote(Bytes& bytes, const Bytes& text, juce::Random& random)
{
    // Stores the position after each quote. In a="b" the quotes are at 2 and 4, giving 3, inside
    // the value, and 5, just behind it. Text without quotes gets the insertion anywhere, both ends
    // included.
    std::vector<size_t> quotes;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '"')
            quotes.push_back(i + 1);
    const size_t at = quotes.empty() ? (size_t)random.nextInt((int)bytes.size() + 1)
                                     : quotes[(size_t)random.nextInt((int)quotes.size())];
    bytes.insert(at, text);
}

// Writes a byte-order mark and then two bytes per character: "A" becomes 00 41 in big-endian order
// and 41 00 in little-endian order. Characters above 0xffff are replaced by a question mark, so no
// surrogate pairs are written.
Bytes utf16Of(const juce::String& text, bool bigEndian)
{
    Bytes bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = (juce::uint32)p.getAndAdvance();
        const auto unit = (juce::uint16)(c > 0xffff ? '?' : c);
        bytes += bigEndian ? (char)(unit >> 8) : (char)(unit & 0xff);
        bytes += bigEndian ? (char)(unit & 0xff) : (char)(unit >> 8);
    }
    return bytes;
}
} // namespace

const char* mutationName(Mutation mutation)
{
    // Indexed by the enum value, so the order here must follow the enum. The array type rejects
    // surplus names at compile time, but a missing one would silently become a null pointer.
    static constexpr std::array<const char*, numMutations> names{
        "truncated",          "bit flips",    "garbage",   "lying header", "wrong tags", "huge numbers",
        "non-finite numbers", "deep nesting", "structure", "invalid text", "huge text"
    };
    return names[(size_t)mutation];
}

MutationCorpus::MutationCorpus(juce::MemoryBlock stateSeed, juce::String presetSeed, juce::int64 corpusSeed)
    : stateBytes(std::move(stateSeed))
    , presetXml(std::move(presetSeed))
    , seed(corpusSeed)
{
    // The state text is recovered from the binary block, in the single-line form that mutate uses
    // when it writes an edited state. If the block can't be decoded, stateXml stays empty and
    // stateRoot null, and the tree-based mutations then return their input unchanged.
    if (const auto xml =
            juce::AudioProcessor::getXmlFromBinary(stateBytes.getData(), (int)stateBytes.getSize()))
        stateXml = xml->toString(juce::XmlElement::TextFormat().singleLine());
    stateRoot = juce::parseXML(stateXml);
    presetRoot = juce::parseXML(presetXml);
}

// Wraps any bytes as a well-formed binary state, whether or not they are valid XML. The length
// field leaves out the header and the closing zero: 100 bytes of XML give a block of 109 bytes
// whose length field says 100.
juce::MemoryBlock MutationCorpus::wrapAsStateBlob(const void* xmlBytes, size_t size)
{
    Bytes bytes = stateHeader((juce::uint32)size) + Bytes(static_cast<const char*>(xmlBytes), size);
    bytes += '\0';
    return blockOf(bytes);
}

juce::MemoryBlock MutationCorpus::wrapAsStateBlob(const juce::String& xmlText)
{
    // Both calls count in UTF-8 bytes, not characters, so text beyond ASCII gets the right length.
    return wrapAsStateBlob(xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
}

MutationCorpus::Case MutationCorpus::stateBlob(int index) const
{
    Case result;
    result.bytes = mutate(stateXml, stateRoot.get(), true, index, result);
    return result;
}

MutationCorpus::Case MutationCorpus::presetFile(int index) const
{
    Case result;
    result.bytes = mutate(presetXml, presetRoot.get(), false, index, result);
    return result;
}

juce::MemoryBlock MutationCorpus::mutate(const juce::String& xmlText, const juce::XmlElement* xml,
                                         bool asStateBlob, int index, Case& result) const
{
    // The kinds take turns: with eleven of them, index 12 gets number 1, "bit flips", and any
    // eleven consecutive indices cover each kind once.
    result.mutation = (Mutation)(index % numMutations);
    // State and preset cases of one index get neighbouring but different seeds: corpus seed 1 and
    // index 3 give 1000009 and 1000010. Every later draw comes from this generator, so adding,
    // removing or reordering draws changes the cases that existing indices stand for.
    juce::Random random(seed * 1000003 + index * 2 + (asStateBlob ? 0 : 1));

    const auto format =
        asStateBlob ? juce::XmlElement::TextFormat().singleLine() : juce::XmlElement::TextFormat();
    // Computes the header from the text it is given, so it has to run after the text has been
    // damaged. The length then fits, and the reader gets past the header to the damage itself.
    const auto encode = [&](const Bytes& text)
    {
        if (!asStateBlob)
            return text;
        Bytes blob = stateHeader((juce::uint32)text.size()) + text;
        blob += '\0';
        return blob;
    };
    const auto original = encode(bytesOf(xmlText));
    // Works on a copy, since the parsed seed is shared by all cases. A seed that did not parse has
    // no tree to change, so the undamaged bytes are returned instead.
    const auto edited = [&](auto&& change)
    {
        if (xml == nullptr)
            return original;
        auto copy = std::make_unique<juce::XmlElement>(*xml);
        change(*copy);
        return encode(bytesOf(copy->toString(format)));
    };

    Bytes out;
    switch (result.mutation)
    {
        case Mutation::truncated:
            // Keeps 0 to size - 1 bytes, so at least the last byte is lost. The input must hold at
            // least one byte for the draw to have a range.
            out = original.substr(0, (size_t)random.nextInt((int)original.size()));
            break;

        case Mutation::bitFlips:
        {
            out = original;
            const int flips = 1 + random.nextInt(16);
            for (int i = 0; i < flips; ++i)
            {
                // The header is only eight bytes of a long block, so flips spread evenly would
                // seldom touch it; about a quarter are therefore aimed there. A preset has no such
                // header.
                const bool inHeader = asStateBlob && random.nextInt(4) == 0;
                const auto at = (size_t)random.nextInt(inHeader ? 8 : (int)out.size());
                out[at] = (char)(out[at] ^ (1 << random.nextInt(8)));
            }
            break;
        }

        case Mutation::garbage:
        {
            // Up to 4096 random bytes. Half of the cases get a believable start, a matching header
            // for a state or an opened root tag for a preset, so that the bytes reach the XML
            // parser and aren't turned away at once.
            out = randomBytes(random, random.nextInt(4097));
            if (random.nextBool())
                out = (asStateBlob ? stateHeader((juce::uint32)out.size())
                                   : Bytes("<?xml version=\"1.0\"?><") + rootTag + " ") +
                      out;
            break;
        }

        case Mutation::lyingHeader:
        {
            if (asStateBlob)
            {
                static constexpr juce::uint32 lengths[]{ 0u, 1u, 0xffffffffu, 0x7fffffffu, 0x80000000u, 7u };
                out = original;
                // The second choice overstates the length: for 100 bytes of XML the block has 109
                // bytes, and the field says something from 109 to 5108. The listed values add
                // zero, tiny lengths and both sides of the signed 32-bit limit.
                const juce::uint32 length = random.nextBool()
                                                ? pick(lengths, random)
                                                : (juce::uint32)(out.size() + random.nextInt(5000));
                writeLittleEndian(out, 4, length);
            }
            else
            {
                // The preset's own header: byte-order marks and declarations
                // that disagree with its UTF-8 bytes, or junk after the root.
                switch (choose(random, 4))
                {
                    case 0:
                        out = Bytes(random.nextBool() ? "\xff\xfe" : "\xfe\xff") + original;
                        break;
                    case 1:
                        out = utf16Of(xmlText, random.nextBool());
                        // Dropping one byte leaves half a character at the end, dropping two
                        // removes a whole one. The byte-order mark guarantees that there are two
                        // bytes to drop.
                        out.resize(out.size() - (size_t)random.nextInt(3));
                        break;
                    case 2:
                        // A preset from makeCorpusFrom already starts with a declaration, so this
                        // gives two in a row, the first naming the wrong encoding.
                        out = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + original;
                        break;
                    default:
                        out = original + "<" + rootTag + "/>" + randomBytes(random, random.nextInt(64));
                        break;
                }
            }
            break;
        }

        case Mutation::wrongTags:
        {
            static constexpr const char* tags[]{
                "",      "tarquellstate", "TarquellStat",     "TarquellState2", "X",
                "PARAM", "1abc",          "ns:TarquellState", "VST3PluginState"
            };
            const juce::String tag = pick(tags, random);
            switch (choose(random, 3))
            {
                case 0:
                    // Replaced in the text and not in the tree, which also allows names that are
                    // no valid XML, such as an empty one. The opening and closing tags change
                    // together.
                    out = encode(bytesOf(xmlText.replace("<" + juce::String(rootTag), "<" + tag)
                                             .replace("</" + juce::String(rootTag) + ">", "</" + tag + ">")));
                    break;
                case 1:
                    // Only opening tags are renamed: parameters without children are written as
                    // self-closing elements and have no end tag to match.
                    out = encode(
                        bytesOf(xmlText.replace("<PARAM ", "<" + (tag.isEmpty() ? "param" : tag) + " ")));
                    break;
                default:
                    out = edited(
                        [&](juce::XmlElement& root)
                        {
                            // Puts the intact root one level down under another name. The wrapper
                            // holds its own copy of the root, so assigning it over the root does
                            // not destroy what is being assigned.
                            juce::XmlElement wrapper(tag.isEmpty() ? "Wrapper" : tag);
                            wrapper.addChildElement(new juce::XmlElement(root));
                            root = wrapper;
                        });
                    break;
            }
            break;
        }

        case Mutation::hugeNumbers:
            out = edited([&](juce::XmlElement& root) { setNumbers(root, random, hugeNumbers); });
            break;

        case Mutation::nonFiniteNumbers:
            out = edited([&](juce::XmlElement& root) { setNumbers(root, random, unreadableNumbers); });
            break;

        case Mutation::deepNesting:
        {
            auto text = bytesOf(xmlText);
            const auto nested = nest(random);
            // A quarter of the cases consist of the nest alone, without the expected root. The
            // others place it before the last closing tag, normally the root's, so that everything
            // ahead of it is still in order.
            if (random.nextInt(4) == 0)
            {
                text = nested;
            }
            else
            {
                const auto close = text.rfind("</");
                text.insert(close == Bytes::npos ? text.size() : close, nested);
            }
            out = encode(text);
            break;
        }

        case Mutation::structure:
            out = edited([&](juce::XmlElement& root) { restructure(root, random); });
            break;

        case Mutation::invalidText:
        {
            auto text = bytesOf(xmlText);
            const int insertions = 1 + random.nextInt(8);
            // Quotes are searched again on every pass, because each insertion shifts the positions
            // behind it.
            for (int i = 0; i < insertions; ++i)
                insertAfterRandomQuote(text, pick(invalidSequences, random), random);
            // The byte is built with an explicit count, since a "\\0" literal converted to a
            // string would be empty.
            if (random.nextInt(4) == 0)
                text.insert((size_t)random.nextInt((int)text.size()), Bytes(1, '\0'));
            out = encode(text);
            break;
        }

        case Mutation::hugeText:
            out = edited([&](juce::XmlElement& root) { makeHuge(root, random); });
            break;
    }
    return blockOf(out);
}

// Takes both seeds from the processor's current settings. The metadata is fixed and not read from
// a clock or generator, so equal settings and an equal corpus seed give the same cases on every
// run.
MutationCorpus makeCorpusFrom(TarquellProcessor& processor, juce::int64 corpusSeed)
{
    juce::MemoryBlock state;
    processor.getStateInformation(state);

    auto tree = processor.apvts.copyState();
    // Has to come before createXml, which takes a snapshot: attributes written to the tree
    // afterwards would be absent from the preset.
    TarquellProcessorTestAccess::writeTableAttributes(processor, tree);
    auto preset = tree.createXml();
    preset->setAttribute("schemaVersion", 7);
    preset->setAttribute("name", "Seed");
    preset->setAttribute("category", "Bass");
    preset->setAttribute("pack", "User");
    preset->setAttribute("author", "");
    preset->setAttribute("uuid", "0123456789abcdef0123456789abcdef");
    preset->setAttribute("version", 3);
    preset->setAttribute("updatedAt", "2026-01-02T03:04:05.678+01:00");

    return MutationCorpus(state, preset->toString(), corpusSeed);
}

// Writes a state and a preset for each index below count, and stops with false at the first
// failure, leaving the files written so far. A count of zero only creates the folder.
bool MutationCorpus::writeTo(const juce::File& folder, int count) const
{
    if (!folder.createDirectory())
        return false;

    for (int i = 0; i < count; ++i)
    {
        // The number is the case index, so state-00012.bin can be rebuilt with stateBlob(12) on
        // the same seeds, and the preset of that number has the same kind of damage.
        const auto number = juce::String(i).paddedLeft('0', 5);
        const std::pair<juce::String, Case> files[]{ { "state-" + number + ".bin", stateBlob(i) },
                                                     { "preset-" + number + ".prst", presetFile(i) } };
        for (const auto& [name, file] : files)
            if (!folder.getChildFile(name).replaceWithData(file.bytes.getData(), file.bytes.getSize()))
                return false;
    }
    return true;
}

} // namespace tq::test
