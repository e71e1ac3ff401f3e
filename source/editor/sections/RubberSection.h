#pragma once

#include "core/processor/ParameterIds.h"
#include "editor/sections/EffectPanel.h"
#include "editor/sections/SectionFormatters.h"
#include "engine/LFODest.h"

// The Rubber effect's panel: on switch, tone, stretch, feedback, warp and mix.
class RubberSection : public EffectPanel
{
public:
    explicit RubberSection(juce::AudioProcessorValueTreeState& state)
        : EffectPanel(state, tq::paramIds::rubOn,
                      { {
                          { tq::paramIds::rubTone, "Tone", tq::RubTone, percentText },
                          { tq::paramIds::rubStretch, "Strch", tq::RubStr, percentText },
                          { tq::paramIds::rubFeed, "Feed", tq::RubFeed, percentText },
                          { tq::paramIds::rubWarp, "Warp", tq::RubWarp, percentText },
                          { tq::paramIds::rubMix, "Mix", tq::RubMix, percentText },
                      } })
    {
        startTimerHz(5);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RubberSection)
};
