/*
 * Builds the Recipe records: an ordered list of parameter values plus optional LFO waves, LFO
 * curves, operator spectra and shaper steps, with nothing written to the processor here.
 * makeRecipe picks one recipe function, which fills a RecipeBuilder and moves the record out. All
 * draws come from the one juce::Random passed in, so adding, removing or reordering a draw changes
 * the values that follow it for the same seed. LFO identifiers count from 1 but the record's
 * arrays from 0, so LFO 1 is lfoWave[0].
 */
#include "generator/Recipes.h"

#include "core/processor/ParameterIds.h"
#include "engine/LFODest.h"
#include "generator/LFOCurveFamilies.h"
#include "generator/ValueDistributions.h"

#include <algorithm>

namespace tq
{
namespace
{
namespace ids = paramIds;

// Takes exactly one draw whatever the outcome. nextFloat lies in 0..1 with 1 excluded, so a
// probability of 0 never succeeds and 1 always does.
bool chance(juce::Random& random, float probability)
{
    return random.nextFloat() < probability;
}

struct RecipeBuilder
{
    Recipe recipe;

    explicit RecipeBuilder(int id) { recipe.id = id; }
    // Appends without looking for an earlier entry, so a parameter may occur twice; the later
    // entry then wins in valueOf.
    void set(const juce::String& parameterID, float value)
    {
        recipe.entries.push_back({ parameterID, value });
    }
};
} // namespace

void Recipe::removeEntries(const juce::String& parameterID)
{
    // remove_if closes the gaps while keeping the remaining entries in order, which matters
    // because they are applied in order.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return e.parameterID == parameterID; }),
                  entries.end());
}

float Recipe::valueOf(const juce::String& parameterID, float fallback) const
{
    // Searched from the back so that the answer agrees with applying the entries in order, where a
    // later value overwrites an earlier one.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
        if (e->parameterID == parameterID)
            return e->value;
    return fallback;
}

bool Recipe::has(const juce::String& parameterID) const
{
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& e) { return e.parameterID == parameterID; });
}

Recipe recipeFilterSweep(juce::Random& random)
{
    RecipeBuilder r(Recipe::filterSweep);
    r.set(ids::filtOn, 1.0f);
    r.set(ids::filtType, 0.0f); // LP
    r.set(ids::filtCutoff, randLogUniform(random, 40.0f, 140.0f));
    r.set(ids::filtRes, randUniform(random, 0.55f, 0.9f));

    r.set(ids::lfoDest(1, 1), (float)LFODest::Cutoff);
    r.set(ids::lfoAmt(1, 1), randUniform(random, 0.5f, 1.0f));
    static constexpr int syncs[] = { 4, 5, 6, 7 }; // 1 bar, 1/2, 1/4, 1/8
    // The table holds choice indices, not divisions; index 0 (Free) is not among them, so this
    // sweep is tempo-synced.
    r.set(ids::lfoSync(1), (float)syncs[random.nextInt(4)]);
    r.set(ids::lfoRate(1), randUniform(random, 0.5f, 5.0f));
    r.set(ids::lfoRetrig(1), random.nextBool() ? 1.0f : 0.0f);

    // In the other 40 % no octave entry exists at all, so the recipe has no say in the octave,
    // which differs from asking for 0.
    if (chance(random, 0.6f))
        r.set(ids::octave, random.nextBool() ? -1.0f : -2.0f);

    // Exactly one of the two is filled in: a curve leaves lfoWave[0] at -1, and the plain sine
    // leaves the curve empty.
    if (chance(random, 0.3f))
        r.recipe.lfoCurve[0] = wobbleSineCurve(random);
    else
        r.recipe.lfoWave[0] = 0; // Sine
    // A member of a local object is not moved implicitly on return; without std::move the entry
    // and curve vectors would be copied.
    return std::move(r.recipe);
}

