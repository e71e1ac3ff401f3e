#include "editor/sections/SectionFormatters.h"

#include <iterator>

juce::String percentText(float value)
{
    return juce::String((int)(value * 100.0f)) + "%";
}

juce::String delayTimeText(float seconds)
{
    if (seconds < 1.0f)
        return juce::String(seconds * 1000.0f, 0) + "ms";
    return juce::String(seconds, 2) + "s";
}

juce::String preDelayText(float milliseconds)
{
    return juce::String((int)milliseconds) + "ms";
}

juce::String rateText(float hertz)
{
    return juce::String(hertz, 1) + " Hz";
}

juce::String tempoDivisionName(int division)
{
    static const char* const names[] = {
        "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/4T", "1/8T", "1/16T"
    };
    if (division < 1 || division > (int)std::size(names))
        return {};
    return names[division - 1];
}
