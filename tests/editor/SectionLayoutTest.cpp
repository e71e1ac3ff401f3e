/*
 * Checks the pixel bounds that the section panels give their child components. A test builds a
 * section on the fixture's processor, gives it a size and compares the children with a table of
 * expected rectangles. Where a panel has a second view or adapts to its height, the same section
 * is switched or resized and checked again, so leftovers of the earlier layout would show up too.
 */
#include "editor/EditorTestSupport.h"
#include "editor/sections/CarrierSection.h"
#include "editor/sections/FilterSection.h"
#include "editor/sections/GlobalSection.h"
#include "editor/sections/ModMatrixSection.h"
#include "editor/sections/ModulatorSection.h"
#include "editor/sections/PitchEnvSection.h"

namespace tq::test
{
namespace
{

// One expected placement: bounds holds x, y, width and height relative to the child's parent, and
// name labels a failure. The child is borrowed from a section that must outlive the table.
struct Placed
{
    const char* name;
    juce::Component* child;
    juce::Rectangle<int> bounds;
};

void expectBounds(std::initializer_list<Placed> table)
{
    for (const auto& p : table)
        EXPECT_EQ(p.child->getBounds(), p.bounds) << p.name;
}

// The sizes are those the editor gives the panels in its 920 x 615 window.
class SectionLayoutTest : public EditorTest
{
};

TEST_F(SectionLayoutTest, ModulatorPanelInBothViews)
{
    ModulatorSection s(processor.apvts, processor, "MOD1", "ENV1", &processor.mod1Harmonics);
    // A new size makes JUCE call resized() before setBounds returns, so the children can be read
    // without running the message loop.
    s.setBounds(0, 0, 292, 147);
    auto& oc = s.operatorControls;
    // Both knob rows use four 71-pixel columns from x 4 (4, 75, 146, 217), which end at 288 and
    // leave 4 pixels on the right. coarse and fixedFrequency share one rectangle, as do fine and
    // multiplier. Labels start where the knob ends: 37 + 36 = 73.
    expectBounds({ { "fixed", &oc.fixedSwitch, { 230, 6, 56, 24 } },
                   { "harmo", &oc.harmonicButton, { 188, 6, 38, 24 } },
                   { "wave", &oc.wave, { 6, 6, 178, 24 } },
                   { "on", &s.onSwitch, { 24, 45, 49, 32 } },
                   { "coarse", &oc.coarse, { 75, 37, 71, 36 } },
                   { "fixed freq", &oc.fixedFrequency, { 75, 37, 71, 36 } },
                   { "value 1", &oc.valueLabel1, { 75, 73, 71, 12 } },
                   { "fine", &oc.fine, { 146, 37, 71, 36 } },
                   { "multiplier", &oc.multiplier, { 146, 37, 71, 36 } },
                   { "value 2", &oc.valueLabel2, { 146, 73, 71, 12 } },
                   { "level", &s.level, { 217, 37, 71, 36 } },
                   { "level label", &s.levelLabel, { 217, 73, 71, 12 } },
                   { "A", &oc.envelopeKnobs[0], { 4, 90, 71, 36 } },
                   { "A label", &oc.envelopeLabels[0], { 4, 126, 71, 12 } },
                   { "R", &oc.envelopeKnobs[3], { 217, 90, 71, 36 } },
                   { "R label", &oc.envelopeLabels[3], { 217, 126, 71, 12 } } });

    s.setHarmonicView(true);
    // The bars take over the space of both knob rows: 34 + 109 = 143, 4 pixels above the bottom
    // edge. The header row does not move.
    expectBounds(
        { { "bars", &oc.harmonicEditor, { 4, 34, 284, 109 } }, { "wave", &oc.wave, { 6, 6, 178, 24 } } });

    // A short panel keeps a 2-pixel gap between its rows.
    s.setHarmonicView(false);
    s.setBounds(0, 0, 292, 120);
    // The first row ends at 34 + 36 + 12 = 82, so the second starts at 84. It has to end at 120 -
    // 4 = 116 with a 12-pixel label below the knob, which leaves the knob 20 pixels instead of 36.
    expectBounds(
        { { "coarse", &oc.coarse, { 75, 34, 71, 36 } }, { "A", &oc.envelopeKnobs[0], { 4, 84, 71, 20 } } });
}

TEST_F(SectionLayoutTest, CarrierPanelInBothViews)
{
    CarrierSection s(processor.apvts, processor, &processor.carHarmonics);
    s.setBounds(0, 0, 292, 220);
    auto& oc = s.operatorControls;
    // Five columns share 288 pixels from x 2: 288 / 5 gives 57, and the last column takes the
    // remaining 3 and is 60 wide. Knobs sit 2 pixels inside their column at either side (53 and 56
    // wide), while labels fill it. The four envelope columns divide evenly into 72.
    expectBounds({ { "wave", &oc.wave, { 3, 5, 70, 24 } },
                   { "harmo", &oc.harmonicButton, { 75, 5, 36, 24 } },
                   { "fixed", &oc.fixedSwitch, { 113, 5, 57, 24 } },
                   { "xor", &s.xorSwitch, { 172, 5, 57, 24 } },
                   { "sync", &s.syncSwitch, { 231, 5, 58, 24 } },
                   { "coarse", &oc.coarse, { 4, 36, 53, 36 } },
                   { "fixed freq", &oc.fixedFrequency, { 4, 36, 53, 36 } },
                   { "value 1", &oc.valueLabel1, { 2, 72, 57, 12 } },
                   { "fine", &oc.fine, { 61, 36, 53, 36 } },
                   { "drift", &s.characterKnobs[0], { 118, 36, 53, 36 } },
                   { "spread", &s.characterKnobs[2], { 232, 36, 56, 36 } },
                   { "spread label", &s.characterLabels[2], { 230, 72, 60, 12 } },
                   { "graph", &s.envelopeGraph, { 2, 89, 288, 74 } },
                   { "A", &oc.envelopeKnobs[0], { 2, 165, 72, 36 } },
                   { "A label", &oc.envelopeLabels[0], { 2, 201, 72, 12 } },
                   { "R", &oc.envelopeKnobs[3], { 218, 165, 72, 36 } } });

    s.setHarmonicView(true);
    // This view uses wider margins, so the columns shrink to 71 from x 4, and a knob inset by 2
    // gets 6 and 67. The bars end at 32 + 134 = 166, 2 pixels above the envelope knobs.
    expectBounds({ { "wave", &oc.wave, { 5, 5, 70, 24 } },
                   { "harmo", &oc.harmonicButton, { 77, 5, 36, 24 } },
                   { "fixed", &oc.fixedSwitch, { 115, 5, 56, 24 } },
                   { "sync", &s.syncSwitch, { 231, 5, 56, 24 } },
                   { "bars", &oc.harmonicEditor, { 4, 32, 284, 134 } },
                   { "A", &oc.envelopeKnobs[0], { 6, 168, 67, 36 } },
                   { "A label", &oc.envelopeLabels[0], { 4, 204, 71, 12 } } });
}

TEST_F(SectionLayoutTest, MacroAndFilterRows)
{
    ModMatrixSection macros(processor.apvts);
    macros.setBounds(0, 0, 292, 54);
    expectBounds({ { "vortex", &macros.knobs[0], { 2, 4, 72, 36 } },
                   { "vortex label", &macros.labels[0], { 2, 40, 72, 12 } },
                   { "time", &macros.knobs[3], { 218, 4, 72, 36 } },
                   { "time label", &macros.labels[3], { 218, 40, 72, 12 } } });

    // A taller panel centres the row below the top gap.
    macros.setBounds(0, 0, 292, 64);
    // The extra 10 pixels of height are halved: 4 + 5 = 9.
    EXPECT_EQ(macros.knobs[0].getBounds(), juce::Rectangle<int>(2, 9, 72, 36));

    FilterSection filter(processor.apvts);
    filter.setBounds(0, 0, 292, 54);
    // The two knobs split what the switch and the type box leave: from 106 to 290 are 184 pixels,
    // 92 for each.
    expectBounds({ { "on", &filter.onSwitch, { 4, 12, 44, 32 } },
                   { "type", &filter.type, { 52, 12, 52, 32 } },
                   { "cutoff", &filter.cutoff, { 106, 4, 92, 36 } },
                   { "cutoff label", &filter.cutoffLabel, { 106, 40, 92, 12 } },
                   { "res", &filter.resonance, { 198, 4, 92, 36 } },
                   { "res label", &filter.resonanceLabel, { 198, 40, 92, 12 } } });
}

TEST_F(SectionLayoutTest, GlobalAndPitchEnvelopePanels)
{
    GlobalSection global(processor.apvts);
    global.setBounds(0, 0, 292, 59);
    // The stacked switches take the left side. The knobs share 231 pixels from x 59 to 290: 231 /
    // 4 gives 57, and the last one gets the 3 left over.
    expectBounds({ { "mono", &global.monoSwitch, { 6, 5, 49, 22 } },
                   { "rtrg", &global.retriggerSwitch, { 6, 29, 49, 22 } },
                   { "porta", &global.knobs[0], { 59, 4, 57, 36 } },
                   { "porta label", &global.labels[0], { 59, 40, 57, 12 } },
                   { "volume", &global.knobs[3], { 230, 4, 60, 36 } } });

    PitchEnvSection pitch(processor.apvts);
    pitch.setBounds(0, 0, 292, 144);
    // Five columns again, 57 wide with the last one 60. The graph ends at 26 + 61 = 87, 2 pixels
    // above the knobs.
    expectBounds({ { "on", &pitch.onSwitch, { 4, 4, 48, 18 } },
                   { "graph", &pitch.graph, { 2, 26, 288, 61 } },
                   { "amount", &pitch.knobs[0], { 2, 89, 57, 36 } },
                   { "amount label", &pitch.labels[0], { 2, 125, 57, 12 } },
                   { "R", &pitch.knobs[4], { 230, 89, 60, 36 } },
                   { "R label", &pitch.labels[4], { 230, 125, 60, 12 } } });
}

} // namespace
} // namespace tq::test