Recipe recipeMetallic(juce::Random& random)
{
    RecipeBuilder r(Recipe::metallic);
    r.set(ids::fmAlgo, 3.0f); // Ring
    r.set(ids::mod1Kb, 0.0f);
    // Drawn evenly in pitch rather than in hertz: the middle of the draw lands near 1265 Hz, the
    // geometric mean of 400 and 4000, not at 2200.
    r.set(ids::mod1FixedFreq, randLogUniform(random, 400.0f, 4000.0f));
    r.set(ids::mod1Multi, 4.0f); // x1
    r.set(ids::mod1Level, randUniform(random, 0.3f, 0.7f));
    r.set(ids::mod2Coarse, (float)random.nextInt(16));
    // The sign has its own statement because C++ does not fix which operand of a product is
    // evaluated first. With both draws in one expression, a seed could give different patches on
    // different compilers.
    const float sign = randSign(random);
    r.set(ids::mod2Fine, sign * randUniform(random, 20.0f, 90.0f));
    r.set(ids::mod2Level, randUniform(random, 0.3f, 0.65f));
    r.set(ids::dispAmt, randUniform(random, 0.15f, 0.45f));
    // Zero sustain on all three envelopes lets the sound die away over the drawn decay even while
    // a key is held. Envelopes 1 and 2 get no attack or release entry.
    r.set(ids::env3A, randUniform(random, 0.0f, 0.005f));
    r.set(ids::env3D, randUniform(random, 1.2f, 3.0f));
    r.set(ids::env3S, 0.0f);
    r.set(ids::env3R, randUniform(random, 1.0f, 3.0f));
    r.set(ids::env1D, randUniform(random, 0.8f, 2.5f));
    r.set(ids::env1S, 0.0f);
    r.set(ids::env2D, randUniform(random, 0.8f, 2.5f));
    r.set(ids::env2S, 0.0f);
    return std::move(r.recipe);
}

Recipe recipeDriveWobble(juce::Random& random)
{
    RecipeBuilder r(Recipe::driveWobble);
    r.set(ids::fmAlgo, 4.0f); // Feedback
    r.set(ids::mod2Level, randUniform(random, 0.3f, 0.6f));
    r.set(ids::drive, randUniform(random, 2.5f, 6.0f));
    r.set(ids::lfoDest(2, 1), (float)LFODest::Plasma);
    // Drawn before the amount, in a separate statement, to keep the order of the two draws fixed.
    const float sign = randSign(random);
    r.set(ids::lfoAmt(2, 1), sign * randUniform(random, 0.3f, 0.7f));
    // Both branches write the sync, but only the synced one takes a further draw, giving index 6,
    // 7 or 8.
    if (chance(random, 0.6f))
        r.set(ids::lfoSync(2), (float)(6 + random.nextInt(3))); // 1/4, 1/8, 1/16
    else
        r.set(ids::lfoSync(2), 0.0f); // Free
    r.set(ids::lfoRate(2), randUniform(random, 3.0f, 8.0f));
    r.recipe.lfoWave[1] = random.nextBool() ? 0 : 1; // Sine or Tri
    return std::move(r.recipe);
}

Recipe recipeFixedMod2(juce::Random& random)
{
    RecipeBuilder r(Recipe::fixedMod2);
    // Two or three peaks, both within the carrier's limit of three, so formantSpectrum uses the
    // count as given.
    const int peaks = random.nextInt(2) + 2;
    auto& carrier = r.recipe.harmonics[2];
    carrier.amplitudes = formantSpectrum(random, SpectrumMode::carrier, peaks);
    // The spectrum counts only with this flag; an all-zero array alone could not be told from one
    // left unset.
    carrier.set = true;

    r.set(ids::fmAlgo, random.nextBool() ? 0.0f : 1.0f); // Series or Parallel
    r.set(ids::mod2Kb, 0.0f);
    static constexpr float formants[] = { 270, 390, 530, 660, 730, 850, 1090, 1220, 1840, 2290 };
    // The bound must match the table's length: a larger one would read past its end, a smaller one
    // would never reach the last formants.
    r.set(ids::mod2FixedFreq, formants[random.nextInt(10)]);
    r.set(ids::mod2Multi, 4.0f); // x1
    r.set(ids::mod2Level, randUniform(random, 0.15f, 0.45f));
    return std::move(r.recipe);
}

