#include "core/processor/StateNumbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tq
{

std::optional<double> parseFiniteNumber(const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    // strtod on a copy: JUCE's own reader accepts "nan" and "inf" and ignores
    // trailing text, both of which must count as unreadable here.
    const std::string utf8 = trimmed.toStdString();
    const char* begin = utf8.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);

    if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;

    // strtod also reads hexadecimal floats and the words nan/inf; only plain
    // decimal numbers are ever written.
    for (const char* c = begin; c != end; ++c)
        if (!(std::isdigit((unsigned char)*c) || *c == '-' || *c == '+' || *c == '.' || *c == 'e' ||
              *c == 'E'))
            return std::nullopt;

    return value;
}

juce::String joinFixed(const float* values, int count, int decimals)
{
    juce::StringArray parts;
    for (int i = 0; i < count; ++i)
        parts.add(juce::String(values[i], decimals));
    return parts.joinIntoString(",");
}

} // namespace tq
