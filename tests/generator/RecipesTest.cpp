/*
 * Checks the recipes, which are small sets of coordinated values built from a random source, and
 * the way PatchGenerator collects them under a lock mask. A table lists the entries each builder
 * must store, in order and with their ranges, and many seeds are run against it. Further tests
 * cover the parts that are not plain entries, namely LFO waves and curves, the carrier spectrum
 * and the shaper steps. The last test stages recipes without writing them to the processor and
 * asks the generator which parts got through.
 */
#include <gtest/gtest.h>

#include "core/processor/ParameterIds.h"
#include "core/processor/PluginProcessor.h"
#include "generator/PatchGenerator.h"
#include "generator/Recipes.h"
#include "generator/ValueDistributions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
namespace ids = tq::paramIds;

// One value a recipe sets: a range, or (when oneOf is given) a set of values.
// minMagnitude > 0 marks a signed value whose size lies in [minMagnitude, hi].
struct Value
{
    const char* id;
    float lo, hi;
    std::vector<float> oneOf{};
    float minMagnitude = 0.0f;
};

// The two zero bounds are ignored, because fits looks no further once oneOf has values.
Value is(const char* id, std::vector<float> values)
{
    return { id, 0.0f, 0.0f, std::move(values) };
}
Value between(const char* id, float lo, float hi)
{
    return { id, lo, hi };
}
// Takes the bounds of the magnitude and stores a symmetric range plus a minimum: 20 and 90 accept
// -90 to -20 and 20 to 90, but not 5.
Value signedBetween(const char* id, float lo, float hi)
{
    return { id, -hi, hi, {}, lo };
}

struct RecipeCase
{
    int id;
    // Calls the builder directly, so that its result can be compared with what makeRecipe returns
    // for the same id.
    tq::Recipe (*build)(juce::Random&);
    std::vector<Value> values; // in the order the recipe stores them
};

// The order of the values matters, since the test walks through them and the recipe's entries side
// by side. The table is built on the first call and then reused, so the reference stays valid for
// the rest of the program.
const std::vector<RecipeCase>& recipeCases()
{
    static const std::vector<RecipeCase> cases{
        { 1,
          tq::recipeFilterSweep,
          { is("FILT_ON", { 1 }), is("FILT_TYPE", { 0 }), between("FILT_CUTOFF", 40, 140),
            between("FILT_RES", 0.55f, 0.9f), is("LFO1_DEST1", { 2 }), between("LFO1_AMT1", 0.5f, 1.0f),
            is("LFO1_SYNC", { 4, 5, 6, 7 }), between("LFO1_RATE", 0.5f, 5.0f), is("LFO1_RETRIG", { 0, 1 }),
            is("OCTAVE", { -1, -2 }) } },
        { 2,
          tq::recipeMetallic,
          { is("FM_ALGO", { 3 }), is("MOD1_KB", { 0 }), between("MOD1_FIXED_FREQ", 400, 4000),
            is("MOD1_MULTI", { 4 }), between("MOD1_LEVEL", 0.3f, 0.7f),
            is("MOD2_COARSE", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }),
            signedBetween("MOD2_FINE", 20, 90), between("MOD2_LEVEL", 0.3f, 0.65f),
            between("DISP_AMT", 0.15f, 0.45f), between("ENV3_A", 0, 0.005f), between("ENV3_D", 1.2f, 3.0f),
            is("ENV3_S", { 0 }), between("ENV3_R", 1, 3), between("ENV1_D", 0.8f, 2.5f), is("ENV1_S", { 0 }),
            between("ENV2_D", 0.8f, 2.5f), is("ENV2_S", { 0 }) } },
        { 3,
          tq::recipeDriveWobble,
          { is("FM_ALGO", { 4 }), between("MOD2_LEVEL", 0.3f, 0.6f), between("DRIVE", 2.5f, 6.0f),
            is("LFO2_DEST1", { 63 }), signedBetween("LFO2_AMT1", 0.3f, 0.7f), is("LFO2_SYNC", { 0, 6, 7, 8 }),
            between("LFO2_RATE", 3, 8) } },
        { 4,
          tq::recipeFixedMod2,
          { is("FM_ALGO", { 0, 1 }), is("MOD2_KB", { 0 }),
            is("MOD2_FIXED_FREQ", { 270, 390, 530, 660, 730, 850, 1090, 1220, 1840, 2290 }),
            is("MOD2_MULTI", { 4 }), between("MOD2_LEVEL", 0.15f, 0.45f) } },
        { 5,
          tq::recipeShaperGate,
          { is("SHAPER_ON", { 1 }), is("SHAPER_SYNC", { 2, 3, 4, 5, 7, 8 }), between("SHAPER_RATE", 2, 10),
            between("SHAPER_DEPTH", 0.7f, 1.0f), is("SHAPER_RETRIG", { 0, 1 }) } },
        { 6,
          tq::recipeFmStack,
          { is("FM_ALGO", { 5 }), is("CAR_COARSE", { 1 }), is("MOD1_COARSE", { 2, 3, 4 }),
            is("MOD2_COARSE", { 2, 4, 6, 8 }), between("MOD1_LEVEL", 0.35f, 0.8f),
            between("MOD2_LEVEL", 0.35f, 0.8f), between("ENV1_A", 0.005f, 0.08f),
            between("ENV1_D", 0.3f, 1.0f), between("ENV1_S", 0.5f, 0.9f), between("ENV1_R", 0.3f, 1.5f),
            between("ENV2_A", 0.8f, 2.5f), between("ENV2_D", 0.5f, 2.0f), between("ENV2_S", 0.6f, 1.0f),
            between("ENV2_R", 0.8f, 3.0f), between("CAR_SPREAD", 0.4f, 1.0f), is("CAR_DRIFT", { 1 }) } },
        { 7,
          tq::recipeFixedMod1,
          { is("FM_ALGO", { 0, 1 }), is("MOD1_KB", { 0 }), between("MOD1_FIXED_FREQ", 100, 600),
            is("MOD1_MULTI", { 2 }), between("MOD1_LEVEL", 0.25f, 0.6f) } },
    };
    return cases;
}