Recipe recipeShaperGate(juce::Random& random)
{
    RecipeBuilder r(Recipe::shaperGate);
    r.set(ids::shaperOn, 1.0f);
    // In percent per note division: never Free, 1/1, 1/32 or 1/16T, whose
    // gates are too slow or too fast to hear as a rhythm.
    static constexpr float syncWeights[] = { 0, 0, 5, 30, 35, 20, 0, 5, 5, 0 };
    // The weights add up to 100 and the position in the table is the choice index, so index 4
    // comes up 35 % of the time and a zero weight is never picked. A new division needs a new
    // weight and a new count.
    r.set(ids::shaperSync, (float)randWeightedIndex(random, syncWeights, 10));
    r.set(ids::shaperRate, randUniform(random, 2.0f, 10.0f));
    r.set(ids::shaperDepth, randUniform(random, 0.7f, 1.0f));
    r.set(ids::shaperRetrig, random.nextBool() ? 1.0f : 0.0f);
    r.recipe.steps = randomGatePattern(random);
    r.recipe.stepsSet = true;
    return std::move(r.recipe);
}

Recipe recipeFmStack(juce::Random& random)
{
    RecipeBuilder r(Recipe::fmStack);
    r.set(ids::fmAlgo, 5.0f); // Mix
    r.set(ids::carCoarse, 1.0f);
    // Whole ratios over a carrier at 1 keep the sidebands on the harmonic series. Each bound
    // passed to nextInt below is the length of its table.
    static constexpr int mod1Ratios[] = { 2, 3, 4 };
    static constexpr int mod2Ratios[] = { 2, 4, 6, 8 };
    r.set(ids::mod1Coarse, (float)mod1Ratios[random.nextInt(3)]);
    r.set(ids::mod2Coarse, (float)mod2Ratios[random.nextInt(4)]);
    r.set(ids::mod1Level, randUniform(random, 0.35f, 0.8f));
    r.set(ids::mod2Level, randUniform(random, 0.35f, 0.8f));
    r.set(ids::env1A, randUniform(random, 0.005f, 0.08f));
    r.set(ids::env1D, randUniform(random, 0.3f, 1.0f));
    r.set(ids::env1S, randUniform(random, 0.5f, 0.9f));
    r.set(ids::env1R, randUniform(random, 0.3f, 1.5f));
    // Modulator envelope 2 takes at least 0.8 to rise while envelope 1 is done within 0.08, so its
    // part of the timbre swells in after the note has started.
    r.set(ids::env2A, randUniform(random, 0.8f, 2.5f));
    r.set(ids::env2D, randUniform(random, 0.5f, 2.0f));
    r.set(ids::env2S, randUniform(random, 0.6f, 1.0f));
    r.set(ids::env2R, randUniform(random, 0.8f, 3.0f));
    r.set(ids::carSpread, randUniform(random, 0.4f, 1.0f));
    r.set(ids::carDrift, 1.0f);
    return std::move(r.recipe);
}

Recipe recipeFixedMod1(juce::Random& random)
{
    RecipeBuilder r(Recipe::fixedMod1);
    // Weighted 70 to 30 towards Series, unlike recipeFixedMod2, which splits the two evenly.
    r.set(ids::fmAlgo, chance(random, 0.7f) ? 0.0f : 1.0f); // Series or Parallel
    r.set(ids::mod1Kb, 0.0f);
    r.set(ids::mod1FixedFreq, randLogUniform(random, 100.0f, 600.0f));
    // Scales the frequency entry above: a drawn 250 becomes 2.5 Hz. The two entries only make
    // sense together.
    r.set(ids::mod1Multi, 2.0f); // x0.01: 1..6 Hz
    r.set(ids::mod1Level, randUniform(random, 0.25f, 0.6f));
    return std::move(r.recipe);
}

// Only the chosen recipe draws from the random source. An unknown identifier draws nothing and
// returns a record with id none and no entries.
Recipe makeRecipe(int id, juce::Random& random)
{
    switch (id)
    {
        case Recipe::filterSweep:
            return recipeFilterSweep(random);
        case Recipe::metallic:
            return recipeMetallic(random);
        case Recipe::driveWobble:
            return recipeDriveWobble(random);
        case Recipe::fixedMod2:
            return recipeFixedMod2(random);
        case Recipe::shaperGate:
            return recipeShaperGate(random);
        case Recipe::fmStack:
            return recipeFmStack(random);
        case Recipe::fixedMod1:
            return recipeFixedMod1(random);
        default:
            return {};
    }
}

} // namespace tq
