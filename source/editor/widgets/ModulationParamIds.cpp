#include "editor/widgets/ModulationParamIds.h"

const juce::StringArray& modulationParamIds()
{
    static const juce::StringArray ids = []
    {
        juce::StringArray table;
        for (const char* field : { "DEST", "AMT" })
            for (int lfo = 1; lfo <= 3; ++lfo)
                for (int slot = 1; slot <= 8; ++slot)
                    table.add("LFO" + juce::String(lfo) + "_" + field + juce::String(slot));
        return table;
    }();
    return ids;
}
