/*
 * Builds a knob's modulation menu without showing it and feeds chosen ids back by hand. Ids
 * starting at 1 stand for the listed routings, 100 for the reset and 200 upwards for the owner's
 * own items. buildModulationMenu has to run before a routing id is chosen, since the ids refer to
 * the list it made last. The final test goes through the handler from makeMenuResultHandler, which
 * may be called after its knob is gone.
 */
#include <gtest/gtest.h>

#include "editor/KnobRig.h"

#include <vector>

namespace
{
using tq::test::KnobRig;

struct Item
{
    int id;
    juce::String text;
    bool operator==(const Item& other) const { return id == other.id && text == other.text; }
};

// GoogleTest finds this operator through the namespace of Item and prints readable entries when
// two menus differ.
std::ostream& operator<<(std::ostream& os, const Item& item)
{
    return os << item.id << " \"" << item.text.toStdString() << "\"";
}

// The menu's entries in order; a separator is id 0 with the text "-".
std::vector<Item> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back(item.isSeparator ? Item{ 0, "-" } : Item{ item.itemID, item.text });
    }
    return items;
}

// The bytes are UTF-8, so they go through fromUTF8; the plain constructor from const char* expects
// ASCII.
const juce::String cross = juce::String::fromUTF8("\xe2\x9c\x96");
const juce::String reset = juce::String::fromUTF8("\xe2\x86\xba") + "  Reset to Default";

TEST(ModSliderMenu, KnobWithoutRoutingsOffersOnlyResetAndTheOwnersItems)
{
    KnobRig rig;
    rig.route(1, 1, tq::Cutoff, 0.4f); // another knob's routing
    // Without routings the separator is left out too, so the reset comes first.
    EXPECT_EQ(itemsOf(rig.knob.buildModulationMenu()), (std::vector<Item>{ { 100, reset } }));

    int firstIdSeen = -1;
    rig.knob.buildExtraMenuItems = [&](juce::PopupMenu& menu, int firstId)
    {
        firstIdSeen = firstId;
        menu.addItem(firstId, "Sync");
        menu.addItem(firstId + 1, "Free");
    };
    EXPECT_EQ(itemsOf(rig.knob.buildModulationMenu()),
              (std::vector<Item>{ { 100, reset }, { 200, "Sync" }, { 201, "Free" } }));
    EXPECT_EQ(firstIdSeen, 200);
}

TEST(ModSliderMenu, ListsEachRoutingWithItsLfoAndWholePercent)
{
    KnobRig rig;
    rig.route(3, 8, tq::Volume, 0.57f); // listed after the lower LFOs
    rig.route(1, 2, tq::Volume, -0.7f);
    rig.route(1, 3, tq::Drive, 0.9f);
    rig.route(2, 1, tq::Volume, 0.5f);
    rig.route(2, 2, tq::Volume, 0.0f);

    // Entries go by LFO and then slot, not by the order of the route calls, and the ids number the
    // entries rather than the slots. A routing of amount 0 is listed because its destination alone
    // makes it one. 0.57 has no exact float and is stored slightly below, so the percentage needs
    // rounding; cutting it off could show 56.
    EXPECT_EQ(itemsOf(rig.knob.buildModulationMenu()), (std::vector<Item>{ { 1, cross + "  LFO1  -70%" },
                                                                           { 2, cross + "  LFO2  50%" },
                                                                           { 3, cross + "  LFO2  0%" },
                                                                           { 4, cross + "  LFO3  57%" },
                                                                           { 0, "-" },
                                                                           { 100, reset } }));
}