bool fits(const Value& expected, float value)
{
    // Listed values are compared exactly, so a choice that came out as 3.999 instead of 4 would
    // fail.
    if (!expected.oneOf.empty())
        return std::find(expected.oneOf.begin(), expected.oneOf.end(), value) != expected.oneOf.end();
    // With bounds of -0.7 and 0.7 and a minimum of 0.3, -0.5 fits, while 0.1 lies in the range but
    // is too small. Unsigned ranges have a minimum of 0, which makes the last condition true for
    // them.
    return value >= expected.lo && value <= expected.hi && std::abs(value) >= expected.minMagnitude;
}

TEST(Recipes, EachRecipeSetsItsValuesInOrderWithinTheirRangesAndNothingElse)
{
    for (const auto& c : recipeCases())
    {
        SCOPED_TRACE("recipe " + std::to_string(c.id));
        int octaveSet = 0;
        for (int seed = 0; seed < 300; ++seed)
        {
            auto random = tq::seededRandom(seed);
            const auto recipe = c.build(random);
            ASSERT_EQ(recipe.id, c.id);
            // A second source with the same seed gives makeRecipe the same draws as the direct
            // call, so both have to take the same optional branches and store equally many
            // entries.
            auto again = tq::seededRandom(seed);
            EXPECT_EQ(tq::makeRecipe(c.id, again).entries.size(), recipe.entries.size());

            // The octave of the filter sweep is the only optional entry.
            size_t e = 0;
            for (const auto& expected : c.values)
            {
                // When the octave is absent the expectation is passed over without moving e, so
                // the next entry is still matched with the right expectation. The size is tested
                // first because e may already be past the last entry.
                if (juce::String(expected.id) == "OCTAVE" &&
                    (e == recipe.entries.size() || recipe.entries[e].parameterID != "OCTAVE"))
                    continue;
                // Has to stop the test, as the lines below index the entries with e.
                ASSERT_LT(e, recipe.entries.size()) << expected.id << " missing";
                ASSERT_EQ(recipe.entries[e].parameterID, juce::String(expected.id));
                EXPECT_TRUE(fits(expected, recipe.entries[e].value))
                    << expected.id << " = " << recipe.entries[e].value;
                octaveSet += juce::String(expected.id) == "OCTAVE" ? 1 : 0;
                ++e;
            }
            // The walk must use up the whole list; a leftover entry would mean that the recipe
            // sets something the table does not know.
            EXPECT_EQ(e, recipe.entries.size()) << "an unexpected entry";
        }
        // An octave in 60 percent of 300 seeds is 180, with 24 allowed either way.
        if (c.id == tq::Recipe::filterSweep)
            EXPECT_NEAR(octaveSet / 300.0, 0.6, 0.08);
    }
}

