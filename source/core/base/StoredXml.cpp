#include "core/base/StoredXml.h"

#include <cstring>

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

namespace
{
// Text that is not valid UTF-8 read the way JUCE reads such files.
juce::String asValidText(const juce::String& xmlText)
{
    const auto* bytes = xmlText.toRawUTF8();
    const auto size = (int)std::strlen(bytes);
    return juce::CharPointer_UTF8::isValidString(bytes, size)
               ? xmlText
               : juce::String::createStringFromData(bytes, size);
}
} // namespace

std::unique_ptr<juce::XmlElement> parseStoredXml(const juce::String& xmlText)
{
    const auto text = asValidText(xmlText);
    if (nestsDeeperThan(text, maxStoredXmlDepth))
        return {};
    return juce::parseXML(text);
}

std::unique_ptr<juce::XmlElement> parseStoredXmlFile(const juce::File& file)
{
    return parseStoredXml(file.loadFileAsString());
}

namespace
{
// One past the '>' that ends the document element's start tag within the
// first bytes of a file, or 0 when those bytes do not hold it whole. The XML
// declaration, processing instructions and comments before it are skipped; a
// DOCTYPE with an internal subset counts as not found.
size_t endOfRootStartTag(const char* data, size_t size)
{
    const auto find = [data, size](size_t from, const char* what)
    {
        const size_t length = std::strlen(what);
        for (size_t i = from; i + length <= size; ++i)
            if (std::memcmp(data + i, what, length) == 0)
                return i + length;
        return size_t{ 0 };
    };

    size_t i = 0;
    for (;;)
    {
        while (i < size && data[i] != '<')
            ++i;
        if (i + 1 >= size)
            return 0;
        if (data[i + 1] != '?' && data[i + 1] != '!')
            break;
        const bool comment = size - i >= 4 && std::memcmp(data + i, "<!--", 4) == 0;
        const size_t next = find(i + 2, data[i + 1] == '?' ? "?>" : comment ? "-->" : ">");
        if (next == 0 || (!comment && data[i + 1] == '!' && std::memchr(data + i, '[', next - i) != nullptr))
            return 0;
        i = next;
    }

    char quote = 0;
    for (++i; i < size; ++i)
    {
        const char c = data[i];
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
            return i + 1;
        }
    }
    return 0;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseStoredXmlFileHeader(const juce::File& file)
{
    // The start tag of a preset holds its attributes in its first kilobytes;
    // reading only those keeps a scan of thousands of files quick. A file
    // whose start tag goes on longer is read whole.
    constexpr size_t headBytes = 8192;
    char head[headBytes];
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return {};
    const auto got = (size_t)juce::jmax(0, in.read(head, (int)headBytes));

    juce::String text;
    if (const size_t end = endOfRootStartTag(head, got); end > 0)
        text = asValidText(juce::String::createStringFromData(head, (int)end));
    else
        text = asValidText(file.loadFileAsString());

    juce::XmlDocument document(text);
    return document.getDocumentElement(true);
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

    return parseStoredXml(juce::String::createStringFromData(static_cast<const char*>(data) + 8,
                                                             juce::jmin(sizeInBytes - 8, length)));
}

} // namespace tq
