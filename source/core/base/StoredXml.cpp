#include "core/base/StoredXml.h"

#include <cstring>
#include <string>
#include <string_view>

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

// Moves p past the '>' that closes the tag it is in, stepping over quoted
// attribute values; true when the tag closed itself with "/>".
bool skipTag(Chars& p)
{
    juce::juce_wchar quote = 0, previous = 0;
    while (!p.isEmpty())
    {
        const auto c = p.getAndAdvance();
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '>')
        {
            return previous == '/';
        }
        previous = c;
    }
    return false;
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
// the elements.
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

    // Rebuilt as bytes in one pass: JUCE's strings copy a string built from a
    // bare pointer into room sized by re-encoding its characters, which an
    // overlong UTF-8 sequence (valid to JUCE) overruns.
    const char* const start = text.toRawUTF8();
    std::string result(start, (size_t)(doctypeStart.getAddress() - start));
    result.reserve(result.size() + body.size());
    for (size_t at = 0;;)
    {
        const auto next = body.find("<?", at);
        result.append(body.substr(at, next - at));
        if (next == std::string_view::npos)
            break;
        result += "&lt;?";
        at = next + 2;
    }
    return juce::String::fromUTF8(result.data(), (int)result.size());
}

juce::String asValidText(const char* bytes, size_t size)
{
    return juce::CharPointer_UTF8::isValidString(bytes, (int)size)
               ? juce::String::fromUTF8(bytes, (int)size)
               : juce::String::createStringFromData(bytes, (int)size);
}
} // namespace

bool nestsDeeperThan(const juce::String& xmlText, int maxDepth)
{
    int depth = 0;
    for (auto p = xmlText.getCharPointer(); !p.isEmpty();)
    {
        if (p.getAndAdvance() != '<')
            continue;

        if (startsWith(p, "!--"))
            skipPast(p, "-->");
        else if (startsWith(p, "![CDATA["))
            skipPast(p, "]]>");
        else if (*p == '!' || *p == '?')
            skipPast(p, ">");
        else if (*p == '/')
        {
            skipPast(p, ">");
            depth = juce::jmax(0, depth - 1);
        }
        else if (!skipTag(p) && ++depth > maxDepth)
            return true;
    }
    return false;
}

std::unique_ptr<juce::XmlElement> parseStoredXml(const juce::String& xmlText)
{
    const auto* bytes = xmlText.toRawUTF8();
    const auto size = std::strlen(bytes);
    const auto text =
        juce::CharPointer_UTF8::isValidString(bytes, (int)size) ? xmlText : asValidText(bytes, size);
    if (nestsDeeperThan(text, maxStoredXmlDepth))
        return {};
    return juce::parseXML(withoutDoctypeOrInnerInstructions(text));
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
                return juce::parseXML(asValidText(tag.data(), tag.size()));
            }
        }
        return {};
    }
    return {};
}

std::unique_ptr<juce::XmlElement> parseStoredXmlFile(const juce::File& file)
{
    return parseStoredXml(file.loadFileAsString());
}

std::unique_ptr<juce::XmlElement> parseStoredXmlBlob(const void* data, int sizeInBytes)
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
    return parseStoredXml(juce::String::createStringFromData(text.getData(), size));
}

} // namespace tq