TEST(Recipes, CurvesSpectraAndStepsBelongToTheirRecipes)
{
    int sweepCurves = 0;
    for (int seed = 0; seed < 300; ++seed)
    {
        for (int id = 1; id <= 7; ++id)
        {
            // Each recipe starts from a fresh source, so its result depends on the seed alone and
            // not on the recipes built before it.
            auto random = tq::seededRandom(seed);
            const auto recipe = tq::makeRecipe(id, random);
            const bool sweep = id == tq::Recipe::filterSweep;
            // The sweep gives LFO 1 either the sine or a wobbled sine curve.
            EXPECT_EQ(sweep, recipe.lfoWave[0] == 0 || !recipe.lfoCurve[0].empty()) << id;
            // The check above also accepts a recipe with both the sine and a curve, so that
            // combination is ruled out here.
            EXPECT_FALSE(recipe.lfoWave[0] == 0 && !recipe.lfoCurve[0].empty());
            sweepCurves += sweep && !recipe.lfoCurve[0].empty() ? 1 : 0;
            // Comparing two truth values tests both directions: the drive wobble must give LFO 2
            // wave 0 or 1, and no other recipe may do so.
            EXPECT_EQ(id == tq::Recipe::driveWobble, recipe.lfoWave[1] == 0 || recipe.lfoWave[1] == 1) << id;
            // None of the seven recipes gives LFO 3 a wave, so it stays at -1.
            EXPECT_EQ(recipe.lfoWave[2], -1);
            EXPECT_TRUE(recipe.lfoCurve[1].empty() && recipe.lfoCurve[2].empty());

            EXPECT_FALSE(recipe.harmonics[0].set || recipe.harmonics[1].set);
            // Index 2 is the carrier; the fixed modulator 2 recipe is the only one that brings a
            // spectrum.
            EXPECT_EQ(id == tq::Recipe::fixedMod2, recipe.harmonics[2].set) << id;
            EXPECT_EQ(id == tq::Recipe::shaperGate, recipe.stepsSet) << id;
            if (recipe.stepsSet)
                for (const float step : recipe.steps)
                    ASSERT_TRUE(step == 0.0f || step == 1.0f);
        }
    }
    // The wobbled curve is expected in 90 of 300 sweeps, give or take 24.
    EXPECT_NEAR(sweepCurves / 300.0, 0.3, 0.08);
    auto random = tq::seededRandom(1);
    // Identifiers just outside 1 to 7 are accepted: 0 gives a recipe with id 0, and 8 gives one
    // without entries.
    EXPECT_EQ(tq::makeRecipe(0, random).id, 0);
    EXPECT_TRUE(tq::makeRecipe(8, random).entries.empty());
}

// Which parts of a recipe a lock mask lets through, collected as generate
// would collect them.
struct ApplyCase
{
    const char* name;
    int recipeId;
    int mask;
    // Neither this list nor the next has to be complete. Both may name wave parameters such as
    // CAR_WAVE, which come from the recipe's spectrum or LFO waves and not from its entries.
    std::vector<const char*> written;
    std::vector<const char*> held;
    // The value 2, for example, is binary 010 and means the curve of LFO 2 alone.
    int stagedCurves;     // bits of LFO 1..3 whose curve is collected
    bool carrierSpectrum; // whether the carrier's spectrum is collected
    bool steps;
};

