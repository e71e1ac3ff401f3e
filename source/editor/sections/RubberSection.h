/*
 * Describes the Rubber effect to the base panel as a switch parameter and five knob rows, and
 * starts the timer once the base is built.
 */
#pragma once

#include "core/processor/ParameterIds.h"
#include "editor/sections/EffectPanel.h"
#include "editor/sections/SectionFormatters.h"
#include "engine/LFODest.h"

// The Rubber effect's panel: on switch, tone, stretch, feedback, warp and mix.
class RubberSection : public EffectPanel
{
public:
    // Each row uses the percent text, which expects a fraction and truncates after scaling: 0.375
    // becomes 37.5 and shows as "37%".
    explicit RubberSection(juce::AudioProcessorValueTreeState& state)
        : EffectPanel(state, tq::paramIds::rubOn,
                      { {
                          { tq::paramIds::rubTone, "Tone", tq::RubTone, sectionText::percent },
                          { tq::paramIds::rubStretch, "Strch", tq::RubStr, sectionText::percent },
                          { tq::paramIds::rubFeed, "Feed", tq::RubFeed, sectionText::percent },
                          { tq::paramIds::rubWarp, "Warp", tq::RubWarp, sectionText::percent },
                          { tq::paramIds::rubMix, "Mix", tq::RubMix, sectionText::percent },
                      } })
    {
        startTimerHz(5);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RubberSection)
};
