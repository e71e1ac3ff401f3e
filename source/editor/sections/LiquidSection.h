#pragma once

#include "core/processor/ParameterIds.h"
#include "editor/sections/EffectPanel.h"
#include "editor/sections/SectionFormatters.h"
#include "engine/LFODest.h"

// The Liquid effect's panel: on switch, rate, depth, tone, feedback and mix.
class LiquidSection : public EffectPanel
{
public:
    explicit LiquidSection(juce::AudioProcessorValueTreeState& state)
        : EffectPanel(state, tq::paramIds::liqOn,
                      { {
                          { tq::paramIds::liqRate, "Rate", tq::LiqRate, sectionText::percent },
                          { tq::paramIds::liqDepth, "Depth", tq::LiqDpth, sectionText::percent },
                          { tq::paramIds::liqTone, "Tone", tq::LiqTone, sectionText::percent },
                          { tq::paramIds::liqFeed, "Feed", tq::LiqFeed, sectionText::percent },
                          { tq::paramIds::liqMix, "Mix", tq::LiqMix, sectionText::percent },
                      } })
    {
        startTimerHz(5);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LiquidSection)
};
