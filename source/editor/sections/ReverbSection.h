#pragma once

#include "core/processor/ParameterIds.h"
#include "editor/sections/EffectPanel.h"
#include "editor/sections/SectionFormatters.h"
#include "engine/LFODest.h"

// The reverb's panel: on switch, size, damping, width, pre-delay and mix.
class ReverbSection : public EffectPanel
{
public:
    explicit ReverbSection(juce::AudioProcessorValueTreeState& state)
        : EffectPanel(state, tq::paramIds::revOn,
                      { {
                          { tq::paramIds::revSize, "Size", tq::RevSize, percentText },
                          { tq::paramIds::revDamp, "Damp", tq::RevDamp, percentText },
                          { tq::paramIds::revWidth, "Width", tq::RevWdth, percentText },
                          { tq::paramIds::revPdly, "PDly", tq::RevPdly, preDelayText },
                          { tq::paramIds::revMix, "Mix", tq::RevMix, percentText },
                      } })
    {
        startTimerHz(5);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ReverbSection)
};
