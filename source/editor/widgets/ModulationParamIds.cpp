/*
 * Builds the identifier table on the first call and returns a reference to that same array from
 * then on, so callers can index it without rebuilding any strings.
 */
#include "editor/widgets/ModulationParamIds.h"

#include "core/processor/ParameterIds.h"

const juce::StringArray& modulationParamIds()
{
    static const juce::StringArray ids = []
    {
        juce::StringArray table;
        for (int lfo = 1; lfo <= 3; ++lfo)
            for (int slot = 1; slot <= 8; ++slot)
                table.add(tq::paramIds::lfoDest(lfo, slot));
        for (int lfo = 1; lfo <= 3; ++lfo)
            for (int slot = 1; slot <= 8; ++slot)
                table.add(tq::paramIds::lfoAmt(lfo, slot));
        return table;
    }();
    return ids;
}
