/*
 * Drops drag descriptions on a knob and reads the routing slots afterwards. The number in a
 * description counts from 0 while the slots are addressed by LFO numbers from 1, so LFO_1 means
 * LFO 2. A drop that takes effect clears the knob's routings from other LFOs and fills the first
 * free slot of the dropped LFO with amount 0.5.
 */
#include <gtest/gtest.h>

#include "editor/KnobRig.h"

namespace
{
using tq::test::KnobRig;

TEST(ModSliderDrop, SecondLfoTakesOverARoutingFromTheFirstWithHalfAmount)
{
    KnobRig rig;
    rig.route(1, 1, tq::Volume, -0.7f);
    rig.route(2, 1, tq::Cutoff, 0.3f); // LFO 2's first slot is busy elsewhere
    // Switched on only so that the last check can show that a drop ends it.
    rig.provider.context.pickMode = true;

    rig.drop("LFO_1");

    EXPECT_EQ(rig.destinationOf(1, 1), tq::None);
    EXPECT_FLOAT_EQ(rig.amountOf(1, 1), 0.0f);
    EXPECT_EQ(rig.destinationOf(2, 1), tq::Cutoff);
    EXPECT_FLOAT_EQ(rig.amountOf(2, 1), 0.3f);
    EXPECT_EQ(rig.destinationOf(2, 2), tq::Volume);
    EXPECT_FLOAT_EQ(rig.amountOf(2, 2), 0.5f);
    EXPECT_FALSE(rig.provider.context.pickMode);
}

TEST(ModSliderDrop, KeepsAtMostOneLfoOnTheKnob)
{
    KnobRig rig;
    rig.route(1, 3, tq::Volume, 0.2f);
    rig.route(2, 5, tq::Volume, 0.4f);
    rig.route(3, 2, tq::Drive, 0.6f);

    rig.drop("LFO_2");

    EXPECT_EQ(rig.destinationOf(1, 3), tq::None);
    EXPECT_EQ(rig.destinationOf(2, 5), tq::None);
    // Slot 1 is free although slot 2 is in use, so the search starts at the first slot and not
    // after the last busy one.
    EXPECT_EQ(rig.destinationOf(3, 1), tq::Volume);
    EXPECT_FLOAT_EQ(rig.amountOf(3, 1), 0.5f);
    EXPECT_EQ(rig.destinationOf(3, 2), tq::Drive) << "other knobs' routings stay";
}

TEST(ModSliderDrop, LfoThatAlreadyTargetsTheKnobChangesNothing)
{
    KnobRig rig;
    rig.route(1, 4, tq::Volume, -0.3f);
    rig.route(2, 1, tq::Volume, 0.8f);

    rig.drop("LFO_0");

    EXPECT_EQ(rig.destinationOf(1, 4), tq::Volume);
    EXPECT_FLOAT_EQ(rig.amountOf(1, 4), -0.3f);
    // The other LFO's routing stays as well: two LFOs that already share a knob are not reduced to
    // one by such a drop.
    EXPECT_EQ(rig.destinationOf(2, 1), tq::Volume);
    EXPECT_EQ(rig.destinationOf(1, 1), tq::None);
}

TEST(ModSliderDrop, FullLfoStillClearsTheOldRoutingButAssignsNothing)
{
    KnobRig rig;
    for (int slot = 1; slot <= 8; ++slot)
        rig.route(3, slot, tq::Cutoff, 0.1f);
    rig.route(1, 2, tq::Volume, 0.9f);

    rig.drop("LFO_2");

    // The old routing is not restored when no slot is free, so the knob ends up with none.
    EXPECT_EQ(rig.destinationOf(1, 2), tq::None);
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_EQ(rig.destinationOf(3, slot), tq::Cutoff) << slot;
}

TEST(ModSliderDrop, IgnoresWhatIsNotAnLfoOrNotARoutableKnob)
{
    struct Case
    {
        const char* description;
        bool interested;
    };
    // Interest goes by the prefix, with case respected, and not by what follows it. LFO_3 is one
    // past the last index, 2, so it is accepted as a drag and has to come to nothing in the drop.
    const Case cases[] = { { "LFO_3", true },  { "LFO_", true },    { "LFO_x", true },
                           { "LFO_-1", true }, { "Preset", false }, { "lfo_1", false } };

    for (const auto& c : cases)
    {
        KnobRig rig;
        rig.route(1, 1, tq::Volume, 0.25f);
        juce::DragAndDropTarget::SourceDetails details{ c.description, nullptr, {} };
        EXPECT_EQ(rig.knob.isInterestedInDragSource(details), c.interested) << c.description;

        rig.drop(c.description);

        EXPECT_EQ(rig.destinationOf(1, 1), tq::Volume) << c.description;
        EXPECT_FLOAT_EQ(rig.amountOf(1, 1), 0.25f) << c.description;
        EXPECT_EQ(rig.destinationOf(2, 1), tq::None) << c.description;
    }

    // Without a parameter tree the knob is a plain slider and takes no drops;
    // without a destination it has nothing to route.
    KnobRig plain;
    plain.knob.apvts = nullptr;
    EXPECT_FALSE(plain.knob.isInterestedInDragSource({ "LFO_0", nullptr, {} }));
    plain.drop("LFO_0");
    EXPECT_EQ(plain.destinationOf(1, 1), tq::None);

    KnobRig unrouted;
    unrouted.knob.destination = tq::None;
    unrouted.drop("LFO_0");
    EXPECT_EQ(unrouted.destinationOf(1, 1), tq::None);
    EXPECT_FLOAT_EQ(unrouted.amountOf(1, 1), 0.0f);
}
} // namespace
