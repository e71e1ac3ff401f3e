#include "core/base/StoredXml.h"

#include "core/base/PluginLog.h"
#include "core/base/XmlReadPlan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tq
{
namespace
{
using Chars = juce::String::CharPointerType;

bool startsWith(Chars p, const char* ascii)
{
    for (; *ascii != 0; ++ascii, ++p)
        if (p.isEmpty() || *p != (juce::juce_wchar)(unsigned char)*ascii)
            return false;
    return true;
}

// Moves p past the next occurrence of the ASCII terminator, or to the end.
void skipPast(Chars& p, const char* terminator)
{
    while (!p.isEmpty())
    {
        if (startsWith(p, terminator))
        {
            p += (int)std::strlen(terminator);
            return;
        }
        ++p;
    }
}

// Moves p past white space, comments and processing instructions, which JUCE's
// reader skips between pieces of markup; to the end when one is unterminated.
void skipMiscellany(Chars& p)
{
    for (;;)
    {
        p = p.findEndOfWhitespace();
        if (startsWith(p, "<!--"))
        {
            p += 4;
            skipPast(p, "-->");
        }
        else if (startsWith(p, "<?"))
        {
            p += 2;
            skipPast(p, "?>");
        }
        else
        {
            return;
        }
    }
}

// Moves p past a document type declaration that starts at it, finding its end
// as JUCE's reader does: by counting angle brackets.
void skipDoctype(Chars& p)
{
    p += 9;
    for (int open = 1; open > 0 && !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '<')
            ++open;
        else if (c == '>')
            --open;
    }
}

// Two things in a document make JUCE's reader fail the host. It expands the
// entities a document type declaration defines, recursively and without any
// limit: one defined through itself overflows the stack, a few nested ones
// take all memory. And inside an element it skips a processing instruction as
// it skips white space, then steps back to read the run as text, where it does
// not skip them: an instruction followed by text makes it loop for ever. The
// formats use neither, so the declaration goes (entities other than XML's own
// are then left unexpanded) and every "<?" after the prolog is written as
// "&lt;?": still the same characters inside a quoted value, plain text among
// the elements. CDATA sections and comments keep their text as it is; where
// this reading of the text and JUCE's differ, the read plan finds the
// instruction that is left and refuses the text.
juce::String withoutDoctypeOrInnerInstructions(const juce::String& text)
{
    auto p = text.getCharPointer();
    skipMiscellany(p);
    const auto doctypeStart = p;
    if (startsWith(p, "<!DOCTYPE"))
    {
        skipDoctype(p);
        skipMiscellany(p);
    }
    const std::string_view body(p.getAddress());
    if (doctypeStart == p && body.find("<?") == std::string_view::npos)
        return text;

    // Rebuilt as bytes in one pass (the text is valid UTF-8, in which no byte
    // of a longer sequence is ASCII).
    const char* const start = text.toRawUTF8();
    std::string result(start, (size_t)(doctypeStart.getAddress() - start));
    result.reserve(result.size() + body.size());
    for (size_t at = 0;;)
    {
        const auto next = body.find('<', at);
        result.append(body.substr(at, next - at));
        if (next == std::string_view::npos)
            break;

        const auto rest = body.substr(next);
        const char* keptUpTo = rest.compare(0, 4, "<!--") == 0        ? "-->"
                               : rest.compare(0, 9, "<![CDATA[") == 0 ? "]]>"
                                                                      : nullptr;
        if (keptUpTo != nullptr)
        {
            const auto close = body.find(keptUpTo, next + 4);
            at = close == std::string_view::npos ? body.size() : close + 3;
            result.append(body.substr(next, at - next));
        }
        else
        {
            result += rest.compare(0, 2, "<?") == 0 ? "&lt;" : "<";
            at = next + 1;
        }
    }
    return juce::String::fromUTF8(result.data(), (int)result.size());
}

// Whether bytes are UTF-8 as the standard defines it: no overlong forms, no
// surrogates, nothing above U+10FFFF, nothing cut off. JUCE's own check lets
// overlong forms pass and its reader decodes them, so "\xC0\xBC" would be a
// '<' to the reader that no byte search sees.
bool isStrictUtf8(const unsigned char* p, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        // Runs of ASCII, most of any state, eight bytes at a time.
        std::uint64_t eight = 0;
        if (i + 8 <= size && (std::memcpy(&eight, p + i, 8), (eight & 0x8080808080808080ull) == 0))
        {
            i += 8;
            continue;
        }
        const unsigned c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        const size_t length = c >= 0xc2 && c <= 0xdf   ? 2
                              : c >= 0xe0 && c <= 0xef ? 3
                              : c >= 0xf0 && c <= 0xf4 ? 4
                                                       : 0;
        if (length == 0 || i + length > size)
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
        const unsigned second = p[i + 1];
        if ((c == 0xe0 && second < 0xa0) || (c == 0xed && second > 0x9f) || (c == 0xf0 && second < 0x90) ||
            (c == 0xf4 && second > 0x8f))
            return false;
        i += length;
    }
    return true;
}

// Bytes read as Windows-1252, as JUCE reads files that are not UTF-8.
juce::String fromWindows1252(const char* bytes, size_t size)
{
    std::vector<juce::juce_wchar> unicode(size + 1, 0);
    for (size_t i = 0; i < size; ++i)
        unicode[i] = juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage((juce::uint8)bytes[i]);
    return juce::String(juce::CharPointer_UTF32(unicode.data()));
}

