/*
 * Feeds hand-written XML states through the tq migration functions and compares the resulting
 * trees with literal expectations. One table covers whole states stored at schemas 0 to 7, a
 * second the conversion of old pitch parameters, and a third the frequency-to-ratio search beneath
 * that conversion. Single tests then cover reading the version, states newer than schema 7, and
 * appending a parameter. Stored text goes through stateFromXml(), is migrated in place, and is
 * checked by expectTree() or by looking up single parameters. The expected curves and numbers are
 * written out here rather than computed by the code under test, so a change in that code shows up
 * as a failure.
 */
#include <gtest/gtest.h>

#include "core/base/PluginLog.h"
#include "core/base/StateMigration.h"
#include "support/LogTail.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Attributes = std::vector<std::pair<juce::String, juce::String>>;
using Params = std::vector<std::pair<juce::String, double>>;

// The curve texts of the LFO waves' default curves, written out by hand.
const juce::String sineCurve =
    "0.000,0.500,0.418,0;0.250,1.000,0.418,0;0.500,0.500,-0.418,0;0.750,0.000,-0.418,0;1.000,0.500,0.000,0";
// Points are separated by semicolons and their first number runs from 0 to 1. Like the other
// curves here, this one ends on the level it starts from, 0.5, so it repeats without a jump.
const juce::String triangleCurve =
    "0.000,0.500,0.000,0;0.250,1.000,0.000,0;0.500,0.500,0.000,0;0.750,0.000,0.000,0;1.000,0.500,0.000,0";
// The drop is written as two points, 0.999 at full level and 1.000 at zero, because the last point
// has to return to the starting level. The square and stepped curves place their jumps the same
// way.
const juce::String sawCurve = "0.000,0.000,0.000,0;0.999,1.000,0.000,0;1.000,0.000,0.000,0";
const juce::String squareCurve =
    "0.000,1.000,0.000,0;0.499,1.000,0.000,0;0.500,0.000,0.000,0;0.999,0.000,0.000,0;1.000,1.000,0.000,0";
const juce::String sampleAndHoldCurve =
    "0.000,0.200,0.000,0;0.249,0.200,0.000,0;0.250,0.800,0.000,0;0.499,0.800,0.000,0;0.500,0.400,0.000,0;"
    "0.749,0.400,0.000,0;0.750,0.600,0.000,0;0.999,0.600,0.000,0;1.000,0.200,0.000,0";
const juce::String sawDownCurve = "0.000,1.000,0.000,0;0.999,0.000,0.000,0;1.000,1.000,0.000,0";
// Matches none of the default curves, so a test can tell a stored curve that was kept from one
// rebuilt out of the wave number.
const juce::String drawnCurve = "0.000,0.100,0.250,1;0.600,0.900,0.000,0;1.000,0.100,0.000,0";

// Rounded to float and widened again, since the migrated frequency is expected to carry float
// precision. The unrounded double would differ by far more than the few units in the last place
// that EXPECT_DOUBLE_EQ tolerates.
const double middleC = (double)(float)261.6255653;

juce::ValueTree stateFromXml(const std::string& xml)
{
    const auto element = juce::parseXML(juce::String(xml));
    if (element == nullptr)
    {
        // ADD_FAILURE records the failure and carries on. The ASSERT macros return without a
        // value, so they cannot be used in a function that returns a tree. The invalid tree
        // returned next has no type, and expectTree() stops on that.
        ADD_FAILURE() << "test state is not valid XML: " << xml;
        return {};
    }
    return juce::ValueTree::fromXml(*element);
}

// What an old state without LFO parameters gets, in the order they are appended.
Params defaultLFOParams()
{
    Params params;
    // Three LFOs with 4 general values and 8 destination and amount pairs each give 3 * (4 + 16) =
    // 60 entries.
    for (int n = 1; n <= 3; ++n)
    {
        const juce::String lfo = "LFO" + juce::String(n) + "_";
        params.insert(
            params.end(),
            { { lfo + "RATE", 1 }, { lfo + "WAVE", 0 }, { lfo + "SYNC", 3 }, { lfo + "RETRIG", 0 } });
        // Destination and amount alternate, as in LFO1_DEST1, LFO1_AMT1, LFO1_DEST2. Grouping them
        // by kind would break the comparison, because expectTree() checks children by position.
        for (int slot = 1; slot <= 8; ++slot)
            params.insert(params.end(), { { lfo + "DEST" + juce::String(slot), 0 },
                                          { lfo + "AMT" + juce::String(slot), 0 } });
    }
    return params;
}

