/*
 * Checks how parameter identifiers map to lock groups and what a lock mask does to one identifier
 * at a time. A hand-written rule table gives the expected group for the identifiers that a real
 * processor's layout reports, and PatchGenerator::lockGroupOf must agree with it. The later tests
 * pass masks to isWritable, where bit n locks group n. FM_ALGO breaks that pattern: it sorts into
 * the global group but is held by the operator locks, so it has a test of its own.
 */
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "generator/PatchGenerator.h"

#include <array>
#include <vector>

namespace
{
// The lock table written out on its own: a group holds the identifiers that
// begin with one of its prefixes and the whole names it lists. The rules are
// disjoint, so every identifier must match exactly one of them.
struct GroupRule
{
    int group;
    std::vector<const char*> prefixes;
    std::vector<const char*> names;
    int members; // how many of the layout's identifiers it holds
};

// The member counts add up to 286, the total the layout test asserts, so a new parameter needs
// that total raised along with the count of its row.
const std::vector<GroupRule> groupRules{
    { 0, { "MOD1_", "ENV1_" }, {}, 45 },
    { 1, { "MOD2_", "ENV2_" }, {}, 45 },
    { 2, { "CAR_", "ENV3_" }, { "XOR_ON", "SYNC" }, 48 },
    { 3, {}, { "VORTEX", "PLASMA", "HELIX", "MACRO_TIME" }, 4 },
    { 4, { "LFO1_", "LFO2_", "LFO3_" }, { "TREMOR", "VEIN", "FLUX" }, 63 },
    { 5, { "FILT_" }, {}, 4 },
    { 6, { "PENV_" }, {}, 6 },
    { 7, { "DLY_", "REV_", "LIQ_", "RUB_" }, {}, 26 },
    { 8, { "SHAPER_" }, {}, 37 },
    { 9, {}, { "VOLUME", "DRIVE", "MONO", "RETRIG", "PORTA", "DISP_AMT", "OCTAVE", "FM_ALGO" }, 8 },
};

// Prefixes match the start and names must match whole, so SHAPER_SYNC satisfies the prefix SHAPER_
// but not the name SYNC.
bool ruleHolds(const GroupRule& rule, const juce::String& id)
{
    for (auto* prefix : rule.prefixes)
        if (id.startsWith(prefix))
            return true;
    for (auto* name : rule.names)
        if (id == name)
            return true;
    return false;
}

juce::StringArray layoutIdentifiers()
{
    TarquellProcessor processor;
    juce::StringArray ids;
    // Parameters that carry no identifier are skipped rather than reported.
    for (auto* parameter : processor.getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
            ids.add(withID->getParameterID());
    return ids;
}

TEST(LockGroups, EveryParameterOfTheLayoutLandsInExactlyTheGroupThatHoldsIt)
{
    const auto ids = layoutIdentifiers();
    ASSERT_EQ(ids.size(), 286);

    std::array<int, numLockGroups> counted{};
    for (const auto& id : ids)
    {
        std::vector<int> holders;
        for (const auto& rule : groupRules)
            if (ruleHolds(rule, id))
                holders.push_back(rule.group);

        // Stops the test here, since front() on an empty list is undefined and two holders would
        // leave the expected group ambiguous.
        ASSERT_EQ(holders.size(), 1u) << id;
        EXPECT_EQ(PatchGenerator::lockGroupOf(id), holders.front()) << id;
        ++counted[(size_t)holders.front()];
    }

    for (const auto& rule : groupRules)
        EXPECT_EQ(counted[(size_t)rule.group], rule.members) << "group " << rule.group;
}

TEST(LockGroups, NamesThatLookLikeAnotherGroupLandWhereTheyBelong)
{
    const struct
    {
        const char* id;
        LockGroup group;
    } cases[] = {
        { "SYNC", LockGroup::carrier },
        { "XOR_ON", LockGroup::carrier },
        { "SHAPER_SYNC", LockGroup::volShaper },
        { "LFO2_DEST7", LockGroup::lfo },
        { "TREMOR", LockGroup::lfo },
        { "VOLUME", LockGroup::global },
        { "OCTAVE", LockGroup::global },
        { "ENV1_R", LockGroup::mod1 },
        { "CAR_H31", LockGroup::carrier },
        { "SHAPER_S00", LockGroup::volShaper },
        { "FM_ALGO", LockGroup::global },
        { "NO_SUCH_PARAMETER", LockGroup::global },
        { "", LockGroup::global },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PatchGenerator::lockGroupOf(c.id), static_cast<int>(c.group)) << c.id;
}

TEST(LockGroups, ALockHoldsBackItsOwnGroupAndNothingElse)
{
    for (const auto& id : layoutIdentifiers())
    {
        if (id == "FM_ALGO")
            continue; // a rule of its own, below
        const int group = PatchGenerator::lockGroupOf(id);
        EXPECT_TRUE(PatchGenerator::isWritable(id, 0)) << id;
        // For an LFO1_ identifier, group 4, only the mask 1 << 4 = 16 must make it read-only; the
        // other single bits leave it writable.
        for (int bit = 0; bit < numLockGroups; ++bit)
            EXPECT_EQ(PatchGenerator::isWritable(id, 1 << bit), bit != group) << id << " bit " << bit;
    }
}

TEST(LockGroups, TheAlgorithmIsHeldByAnyOperatorLockButNotByTheGlobalOne)
{
    // Sets the lowest numLockGroups bits, which locks everything; the sixth case clears the three
    // operator bits from it and expects FM_ALGO to be writable again.
    const int all = (1 << numLockGroups) - 1;
    const struct
    {
        int mask;
        bool writable;
    } cases[] = {
        { 0, true },
        { lockBit(LockGroup::mod1), false },
        { lockBit(LockGroup::mod2), false },
        { lockBit(LockGroup::carrier), false },
        { lockBit(LockGroup::global), true },
        { all & ~(lockBit(LockGroup::mod1) | lockBit(LockGroup::mod2) | lockBit(LockGroup::carrier)), true },
        { lockBit(LockGroup::carrier) | lockBit(LockGroup::global), false },
        { all, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PatchGenerator::isWritable("FM_ALGO", c.mask), c.writable) << "mask " << c.mask;
}
} // namespace
