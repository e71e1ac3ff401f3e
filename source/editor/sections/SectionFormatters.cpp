/*
 * Turns single parameter values into short display texts. The functions share no state and the
 * result depends on the argument alone, so a panel can list them in its tables as plain function
 * pointers. Where a text has two units, the raw value picks the unit before any rounding.
 */
#include "editor/sections/SectionFormatters.h"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace sectionText
{

juce::String percent(float value)
{
    return juce::String((int)(value * 100.0f)) + "%";
}

juce::String time(float seconds)
{
    if (seconds < 1.0f)
        return juce::String(seconds * 1000.0f, 1) + "ms";
    return juce::String(seconds, 2) + "s";
}

juce::String level(float value)
{
    return juce::String(value, 3);
}

juce::String ratio(float coarse)
{
    const int n = (int)coarse;
    // Truncation decides the case: 0.7 becomes 0 and reads "x0.5", while 3.9 reads "x3".
    return n != 0 ? "x" + juce::String(n) : juce::String("x0.5");
}

juce::String frequency(float hertz)
{
    if (hertz >= 1000.0f)
        return juce::String(hertz / 1000.0f, 1) + "k Hz";
    return juce::String((int)hertz) + " Hz";
}

juce::String cents(float value)
{
    if (value > 0.5f)
        return "+" + juce::String((int)value) + "ct";
    if (value < -0.5f)
        return juce::String((int)value) + "ct";
    return "0ct";
}

juce::String multiplier(float value)
{
    // The value is an index, truncated after clamping: 3.7 picks "x0.1" and 9 picks "x10". NaN and
    // infinities fall back to "x0".
    static const char* const names[] = { "x0", "x0.001", "x0.01", "x0.1", "x1", "x10" };
    // Clamped before the cast, so a value far out of range cannot overflow it.
    return names[std::isfinite(value) ? (int)juce::jlimit(0.0f, 5.0f, value) : 0];
}

juce::String macroTime(float value)
{
    // The middle position is neutral: 0.5 gives an exponent of 0 and so "1.00x".
    return juce::String(std::pow(4.0f, 2.0f * value - 1.0f), 2) + "x";
}

juce::String cutoff(float hertz)
{
    if (hertz >= 1000.0f)
        return juce::String(hertz / 1000.0f, 1) + "kHz";
    return juce::String((int)hertz) + "Hz";
}

juce::String drive(float value)
{
    return juce::String(value, 1) + "x";
}

juce::String portamento(float seconds)
{
    if (seconds < 1.0f)
    {
        // The general format: six significant digits, no trailing zeros.
        char buffer[32];
        // 0.25 seconds prints "250ms" here, where time() would print "250.0ms". The buffer
        // comfortably holds the longest text this format can produce.
        std::snprintf(buffer, sizeof(buffer), "%g", (double)(seconds * 1000.0f));
        return juce::String(buffer) + "ms";
    }
    return juce::String(seconds, 2) + "s";
}

juce::String semitones(float value)
{
    const int n = (int)value;
    // A negative number brings its own sign, so only the plus is added; 0.9 truncates to 0 and
    // gets none.
    return (n > 0 ? "+" : "") + juce::String(n) + "st";
}

juce::String delayTime(float seconds)
{
    return portamento(seconds);
}

juce::String preDelay(float milliseconds)
{
    return juce::String((int)milliseconds) + "ms";
}

juce::String rate(float hertz)
{
    return juce::String(hertz, 1) + " Hz";
}

juce::String tempoDivision(int division)
{
    static const char* const names[] = {
        "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/4T", "1/8T", "1/16T"
    };
    // The upper bound follows the table's size, so a name added at the end is accepted at once.
    // Choice 1 maps to element 0.
    if (division < 1 || division > (int)std::size(names))
        return {};
    return names[division - 1];
}

} // namespace sectionText