// Joins the parts in the order given, which has to be the order in which the migration leaves the
// children: surviving stored ones first, then the appended groups.
Params concat(std::initializer_list<Params> parts)
{
    Params all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The ratio parameters appended for an old keyboard-tracking modulator.
Params modulatorRatio(const juce::String& prefix, int coarse, double fine)
{
    // The fixed frequency is appended even though the ratio carries the pitch here; it then holds
    // the plain 440 and not a value derived from the old pitch.
    return { { prefix + "_COARSE", coarse },
             { prefix + "_FINE", fine },
             { prefix + "_FIXED_FREQ", 440 },
             { prefix + "_MULTI", 4 } };
}

// The ones appended for an old modulator at a fixed pitch.
Params modulatorFixed(const juce::String& prefix, double frequency)
{
    // The reverse of modulatorRatio(): the old pitch goes into the frequency, and the ratio stays
    // at 1 with no fine tuning.
    return { { prefix + "_COARSE", 1 },
             { prefix + "_FINE", 0 },
             { prefix + "_FIXED_FREQ", frequency },
             { prefix + "_MULTI", 4 } };
}

// The ones appended for the carrier's old octave.
Params carrierRatio(int coarse, double fine)
{
    return { { "CAR_COARSE", coarse }, { "CAR_FINE", fine }, { "CAR_FIXED_FREQ", 440 },
             { "CAR_KB", 1 },          { "CAR_NOISE", 0 },   { "CAR_SPREAD", 0 } };
}

// Compares a whole tree, so leftovers count as failures as well as missing entries. Attributes may
// come in any order, but children must match by position, which also lets a case expect repeated
// ids. An ASSERT in here leaves only this helper; the calling test goes on.
void expectTree(const juce::ValueTree& actual, const Attributes& attributes, const Params& params)
{
    // Also catches the invalid tree that stateFromXml() returns for bad XML.
    ASSERT_TRUE(actual.hasType("TarquellState"));

    EXPECT_EQ(actual.getNumProperties(), (int)attributes.size());
    for (int i = 0; i < actual.getNumProperties(); ++i)
    {
        const auto name = actual.getPropertyName(i).toString();
        // Looks from the tree to the expectation, so that a surplus attribute is reported by name
        // and not just as a wrong count. The next loop looks the other way.
        const bool expected = std::any_of(attributes.begin(), attributes.end(),
                                          [&](const auto& attribute) { return attribute.first == name; });
        EXPECT_TRUE(expected) << "unexpected attribute " << name;
    }
    for (const auto& [name, text] : attributes)
    {
        // Reading an absent property yields empty text, so only this check tells a missing
        // attribute from one stored empty.
        EXPECT_TRUE(actual.hasProperty(name)) << "missing attribute " << name;
        EXPECT_EQ(actual[juce::Identifier(name)].toString(), text) << "attribute " << name;
    }

    // The loop below indexes both lists together, so it may only run if their lengths agree.
    ASSERT_EQ(actual.getNumChildren(), (int)params.size());
    for (size_t i = 0; i < params.size(); ++i)
    {
        const auto child = actual.getChild((int)i);
        EXPECT_TRUE(child.hasType("PARAM")) << "child " << i;
        // Exactly id and value: a PARAM carrying anything more is a failure too.
        EXPECT_EQ(child.getNumProperties(), 2) << "child " << i;
        EXPECT_EQ(child["id"].toString(), params[i].first) << "child " << i;
        // Values parsed from XML are held as text, so they are converted before being compared as
        // numbers.
        const auto value = (double)child["value"];
        // NaN compares unequal to everything, itself included, so EXPECT_DOUBLE_EQ would fail even
        // where NaN is the right answer.
        if (std::isnan(params[i].second))
            EXPECT_TRUE(std::isnan(value)) << "PARAM " << params[i].first << " = " << value;
        else
            EXPECT_DOUBLE_EQ(value, params[i].second) << "PARAM " << params[i].first;
    }
}

// One stored state and everything the migrated tree must contain. Attributes or parameters that
// the migration should drop are simply not listed, and expectTree() then reports them if they
// remain.
struct MigrationCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    std::string stored;
    Attributes attributes;
    // In child order. A list and not a map, because stored states may repeat an id and both
    // entries are expected to survive.
    Params params;
};

