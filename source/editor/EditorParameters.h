#pragma once

#include "core/processor/ParameterIds.h"
#include "core/processor/PluginProcessor.h"

// A choice or integer parameter's value, truncated; 0 when there is none.
inline int readIntParameter(TarquellProcessor& processor, const juce::String& id)
{
    if (auto* value = processor.apvts.getRawParameterValue(id))
        return (int)value->load();
    return 0;
}

// Writes a value in the parameter's own units and tells the host, outside any
// gesture (the steppers change a value in one step).
inline void writeParameter(TarquellProcessor& processor, const juce::String& id, float value)
{
    if (auto* parameter = processor.apvts.getParameter(id))
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}
