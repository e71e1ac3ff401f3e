/*
 * Checks how a knob finds the modulation context around it and what it reads through that context.
 * The first test only reparents bare components and looks at which context comes back. The other
 * two build a KnobRig, whose processor holds the engine's modulation sums and the parameter tree
 * in which the slot ids must resolve.
 */
#include <gtest/gtest.h>

#include "editor/KnobRig.h"
#include "editor/widgets/ModulationParamIds.h"

namespace
{
using tq::test::KnobRig;
using tq::test::TestContextProvider;

TEST(ModSliderContext, KnobFindsTheNearestProviderAboveIt)
{
    TestContextProvider outer, inner;
    juce::Component plain;
    ModSlider knob;
    EXPECT_EQ(knob.getModulationContext(), nullptr);

    outer.addAndMakeVisible(plain);
    plain.addAndMakeVisible(knob);
    EXPECT_EQ(knob.getModulationContext(), &outer.context);

    plain.removeChildComponent(&knob);
    EXPECT_EQ(knob.getModulationContext(), nullptr);

    outer.addAndMakeVisible(inner);
    inner.addAndMakeVisible(knob);
    EXPECT_EQ(knob.getModulationContext(), &inner.context);

    // Moving the knob's parent elsewhere renews the link too.
    inner.removeChildComponent(&knob);
    plain.addAndMakeVisible(knob);
    outer.removeChildComponent(&plain);
    EXPECT_EQ(knob.getModulationContext(), nullptr);
    inner.addAndMakeVisible(plain);
    EXPECT_EQ(knob.getModulationContext(), &inner.context);
    inner.removeChildComponent(&plain);
}

TEST(ModSliderContext, LiveModulationIsTheEngineSumOfTheKnobsDestination)
{
    KnobRig rig;
    // The sum for a destination sits at index destination - 1.
    rig.processor.engineParams.modulation[tq::Volume - 1].store(0.375f);
    rig.processor.engineParams.modulation[tq::MacTime - 1].store(-0.25f);
    EXPECT_FLOAT_EQ(rig.knob.getLiveModulation(), 0.375f);

    rig.knob.destination = tq::MacTime;
    EXPECT_FLOAT_EQ(rig.knob.getLiveModulation(), -0.25f);

    // These values name no destination and must read as 0 instead of being used as an index: -3
    // would give index -4.
    for (int outside : { (int)tq::None, (int)tq::NumDestinations, -3 })
    {
        rig.knob.destination = outside;
        EXPECT_FLOAT_EQ(rig.knob.getLiveModulation(), 0.0f) << outside;
    }

    rig.knob.destination = tq::Volume;
    // The destination is valid again and its sum is still 0.375, so the 0 below can come only from
    // the null engine.
    rig.provider.context.engine = nullptr;
    EXPECT_FLOAT_EQ(rig.knob.getLiveModulation(), 0.0f);
}

TEST(ModulationParamIds, NamesEverySlotOfTheLayoutInSlotOrder)
{
    KnobRig rig;
    const auto& ids = modulationParamIds();
    // 3 LFOs with 8 slots each, once for destinations and once for amounts. The test stops here on
    // another size, because the indices below run up to 47.
    ASSERT_EQ(ids.size(), 48);
    for (int lfo = 0; lfo < 3; ++lfo)
    {
        for (int slot = 1; slot <= 8; ++slot)
        {
            // LFO 2, slot 3 has lfo = 1, so its destination is at 8 + 3 - 1 = 10 and its amount at
            // 34.
            const int index = 8 * lfo + slot - 1;
            EXPECT_EQ(ids[index], KnobRig::destId(lfo + 1, slot));
            EXPECT_EQ(ids[index + 24], KnobRig::amountId(lfo + 1, slot));
        }
    }
    for (const auto& id : ids)
        EXPECT_NE(rig.processor.apvts.getParameter(id), nullptr) << id;
    EXPECT_EQ(&modulationParamIds(), &ids) << "built once";
}
} // namespace
