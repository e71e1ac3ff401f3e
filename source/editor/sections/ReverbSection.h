/*
 * Hands the base effect panel its switch parameter and five rows, each joining a parameter to its
 * caption, modulation destination and value text, and then starts the timer.
 */
#pragma once

#include "core/processor/ParameterIds.h"
#include "editor/sections/EffectPanel.h"
#include "editor/sections/SectionFormatters.h"
#include "engine/LFODest.h"

// The reverb's panel: on switch, size, damping, width, pre-delay and mix.
class ReverbSection : public EffectPanel
{
public:
    // Pre-delay alone is printed as whole milliseconds, 57.9 giving "57ms"; the other rows scale
    // their value by 100 for a percentage.
    explicit ReverbSection(juce::AudioProcessorValueTreeState& state)
        : EffectPanel(state, tq::paramIds::revOn,
                      { {
                          { tq::paramIds::revSize, "Size", tq::RevSize, sectionText::percent },
                          { tq::paramIds::revDamp, "Damp", tq::RevDamp, sectionText::percent },
                          { tq::paramIds::revWidth, "Width", tq::RevWdth, sectionText::percent },
                          { tq::paramIds::revPdly, "PDly", tq::RevPdly, sectionText::preDelay },
                          { tq::paramIds::revMix, "Mix", tq::RevMix, sectionText::percent },
                      } })
    {
        startTimerHz(5);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ReverbSection)
};