TEST(Recipes, ApplyingARecipeLetsThroughWhatTheLocksAllow)
{
    // A lock removes single values, not the whole recipe. With the carrier locked, recipe 4 still
    // sets modulator 2 but loses FM_ALGO, which any operator lock holds; with the global group
    // locked, FM_ALGO still gets through and only values such as DRIVE are held. Envelopes follow
    // their operator: locking modulator 1 also holds ENV1_D, while ENV2_D and ENV3_D pass.
    const std::vector<ApplyCase> cases{
        { "formant voice, carrier locked",
          4,
          1 << 2,
          { "MOD2_KB", "MOD2_FIXED_FREQ", "MOD2_MULTI", "MOD2_LEVEL" },
          { "CAR_WAVE", "FM_ALGO" },
          0,
          false,
          false },
        { "formant voice, global locked",
          4,
          1 << 9,
          { "CAR_WAVE", "FM_ALGO", "MOD2_LEVEL" },
          {},
          0,
          true,
          false },
        { "filter sweep, lfo locked",
          1,
          1 << 4,
          { "FILT_ON", "FILT_CUTOFF" },
          { "LFO1_DEST1", "LFO1_AMT1", "LFO1_SYNC", "LFO1_RATE", "LFO1_RETRIG", "LFO1_WAVE" },
          0,
          false,
          false },
        { "filter sweep, filter locked",
          1,
          1 << 5,
          { "LFO1_DEST1", "LFO1_WAVE" },
          { "FILT_ON", "FILT_TYPE", "FILT_CUTOFF", "FILT_RES" },
          1,
          false,
          false },
        { "shaper gate, shaper locked",
          5,
          1 << 8,
          {},
          { "SHAPER_ON", "SHAPER_SYNC", "SHAPER_RATE", "SHAPER_DEPTH", "SHAPER_RETRIG" },
          0,
          false,
          false },
        { "shaper gate, unlocked", 5, 0, { "SHAPER_ON", "SHAPER_SYNC" }, {}, 0, false, true },
        { "drive wobble, unlocked", 3, 0, { "LFO2_WAVE", "DRIVE", "FM_ALGO" }, {}, 2, false, false },
        { "drive wobble, global locked",
          3,
          1 << 9,
          { "LFO2_WAVE", "FM_ALGO" },
          { "DRIVE" },
          2,
          false,
          false },
        { "metallic, modulator 1 locked",
          2,
          1 << 0,
          { "MOD2_FINE", "ENV2_D", "ENV3_D", "DISP_AMT" },
          { "FM_ALGO", "MOD1_KB", "MOD1_LEVEL", "ENV1_D" },
          0,
          false,
          false },
        { "fm stack, macros locked",
          6,
          1 << 3,
          { "FM_ALGO", "CAR_COARSE", "CAR_DRIFT" },
          {},
          0,
          false,
          false },
    };

    // One processor serves all cases, because the recipes are only staged and each case clears its
    // staging at the end.
    TarquellProcessor processor;
    PatchGenerator generator{ processor };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto random = tq::seededRandom(5);
        const auto recipe = tq::makeRecipe(c.recipeId, random);

        generator.beginStaging();
        generator.applyRecipe(recipe, c.mask);
        for (const auto* id : c.written)
            EXPECT_TRUE(generator.isStaged(id)) << id;
        for (const auto* id : c.held)
            EXPECT_FALSE(generator.isStaged(id)) << id;
        // Shifting by n brings the bit of LFO n + 1 to the lowest place, so the expected value is
        // tested for all three LFOs, including those that must have no curve.
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(generator.stagedCurve(n).has_value(), ((c.stagedCurves >> n) & 1) != 0)
                << "LFO " << n + 1;
        EXPECT_EQ(generator.hasStagedHarmonics(2), c.carrierSpectrum);
        EXPECT_EQ(generator.hasStagedSteps(), c.steps);

        // A wave the recipe sets comes with exactly that wave's default curve.
        if (c.recipeId == tq::Recipe::driveWobble)
        {
            // getReal returns the staged wave here, which must be the one the recipe chose, and
            // the staged curve is then compared as text with that wave's default.
            const int wave = (int)generator.getReal("LFO2_WAVE");
            EXPECT_EQ(wave, recipe.lfoWave[1]);
            EXPECT_EQ(tq::LFO::curveToString(*generator.stagedCurve(1)),
                      tq::LFO::curveToString(tq::LFO::defaultCurveForWave(wave)));
        }
        // The carrier's spectrum and its switch to the Custom wave belong together, so the wave is
        // checked only in the case where the spectrum got through.
        if (c.recipeId == tq::Recipe::fixedMod2 && c.carrierSpectrum)
            EXPECT_FLOAT_EQ(generator.getReal("CAR_WAVE"), 5.0f); // Custom
        // Drops the collected values so that isStaged in the next case cannot report something
        // left over from this one.
        generator.clearStaged();
    }
}

} // namespace
