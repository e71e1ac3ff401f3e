#include "services/CanonicalJson.h"

#include <cstdio>
#include <string>

namespace tq
{
namespace
{
// Works on UTF-8 bytes: the characters escaped here are single bytes there,
// and no byte of a longer sequence is below 0x80.
juce::String canonicalString(const juce::String& text)
{
    std::string out = "\"";
    for (const char byte : text.toStdString())
    {
        const auto c = (unsigned char)byte;
        switch (c)
        {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f)
                {
                    char escape[8];
                    std::snprintf(escape, sizeof(escape), "\\u%04x", (unsigned)c);
                    out += escape;
                }
                else
                    out += byte;
        }
    }
    out += '"';
    return juce::String::fromUTF8(out.data(), (int)out.size());
}

void appendCanonical(juce::String& out, const juce::var& value)
{
    if (value.isVoid() || value.isUndefined())
        return;

    if (value.isArray())
    {
        out << "[";
        if (const auto* elements = value.getArray())
            for (int i = 0; i < elements->size(); ++i)
            {
                if (i > 0)
                    out << ",";
                appendCanonical(out, elements->getReference(i));
            }
        out << "]";
        return;
    }

    if (value.isObject())
    {
        out << "{";
        if (auto* object = value.getDynamicObject())
        {
            juce::StringArray names;
            for (const auto& property : object->getProperties())
                names.add(property.name.toString());
            names.sort(false);

            for (int i = 0; i < names.size(); ++i)
            {
                if (i > 0)
                    out << ",";
                out << "\"" << names[i] << "\":";
                appendCanonical(out, object->getProperty(names[i]));
            }
        }
        out << "}";
        return;
    }

    if (value.isString())
    {
        out << canonicalString(value.toString());
        return;
    }

    if (value.isBool())
    {
        out << ((bool)value ? "true" : "false");
        return;
    }

    out << value.toString();
}

// JUCE's parser also takes strings in single quotes: a scan that knew only
// double quotes would take the brackets after a '"' for string content and let
// them reach the parser uncounted.
bool nestsDeeperThan(const juce::String& text, int maxDepth)
{
    int depth = 0;
    juce::juce_wchar quote = 0; // the quote of the string the scan is in, else 0
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (quote != 0)
        {
            if (c == '\\' && !p.isEmpty())
                p.getAndAdvance();
            else if (c == quote)
                quote = 0;
            continue;
        }

        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return true;
        }
        else if (c == ']' || c == '}')
            depth = juce::jmax(0, depth - 1); // a stray closer opens no room for more
    }
    return false;
}
} // namespace

juce::String canonicalJson(const juce::var& value)
{
    juce::String out;
    appendCanonical(out, value);
    return out;
}

juce::String requestJson(const juce::var& value)
{
    // JUCE's text is ASCII (it escapes everything else), so bytes are
    // characters; each backslash starts a two-character escape.
    const auto text = juce::JSON::toString(value, true).toStdString();
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        out += text[i];
        if (text[i] != '\\' || i + 1 == text.size())
            continue;
        const char escaped = text[++i];
        if (escaped == 'a')
            out += "u0007";
        else
            out += escaped;
    }
    return juce::String::fromUTF8(out.data(), (int)out.size());
}

juce::var parseJsonFromService(const juce::String& text, int maxDepth)
{
    if (text.isEmpty() || nestsDeeperThan(text, maxDepth))
        return {};

    juce::var result;
    if (juce::JSON::parse(text, result).failed())
        return {};
    return result;
}

} // namespace tq