// Text from bytes: UTF-8 when they are strictly that, else Windows-1252.
// Either way only valid UTF-8 reaches JUCE's strings and reader.
juce::String asValidText(const char* bytes, size_t size)
{
    return isStrictUtf8(reinterpret_cast<const unsigned char*>(bytes), size)
               ? juce::String::fromUTF8(bytes, (int)size)
               : fromWindows1252(bytes, size);
}
// Whether JUCE reads a start tag found by the search below as that one tag
// with few attributes: it can read past the tag's end only through an entity
// (whose name runs to the next ';'), or a comment or instruction inside the
// tag, and the tags the plug-in writes hold none.
bool readsAsOneTag(std::string_view tag)
{
    return tag.find('&') == std::string_view::npos && tag.find('<', 1) == std::string_view::npos &&
           std::count(tag.begin(), tag.end(), '=') <= maxStoredElementAttributes;
}
} // namespace

std::optional<PreparedXml> prepareStoredXml(const juce::String& xmlText)
{
    const auto* bytes = xmlText.toRawUTF8();
    const auto size = std::strlen(bytes);
    const auto text = withoutDoctypeOrInnerInstructions(
        isStrictUtf8(reinterpret_cast<const unsigned char*>(bytes), size) ? xmlText
                                                                          : fromWindows1252(bytes, size));

    XmlReadLimits limits;
    limits.maxDepth = maxStoredXmlDepth;
    limits.maxAttributes = maxStoredAttributes;
    limits.maxElementAttributes = maxStoredElementAttributes;
    limits.maxChildElements = maxStoredChildElements;
    const auto plan = planXmlRead(text, limits);
    if (!plan.safe)
        return std::nullopt;

    PreparedXml prepared{ text, plan.cutAttributes, plan.cutElements };
    if (!plan.cuts.empty())
    {
        const std::string_view whole(text.toRawUTF8());
        std::string kept;
        kept.reserve(whole.size());
        size_t at = 0;
        for (const auto& [from, to] : plan.cuts)
        {
            kept.append(whole.substr(at, from - at));
            at = to;
        }
        kept.append(whole.substr(at));
        prepared.text = juce::String::fromUTF8(kept.data(), (int)kept.size());
    }
    return prepared;
}

std::unique_ptr<juce::XmlElement> parseStoredXml(const juce::String& xmlText, const juce::String& reader)
{
    const auto prepared = prepareStoredXml(xmlText);
    if (!prepared.has_value())
        return {};

    if (prepared->cutAttributes > 0 || prepared->cutElements > 0)
        PluginLog::instance().log(PluginLog::Warn,
                                  (reader.isNotEmpty() ? reader : juce::String("parseStoredXml")) +
                                      ": dropped " + juce::String(prepared->cutAttributes) +
                                      " attributes and " + juce::String(prepared->cutElements) +
                                      " elements beyond what a state or preset holds.");
    return juce::parseXML(prepared->text);
}

std::unique_ptr<juce::XmlElement> parseStoredXmlRootTag(const char* data, size_t size)
{
    // Markup is ASCII and no byte of a UTF-8 sequence is, so the start tag is
    // found on the raw bytes; only the tag itself is decoded.
    const std::string_view text(data, data != nullptr ? size : 0);
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at))
    {
        const auto rest = text.substr(at);
        if (rest.compare(0, 4, "<!--") == 0)
        {
            const auto close = text.find("-->", at + 4);
            at = close == std::string_view::npos ? close : close + 3;
            continue;
        }
        if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?'))
        {
            const auto close = text.find('>', at);
            at = close == std::string_view::npos ? close : close + 1;
            continue;
        }

        char quote = 0;
        for (size_t i = 1; i < rest.size(); ++i)
        {
            const char c = rest[i];
            if (quote != 0)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
            {
                std::string tag(rest.substr(0, i));
                if (tag.back() != '/')
                    tag += '/';
                tag += '>';
                const auto text = asValidText(tag.data(), tag.size());
                if (readsAsOneTag(tag))
                    return juce::parseXML(text);
                // Through the same checks: JUCE need not end the tag where
                // this search does.
                const auto prepared = prepareStoredXml(text);
                return prepared.has_value() ? juce::parseXML(prepared->text) : nullptr;
            }
        }
        return {};
    }
    return {};
}

std::unique_ptr<juce::XmlElement> parseStoredXmlFile(const juce::File& file, const juce::String& reader)
{
    return parseStoredXml(file.loadFileAsString(), reader);
}

std::unique_ptr<juce::XmlElement> parseStoredXmlBlob(const void* data, int sizeInBytes,
                                                     const juce::String& reader)
{
    // "VC2!" read as a little-endian 32-bit number, as JUCE writes it.
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(data) != magic)
        return {};

    const auto length = (int)juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4));
    if (length <= 0)
        return {};

    // Read from a copy: a host's block can start at any address, and JUCE reads
    // text that starts with a UTF-16 byte order mark two bytes at a time
    // straight from the pointer it is given.
    const auto size = juce::jmin(sizeInBytes - 8, length);
    const juce::MemoryBlock text(juce::addBytesToPointer(data, 8), (size_t)size);
    return parseStoredXml(juce::String::createStringFromData(text.getData(), size), reader);
}

} // namespace tq