// Adds nothing to the base class, but gives both tests below the same list of cases, so a new
// entry is checked for its result and for being stable.
class StateMigrationCases : public ::testing::TestWithParam<MigrationCase>
{
};

TEST_P(StateMigrationCases, MigratesStoredStateToCurrentSchema)
{
    const auto& c = GetParam();
    auto state = stateFromXml(c.stored);
    // Created before the migration, so that a line logged by it is seen below.
    const tq::test::LogTail log;

    // 0 means the state was not newer than the current schema; a newer one returns its own version
    // number.
    EXPECT_EQ(tq::migrateStateTree(state), 0);

    expectTree(state, c.attributes, c.params);
    EXPECT_TRUE(log.newLines().isEmpty()) << log.newLines().joinIntoString("\n");
}

// Sessions are saved and loaded repeatedly, so a second run must add, rename or drop nothing. It
// would fail if a step appended its parameters without regard to the version already reached.
TEST_P(StateMigrationCases, MigratedStateIsNotMigratedAgain)
{
    auto state = stateFromXml(GetParam().stored);
    tq::migrateStateTree(state);
    // A ValueTree is a handle to shared data. Plain assignment would follow the second migration,
    // and the comparison below would then hold whatever happened.
    const auto once = state.createCopy();

    EXPECT_EQ(tq::migrateStateTree(state), 0);
    EXPECT_TRUE(state.isEquivalentTo(once));
}

