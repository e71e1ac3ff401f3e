#include "services/CanonicalJson.h"

namespace tq
{
namespace
{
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
        out << "\""
            << value.toString()
                   .replace("\\", "\\\\")
                   .replace("\"", "\\\"")
                   .replace("\n", "\\n")
                   .replace("\r", "\\r")
                   .replace("\t", "\\t")
            << "\"";
        return;
    }

    if (value.isBool())
    {
        out << ((bool)value ? "true" : "false");
        return;
    }

    out << value.toString();
}

bool nestsDeeperThan(const juce::String& text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (inString)
        {
            if (c == '\\' && !p.isEmpty())
                p.getAndAdvance();
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return true;
        }
        else if (c == ']' || c == '}')
            --depth;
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