TEST(ModSliderMenu, ChosenItemsRemoveRoutingsOrReachTheOwner)
{
    KnobRig rig;
    rig.route(1, 2, tq::Volume, -0.7f);
    rig.route(2, 1, tq::Volume, 0.5f);
    std::vector<int> ownerResults;
    rig.knob.onExtraMenuResult = [&](int id) { ownerResults.push_back(id); };
    // The returned menu is not needed, but the call records which slots the ids 1 and 2 stand for.
    rig.knob.buildModulationMenu();

    // 0 is what JUCE reports for a dismissed menu, 3 is one past the two routings, and the rest
    // lie next to the reset id or just below the owner's first id.
    for (int ignored : { 0, -1, 3, 99, 101, 199 })
        rig.knob.modulationMenuItemChosen(ignored);
    EXPECT_EQ(rig.destinationOf(1, 2), tq::Volume);
    EXPECT_EQ(rig.destinationOf(2, 1), tq::Volume);
    EXPECT_TRUE(ownerResults.empty());

    rig.knob.modulationMenuItemChosen(2);
    EXPECT_EQ(rig.destinationOf(2, 1), tq::None);
    EXPECT_FLOAT_EQ(rig.amountOf(2, 1), 0.0f);
    EXPECT_EQ(rig.destinationOf(1, 2), tq::Volume);
    EXPECT_FLOAT_EQ(rig.amountOf(1, 2), -0.7f);

    // The owner gets the id as it is, without 200 taken off.
    rig.knob.modulationMenuItemChosen(201);
    EXPECT_EQ(ownerResults, std::vector<int>{ 201 });
}

TEST(ModSliderMenu, RemovalSparesASlotReroutedWhileTheMenuWasOpen)
{
    KnobRig rig;
    rig.route(2, 1, tq::Volume, 0.5f);
    rig.knob.buildModulationMenu();

    rig.route(2, 1, tq::Cutoff, 0.3f); // a preset load or automation meanwhile
    // Id 1 still points at LFO 2, slot 1, but that slot's destination is compared with the knob's
    // again before anything is cleared.
    rig.knob.modulationMenuItemChosen(1);

    EXPECT_EQ(rig.destinationOf(2, 1), tq::Cutoff);
    EXPECT_FLOAT_EQ(rig.amountOf(2, 1), 0.3f);
}

TEST(ModSliderMenu, ResetReturnsTheParameterOrTheKnobToItsDefault)
{
    KnobRig named;
    // An id that names a parameter resets to the parameter's default, 0.5 here.
    named.knob.setComponentID(tq::paramIds::volume);
    named.set(tq::paramIds::volume, 0.9f);
    named.knob.modulationMenuItemChosen(ModSlider::resetItemId);
    EXPECT_FLOAT_EQ(named.value(tq::paramIds::volume), 0.5f);

    KnobRig unnamed;
    // This id names no parameter, so the reset falls back on the double-click value. 0.25 differs
    // from the default of 0.5 and so shows which way was taken.
    unnamed.knob.setComponentID("volumeKnob");
    unnamed.knob.setDoubleClickReturnValue(true, 0.25);
    unnamed.set(tq::paramIds::volume, 0.9f);
    unnamed.knob.modulationMenuItemChosen(ModSlider::resetItemId);
    EXPECT_DOUBLE_EQ(unnamed.knob.getValue(), 0.25);
    EXPECT_FLOAT_EQ(unnamed.value(tq::paramIds::volume), 0.25f)
        << "the attachment carries it to the parameter";
}

TEST(ModSliderMenu, ResultArrivingAfterTheKnobIsGoneDoesNothing)
{
    KnobRig rig;
    // Held on the heap so that it can be destroyed while the rig and the handler live on.
    auto knob = std::make_unique<ModSlider>();
    knob->apvts = &rig.processor.apvts;
    knob->destination = tq::Volume;
    int ownerResults = 0;
    knob->onExtraMenuResult = [&](int) { ++ownerResults; };
    rig.provider.addAndMakeVisible(*knob);

    const auto handler = knob->makeMenuResultHandler();
    // A call while the knob is alive proves that the handler works, so the unchanged count at the
    // end means something.
    handler(200);
    EXPECT_EQ(ownerResults, 1);

    knob.reset(); // the editor closed with the menu open
    handler(200);
    // The reset would act on the knob itself, so this id must also stop at the check for a living
    // knob.
    handler(ModSlider::resetItemId);
    EXPECT_EQ(ownerResults, 1);
}
} // namespace