// Together the entries fix the last schema at which each step still runs. Ratio and LFO parameters
// are appended up to schema 1, CORTEX and ICHOR renamed up to 2, velocities dropped up to 3,
// curves built from waves up to 4, tables behind a curve dropped up to 5, and SHAPER_RETRIG added
// up to 6. Wave 5 gets no curve and keeps its table; wave 9 also leaves a stored curve alone. The
// curve strings must stay defined above this array, since objects in one source file are
// initialised in order of definition.
const MigrationCase migrationCases[] = {
    { "SchemaMissing_RunsEveryStep",
      R"(<TarquellState _presetIndex="3" lfo2Table="0.1,0.9">
           <PARAM id="MOD1_PITCH" value="12"/><PARAM id="MOD1_KB" value="1"/>
           <PARAM id="MOD2_PITCH" value="0"/><PARAM id="MOD2_KB" value="0"/>
           <PARAM id="CAR_OCTAVE" value="-2"/>
           <PARAM id="CORTEX" value="0.8"/><PARAM id="ICHOR" value="0.25"/>
           <PARAM id="LFO2_VEL" value="0.4"/><PARAM id="VOLUME" value="0.6"/>
         </TarquellState>)",
      { { "_presetIndex", "3" },
        { "schemaVersion", "7" },
        { "lfo1Curve", sineCurve },
        { "lfo2Curve", sineCurve },
        { "lfo3Curve", sineCurve } },
      concat({ { { "MOD1_PITCH", 12 },
                 { "MOD1_KB", 1 },
                 { "MOD2_PITCH", 0 },
                 { "MOD2_KB", 0 },
                 { "CAR_OCTAVE", -2 },
                 { "VORTEX", 0.8 },
                 { "HELIX", 0.25 },
                 { "VOLUME", 0.6 } },
               modulatorRatio("MOD1", 2, 0.0),
               modulatorFixed("MOD2", middleC),
               carrierRatio(0, -1000.0),
               defaultLFOParams(),
               { { "SHAPER_RETRIG", 0 } } }) },

    { "SchemaZeroWithRatiosAndLFOs_AddsNoneOfThem",
      R"(<TarquellState schemaVersion="0">
           <PARAM id="MOD1_COARSE" value="3"/><PARAM id="MOD1_PITCH" value="5"/>
           <PARAM id="CAR_OCTAVE" value="1"/>
           <PARAM id="LFO1_RATE" value="2"/><PARAM id="LFO1_WAVE" value="3"/>
           <PARAM id="CORTEX" value="0.1"/>
         </TarquellState>)",
      { { "schemaVersion", "7" },
        { "lfo1Curve", squareCurve },
        { "lfo2Curve", sineCurve },
        { "lfo3Curve", sineCurve } },
      { { "MOD1_COARSE", 3 },
        { "MOD1_PITCH", 5 },
        { "CAR_OCTAVE", 1 },
        { "LFO1_RATE", 2 },
        { "LFO1_WAVE", 3 },
        { "VORTEX", 0.1 },
        { "SHAPER_RETRIG", 0 } } },

    { "SchemaOneWithUnreadableNumbers_FallsBackToDefaults",
      R"(<TarquellState schemaVersion="1">
           <PARAM id="MOD1_PITCH" value="nan"/><PARAM id="MOD1_KB" value="inf"/>
           <PARAM id="MOD2_PITCH" value="1e400"/><PARAM id="MOD2_KB" value="garbage"/>
           <PARAM id="CAR_OCTAVE" value="-inf"/>
           <PARAM id="LFO1_RATE" value="1"/>
           <PARAM id="LFO1_WAVE" value="nan"/><PARAM id="LFO2_WAVE" value="1e300"/>
           <PARAM id="LFO3_WAVE" value="-1e300"/>
         </TarquellState>)",
      { { "schemaVersion", "7" }, { "lfo1Curve", sineCurve } },
      concat({ { { "MOD1_PITCH", std::numeric_limits<double>::quiet_NaN() },
                 { "MOD1_KB", std::numeric_limits<double>::infinity() },
                 { "MOD2_PITCH", std::numeric_limits<double>::infinity() },
                 { "MOD2_KB", 0 },
                 { "CAR_OCTAVE", -std::numeric_limits<double>::infinity() },
                 { "LFO1_RATE", 1 },
                 { "LFO1_WAVE", std::numeric_limits<double>::quiet_NaN() },
                 { "LFO2_WAVE", 1e300 },
                 { "LFO3_WAVE", -1e300 } },
               modulatorRatio("MOD1", 1, 0.0),
               modulatorFixed("MOD2", middleC),
               carrierRatio(1, 0.0),
               { { "SHAPER_RETRIG", 0 } } }) },

    { "SchemaTwo_RenamesMacrosDropsVelocityBuildsCurves",
      R"(<TarquellState schemaVersion="2" lfo1Table="0,1,0" lfo2Table="0.2,0.8">
           <PARAM id="CORTEX" value="0.8"/><PARAM id="ICHOR" value="0.3"/>
           <PARAM id="MOD1_PITCH" value="7"/>
           <PARAM id="LFO1_WAVE" value="2"/><PARAM id="LFO2_WAVE" value="5"/><PARAM id="LFO3_WAVE" value="3.9"/>
           <PARAM id="LFO1_VEL" value="0.5"/><PARAM id="LFO3_VEL" value="0.2"/>
           <PARAM id="CORTEX" value="0.4"/>
         </TarquellState>)",
      { { "schemaVersion", "7" },
        { "lfo1Curve", sawCurve },
        { "lfo2Table", "0.2,0.8" },
        { "lfo3Curve", squareCurve } },
      { { "VORTEX", 0.8 },
        { "HELIX", 0.3 },
        { "MOD1_PITCH", 7 },
        { "LFO1_WAVE", 2 },
        { "LFO2_WAVE", 5 },
        { "LFO3_WAVE", 3.9 },
        { "VORTEX", 0.4 },
        { "SHAPER_RETRIG", 0 } } },

    { "SchemaThree_KeepsMacroNamesAndOverwritesCurves",
      R"(<TarquellState schemaVersion="3" lfo3Curve=")" + drawnCurve.toStdString() + R"(" lfo3Table="0.5,0.5">
           <PARAM id="CORTEX" value="0.8"/>
           <PARAM id="LFO1_WAVE" value="4"/><PARAM id="LFO1_WAVE" value="1"/>
           <PARAM id="LFO2_VEL" value="0.1"/><PARAM id="LFO2_VEL" value="0.2"/>
           <PARAM id="LFO3_WAVE" value="6"/>
         </TarquellState>)",
      { { "schemaVersion", "7" },
        { "lfo1Curve", sampleAndHoldCurve },
        { "lfo2Curve", sineCurve },
        { "lfo3Curve", sawDownCurve } },
      { { "CORTEX", 0.8 },
        { "LFO1_WAVE", 4 },
        { "LFO1_WAVE", 1 },
        { "LFO3_WAVE", 6 },
        { "SHAPER_RETRIG", 0 } } },

    { "SchemaFour_LeavesCustomAndUnknownWavesAlone",
      R"(<TarquellState schemaVersion="4" lfo2Table="0.2,0.8" lfo3Curve=")" + drawnCurve.toStdString() +
          R"(" lfo3Table="0.5,0.5">
           <PARAM id="LFO1_WAVE" value="1"/><PARAM id="LFO2_WAVE" value="5"/><PARAM id="LFO3_WAVE" value="9"/>
           <PARAM id="LFO1_VEL" value="0.5"/>
         </TarquellState>)",
      { { "schemaVersion", "7" },
        { "lfo1Curve", triangleCurve },
        { "lfo2Table", "0.2,0.8" },
        { "lfo3Curve", drawnCurve } },
      { { "LFO1_WAVE", 1 },
        { "LFO2_WAVE", 5 },
        { "LFO3_WAVE", 9 },
        { "LFO1_VEL", 0.5 },
        { "SHAPER_RETRIG", 0 } } },

    { "SchemaFive_DropsTablesBehindStoredCurves",
      R"(<TarquellState schemaVersion="5" lfo1Curve=")" + drawnCurve.toStdString() +
          R"(" lfo1Table="0,1" lfo2Table="0.2,0.8">
           <PARAM id="LFO1_WAVE" value="2"/><PARAM id="SHAPER_RETRIG" value="1"/>
         </TarquellState>)",
      { { "schemaVersion", "7" }, { "lfo1Curve", drawnCurve }, { "lfo2Table", "0.2,0.8" } },
      { { "LFO1_WAVE", 2 }, { "SHAPER_RETRIG", 1 } } },

    { "SchemaSix_OnlyAddsShaperRetrigger",
      R"(<TarquellState schemaVersion="6" lfo1Curve=")" + drawnCurve.toStdString() + R"(" lfo1Table="0,1">
           <PARAM id="LFO1_WAVE" value="3"/><PARAM id="CORTEX" value="0.5"/>
         </TarquellState>)",
      { { "schemaVersion", "7" }, { "lfo1Curve", drawnCurve }, { "lfo1Table", "0,1" } },
      { { "LFO1_WAVE", 3 }, { "CORTEX", 0.5 }, { "SHAPER_RETRIG", 0 } } },

    { "SchemaSeven_IsLeftAsItIs",
      R"(<TarquellState schemaVersion="7" lfo1Curve=")" + drawnCurve.toStdString() + R"(" lfo1Table="0,1">
           <PARAM id="LFO2_WAVE" value="2"/><PARAM id="CORTEX" value="0.5"/><PARAM id="LFO1_VEL" value="0.5"/>
         </TarquellState>)",
      { { "schemaVersion", "7" }, { "lfo1Curve", drawnCurve }, { "lfo1Table", "0,1" } },
      { { "LFO2_WAVE", 2 }, { "CORTEX", 0.5 }, { "LFO1_VEL", 0.5 } } },
};

// Names the tests after their cases; without this function GoogleTest would number them.
INSTANTIATE_TEST_SUITE_P(StoredStates, StateMigrationCases, ::testing::ValuesIn(migrationCases),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// ---------------------------------------------------------------------------

// The values of the ratio parameters that a schema-1 state's old pitch
// parameters turn into.
struct OperatorPitchCase
{
    const char* stored; // the PARAM children of a schema-1 state
    // Only the parameters listed here are checked. Others that the migration appends, such as the
    // LFO defaults, are ignored.
    Params expected;
};

class OperatorPitchCases : public ::testing::TestWithParam<OperatorPitchCase>
{
};

TEST_P(OperatorPitchCases, OldPitchBecomesRatioParameters)
{
    const auto& c = GetParam();
    // No schemaVersion is written, which reads as schema 1, so the pitch conversion runs.
    auto state = stateFromXml(std::string("<TarquellState>") + c.stored + "</TarquellState>");
    tq::migrateStateTree(state);

    for (const auto& [id, value] : c.expected)
    {
        // Returns the first child with this id. The stored snippets contain none of the expected
        // ids, so a match must have been appended by the migration.
        const auto param = state.getChildWithProperty("id", id);
        // An invalid tree would read as value 0 and could pass for an expected 0, so a missing
        // parameter stops the test first.
        ASSERT_TRUE(param.isValid()) << "missing " << id;
        EXPECT_DOUBLE_EQ((double)param["value"], value) << id;
    }
}

// Modulator pitch is in semitones and carrier pitch in octaves. Pitch 7 gives 2^(7/12) = 1.4983;
// against ratio 2 that is 700 - 1200 = -500 cents. Pitch 19 lies 1.955 cents below ratio 3 and is
// stored as -2, so cents are rounded to whole numbers. Carrier octaves are cut towards zero first:
// 1.9 counts as 1 and gives ratio 2, and -1.9 counts as -1 and gives 0.5, which is coarse 0.
// Octave 7 is 128 times, or 1698 cents above 48, and is limited to 1000.
INSTANTIATE_TEST_SUITE_P(
    StoredPitches, OperatorPitchCases,
    ::testing::Values(
        OperatorPitchCase{ R"(<PARAM id="MOD1_PITCH" value="12"/><PARAM id="MOD1_KB" value="1"/>)",
                           modulatorRatio("MOD1", 2, 0.0) },
        // 1.4983 is nearer 2 (0.417 octaves) than 1 (0.583).
        OperatorPitchCase{ R"(<PARAM id="MOD1_PITCH" value="7"/>)", modulatorRatio("MOD1", 2, -500.0) },
        OperatorPitchCase{ R"(<PARAM id="MOD1_PITCH" value="19"/>)", modulatorRatio("MOD1", 3, -2.0) },
        // Modulator fine values are not limited to the knob's range.
        OperatorPitchCase{ R"(<PARAM id="MOD1_PITCH" value="-24"/>)", modulatorRatio("MOD1", 0, -1200.0) },
        OperatorPitchCase{ R"(<PARAM id="MOD1_PITCH" value="0.5"/>)", modulatorRatio("MOD1", 1, 50.0) },
        OperatorPitchCase{ R"(<PARAM id="MOD1_PITCH" value="-0.05"/>)", modulatorRatio("MOD1", 1, -5.0) },
        OperatorPitchCase{ R"(<PARAM id="MOD1_PITCH" value="100"/>)", modulatorRatio("MOD1", 48, 3298.0) },
        OperatorPitchCase{ "", modulatorRatio("MOD1", 1, 0.0) },
        // The last of repeated modulator parameters counts.
        OperatorPitchCase{ R"(<PARAM id="MOD1_PITCH" value="12"/><PARAM id="MOD1_PITCH" value="24"/>)",
                           modulatorRatio("MOD1", 4, 0.0) },
        OperatorPitchCase{ R"(<PARAM id="MOD1_KB" value="1"/><PARAM id="MOD1_KB" value="0.5"/>)",
                           modulatorFixed("MOD1", middleC) },
        OperatorPitchCase{ R"(<PARAM id="MOD1_PITCH" value="12"/><PARAM id="MOD1_KB" value="0"/>)",
                           modulatorFixed("MOD1", (double)(float)(2 * 261.6255653)) },
        OperatorPitchCase{ R"(<PARAM id="MOD1_PITCH" value="-24"/><PARAM id="MOD1_KB" value="0"/>)",
                           modulatorFixed("MOD1", (double)(float)(0.25 * 261.6255653)) },
        // The fixed frequency stays inside the knob's range.
        OperatorPitchCase{ R"(<PARAM id="MOD1_PITCH" value="100"/><PARAM id="MOD1_KB" value="0"/>)",
                           modulatorFixed("MOD1", 16000) },
        OperatorPitchCase{ R"(<PARAM id="MOD1_PITCH" value="-100"/><PARAM id="MOD1_KB" value="0"/>)",
                           modulatorFixed("MOD1", 20) },
        // Beyond what a double can raise 2 to: no infinity reaches the tree.
        OperatorPitchCase{ R"(<PARAM id="MOD1_PITCH" value="1e30"/>)", modulatorRatio("MOD1", 1, 0.0) },
        OperatorPitchCase{ R"(<PARAM id="MOD1_PITCH" value="-1e30"/><PARAM id="MOD1_KB" value="0"/>)",
                           modulatorFixed("MOD1", 20) },

        OperatorPitchCase{ R"(<PARAM id="CAR_OCTAVE" value="-2"/>)", carrierRatio(0, -1000.0) },
        OperatorPitchCase{ R"(<PARAM id="CAR_OCTAVE" value="-1"/>)", carrierRatio(0, 0.0) },
        OperatorPitchCase{ R"(<PARAM id="CAR_OCTAVE" value="0"/>)", carrierRatio(1, 0.0) },
        OperatorPitchCase{ R"(<PARAM id="CAR_OCTAVE" value="1.9"/>)", carrierRatio(2, 0.0) },
        OperatorPitchCase{ R"(<PARAM id="CAR_OCTAVE" value="2"/>)", carrierRatio(4, 0.0) },
        OperatorPitchCase{ R"(<PARAM id="CAR_OCTAVE" value="-1.9"/>)", carrierRatio(0, 0.0) },
        // The first of repeated carrier octaves counts.
        OperatorPitchCase{ R"(<PARAM id="CAR_OCTAVE" value="1"/><PARAM id="CAR_OCTAVE" value="2"/>)",
                           carrierRatio(2, 0.0) },
        // Cents beyond the knob's range are limited to it.
        OperatorPitchCase{ R"(<PARAM id="CAR_OCTAVE" value="7"/>)", carrierRatio(48, 1000.0) },
        OperatorPitchCase{ R"(<PARAM id="CAR_OCTAVE" value="1e300"/>)", carrierRatio(1, 0.0) },
        OperatorPitchCase{ "", carrierRatio(1, 0.0) }));

// ---------------------------------------------------------------------------

struct RatioCase
{
    // The frequency as a multiple of the base frequency.
    double x;
    // 0 stands for the ratio 0.5; from 1 to 48 the number is the ratio itself.
    int coarse;
    // The distance from that ratio, neither rounded nor limited at this stage. Nineteen semitones
    // give about -1.955 here, where the migrated parameter holds -2.
    double cents;
};

class FrequencyToRatioCases : public ::testing::TestWithParam<RatioCase>
{
};

// Nearest is meant in octaves, not in plain difference: 1.4983 is closer to 1 by subtraction, yet
// the expected ratio is 2.
TEST_P(FrequencyToRatioCases, FindsNearestRatioOnLogScale)
{
    const auto& c = GetParam();
    const auto result = tq::frequencyToRatio(c.x);

    EXPECT_EQ(result.coarse, c.coarse) << "x = " << c.x;
    // Both sides go through logarithms, so tiny rounding differences are allowed for; a billionth
    // of a cent is far below any real tuning error.
    EXPECT_NEAR(result.cents, c.cents, 1e-9) << "x = " << c.x;
}

// The pair 0.75 and 0.7 brackets the switch between ratios 1 and 0.5, which lies at their
// geometric mean, about 0.707. At 0.7 the distance is 0.485 octaves up from 0.5 against 0.515 down
// from 1, so coarse becomes 0. Above 48 the ratio stays put and the cents take the rest: 100 gives
// about 1271.
INSTANTIATE_TEST_SUITE_P(
    Multiples, FrequencyToRatioCases,
    ::testing::Values(RatioCase{ 0.5, 0, 0.0 }, RatioCase{ 1.0, 1, 0.0 }, RatioCase{ 2.0, 2, 0.0 },
                      RatioCase{ 4.0, 4, 0.0 }, RatioCase{ 0.25, 0, -1200.0 },
                      RatioCase{ std::pow(2.0, 7.0 / 12.0), 2, -500.0 },
                      RatioCase{ std::pow(2.0, 19.0 / 12.0), 3,
                                 1200.0 * std::log2(std::pow(2.0, 19.0 / 12.0) / 3.0) },
                      // 0.75 is 0.415 octaves below 1 and 0.585 above 0.5.
                      RatioCase{ 0.75, 1, 1200.0 * std::log2(0.75) },
                      RatioCase{ 0.7, 0, 1200.0 * std::log2(1.4) }, RatioCase{ 48.0, 48, 0.0 },
                      RatioCase{ 100.0, 48, 1200.0 * std::log2(100.0 / 48.0) },
                      // Multiples without a finite logarithm fall back to ratio 1, untuned.
                      RatioCase{ 0.0, 1, 0.0 }, RatioCase{ -2.0, 1, 0.0 },
                      RatioCase{ std::numeric_limits<double>::infinity(), 1, 0.0 },
                      RatioCase{ std::numeric_limits<double>::quiet_NaN(), 1, 0.0 }));

// ---------------------------------------------------------------------------

TEST(StateMigration, SchemaVersionReadsAsIntegerAndDefaultsToOne)
{
    // A missing version, NaN and infinity read as 1, but text without a number reads as 0.
    // Fractions are cut, so 7.8 is 7 and does not count as newer. A value too large for int ends
    // at the largest int, which keeps it on the newer side instead of wrapping to a negative, old
    // version.
    const std::vector<std::pair<std::string, int>> cases{
        { "<TarquellState/>", 1 },
        { R"(<TarquellState schemaVersion="0"/>)", 0 },
        { R"(<TarquellState schemaVersion="6"/>)", 6 },
        { R"(<TarquellState schemaVersion="9"/>)", 9 },
        { R"(<TarquellState schemaVersion="7.8"/>)", 7 },
        { R"(<TarquellState schemaVersion="-3"/>)", -3 },
        { R"(<TarquellState schemaVersion="abc"/>)", 0 },
        { R"(<TarquellState schemaVersion="nan"/>)", 1 },
        { R"(<TarquellState schemaVersion="inf"/>)", 1 },
        { R"(<TarquellState schemaVersion="1e20"/>)", std::numeric_limits<int>::max() },
    };
    for (const auto& [xml, expected] : cases)
        EXPECT_EQ(tq::readSchemaVersion(stateFromXml(xml)), expected) << xml;
}

TEST(StateMigration, NewerSchemaIsKeptUntouchedAndLogged)
{
    // The first version past the current one and one further on, so the check is not tied to a
    // single number.
    for (const int schema : { 8, 9 })
    {
        // Holds things that the older steps would change, namely CORTEX, a table, a wave without a
        // curve and no SHAPER_RETRIG, so a step run by mistake would show.
        auto state = stateFromXml(R"(<TarquellState schemaVersion=")" + std::to_string(schema) +
                                  R"(" lfo1Table="0,1" futureThing="x">
               <PARAM id="CORTEX" value="0.8"/><PARAM id="LFO1_WAVE" value="2"/>
               <PARAM id="FUTURE_PARAM" value="0.3"/>
             </TarquellState>)");
        // A deep copy, for the same reason as in the repeat test: a second handle would change
        // along with state.
        const auto stored = state.createCopy();
        const tq::test::LogTail log;

        // The caller gets the stored version back instead of 0 and can tell that the state was
        // left unmigrated.
        EXPECT_EQ(tq::migrateStateTree(state), schema);

        expectTree(
            state,
            { { "schemaVersion", juce::String(schema) }, { "lfo1Table", "0,1" }, { "futureThing", "x" } },
            { { "CORTEX", 0.8 }, { "LFO1_WAVE", 2 }, { "FUTURE_PARAM", 0.3 } });
        // Stricter than the list above, which converts values before comparing them: here the
        // stored values themselves must be unchanged.
        EXPECT_TRUE(state.isEquivalentTo(stored));

        const auto lines = log.newLines();
        // One warning per load, no more; the text check below reads the first line, so it needs
        // this to hold.
        ASSERT_EQ(lines.size(), 1) << lines.joinIntoString("\n");
        // The dash lies outside ASCII, which a juce::String built from a plain char literal does
        // not accept, so its UTF-8 bytes are passed through CharPointer_UTF8.
        const auto expectedLine = "[WARN ] Loading state from a newer schema (v" + juce::String(schema) +
                                  " > v7) " + juce::String(juce::CharPointer_UTF8("\xe2\x80\x94")) +
                                  " some settings may not apply. Preserving stored version.";
        // Only the end is compared, which leaves open what the log writes before the level tag.
        EXPECT_TRUE(lines[0].endsWith(expectedLine)) << lines[0];
    }
}

TEST(StateMigration, AddParamChildAppendsParamWithIdAndValue)
{
    // The state already has a parameter, so the test can tell appending from inserting at the
    // front or replacing.
    auto state =
        stateFromXml(R"(<TarquellState schemaVersion="7"><PARAM id="VOLUME" value="0.5"/></TarquellState>)");

    tq::addParamChild(state, "DRIVE", 2.5);

    // Checks the whole tree, so the call must also leave the version and the earlier parameter as
    // they were.
    expectTree(state, { { "schemaVersion", "7" } }, { { "VOLUME", 0.5 }, { "DRIVE", 2.5 } });
}

} // namespace
