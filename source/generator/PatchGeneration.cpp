/*
 * Draws one complete patch step by step and hands each value that the lock mask lets through to a
 * PatchGenerator. Later steps overwrite earlier ones and read them back through getReal(): recipes
 * land on the base values, the shaper and curve defaults fill in around them, and the volume is
 * worked out from the result. The order of the steps therefore fixes both the random sequence and
 * the patch itself. randomize() runs the draw with staging on and then commits it as one undo
 * step. The generator's setters do not look at the lock mask, so the code here tests it before
 * calling them.
 */
#include "core/processor/ParameterIds.h"
#include "core/processor/PluginProcessor.h"
#include "engine/LFODest.h"
#include "generator/GenerationTables.h"
#include "generator/LFOCurveFamilies.h"
#include "generator/LoudnessEstimate.h"
#include "generator/PatchGenerator.h"
#include "generator/ValueDistributions.h"

#include <algorithm>
#include <array>
#include <utility>

// The random patch behind Random, and the target that Mutate moves towards.
// It is not a uniform draw over the parameter ranges: an envelope archetype
// (short and percussive to slow and evolving) picks the ranges, and every
// value comes from a distribution chosen for that parameter, so that most
// patches play. Every draw is made whether or not the lock mask then lets the
// value through, so a lock never changes what the unlocked groups get.

namespace
{
namespace ids = tq::paramIds;
using namespace tq::generation;

// Operators and LFOs share this index: a wave of 5 plays its own spectrum or curve, and lower ones
// are built in.
constexpr int customWave = 5;
constexpr int lfoLockBit = static_cast<int>(LockGroup::lfo);
constexpr int volShaperLockBit = static_cast<int>(LockGroup::volShaper);

// One generation: the generator, its lock mask and its random source, with
// the steps of the patch in the order their draws are made.
class PatchDraw
{
public:
    // The random source is held by reference, so the draws advance the source itself and the next
    // patch continues the sequence instead of repeating it.
    PatchDraw(PatchGenerator& generatorToWrite, int lockMask)
        : generator(generatorToWrite)
        , random(generatorToWrite.randomSource())
        , mask(lockMask)
    {
    }

    void run()
    {
        modulators();
        modulatorLevels();
        // Must come before the envelopes: they and several later steps index their tables with the
        // archetype. The two steps above do not read it.
        archetype = drawArchetype();
        modulatorEnvelopes();
        carrier();
        carrierEnvelopeValues();
        character();
        const bool lowCutoffKept = filter();
        effects();
        pitchEnvelope();
        macros();
        // Runs after filter() because a cutoff route may switch the filter on again, overriding
        // the switch drawn there.
        for (int n = 1; n <= PatchGenerator::numLFOs; ++n)
            globalLfo(n, lowCutoffKept);
        // From here on the steps correct the base patch. The default shaper must know whether a
        // recipe brought steps, the curves must see the final waves, and the volume must see every
        // other value.
        recipes();
        defaultShaper();
        restageDefaultCurves();
        volume();
    }

private:
    float u() { return random.nextFloat(); }
    // nextFloat() lies in 0 to just below 1, so a probability of 0 never succeeds and a
    // probability of 1 always does.
    bool chance(float probability) { return u() < probability; }
    float uniform(Range r) { return tq::randUniform(random, r.lo, r.hi); }
    float uniform(float a, float b) { return tq::randUniform(random, a, b); }
    template <size_t N>
    int weighted(const float (&weights)[N])
    {
        return tq::randWeightedIndex(random, weights, (int)N);
    }
    int weighted(const std::array<float, numCoarse>& weights)
    {
        return tq::randWeightedIndex(random, weights.data(), numCoarse);
    }

    // The value is drawn by the caller before the lock test.
    void set(const juce::String& id, float value)
    {
        if (PatchGenerator::isWritable(id, mask))
            generator.setReal(id, value);
    }
    void setSwitch(const juce::String& id, bool on)
    {
        // Writes the normalised value directly, so unlike set() it needs no conversion from the
        // parameter's real range.
        if (PatchGenerator::isWritable(id, mask))
            generator.setNormalised(id, on ? 1.0f : 0.0f);
    }
    bool locked(int bit) const { return isLocked(mask, bit); }

    void modulators()
    {
        for (int i = 0; i < 2; ++i)
        {
            const auto& id = i == 0 ? ids::modulator1 : ids::modulator2;
            setSwitch(id.on, true);
            const int wave = weighted(operatorWaveWeights);
            set(id.wave, (float)wave);
            if (wave == customWave)
            {
                const auto amplitudes = tq::randomSpectrum(random, tq::SpectrumMode::modulator);
                // The operator index doubles as its lock bit. The spectrum is drawn above this
                // test, so that a locked modulator uses up the same random numbers as an unlocked
                // one.
                if (!locked(i))
                    generator.applyHarmonics(i, amplitudes);
            }
            set(id.coarse, (float)weighted(modulatorCoarseWeights()));
            set(id.fine, tq::randDetuneCents(random));
            set(id.fixedFreq, tq::randLogUniform(random, 50.0f, 4000.0f));
            set(id.multi, (float)(random.nextInt(3) + 3)); // x0.1, x1, x10
            setSwitch(id.kb, true);
        }
    }

    void modulatorLevels()
    {
        // Modulator 1 is silent in 30 of 100 draws. When it comes out louder than modulator 2, the
        // levels are swapped three times out of four: 0.8 and 0.3 then become 0.3 and 0.8.
        float m1 = chance(0.3f) ? 0.0f : tq::randKumaraswamy(random, 0.55f, 1.4f);
        float m2 = tq::randKumaraswamy(random, 0.75f, 0.75f);
        // Modulator 2 usually leads: it is the one most algorithms feed on.
        if (m1 > m2 && chance(0.75f))
            std::swap(m1, m2);
        set(ids::mod1Level, m1);
        set(ids::mod2Level, m2);
    }

    int drawArchetype()
    {
        const float v = u();
        // The widths of the steps are the odds: archetype 0 gets 35%, 1 and 3 get 25% each, 2 gets
        // 10% and 4 gets 5%. The results are not in numerical order: 0.7 gives 3, while 0.9 gives
        // 2.
        return v < 0.35f ? 0 : v < 0.6f ? 1 : v < 0.85f ? 3 : v < 0.95f ? 2 : 4;
    }

    void modulatorEnvelopes()
    {
        // Each row holds the ranges for attack, decay, sustain and release in that order. Both
        // modulators use the same row but draw their own values from it.
        const auto& row = modulatorEnvelope[archetype];
        for (const auto* id : { &ids::modulator1, &ids::modulator2 })
        {
            set(id->envA, uniform(row[0]));
            set(id->envD, uniform(row[1]));
            set(id->envS, uniform(row[2]));
            set(id->envR, uniform(row[3]));
        }
    }

    void carrier()
    {
        const int wave = weighted(operatorWaveWeights);
        set(ids::carWave, (float)wave);
        if (wave == customWave)
        {
            const auto amplitudes = tq::randomSpectrum(random, tq::SpectrumMode::carrier);
            if (!locked(static_cast<int>(LockGroup::carrier)))
                generator.applyHarmonics(2, amplitudes);
        }
        set(ids::carCoarse, (float)weighted(carrierCoarseWeights()));
        set(ids::carFine, tq::randDetuneCents(random));
        setSwitch(ids::carKb, true);
        set(ids::carFixedFreq, 440.0f);
        set(ids::carMulti, 4.0f);
        set(ids::carDrift, chance(0.17f) ? 1.0f : 0.0f);
        set(ids::carNoise, chance(0.89f) ? 0.0f : uniform(0.02f, 0.4f));
        set(ids::carSpread, chance(0.57f) ? 0.0f : uniform(0.3f, 1.0f));
    }

    void carrierEnvelopeValues()
    {
        const auto& row = carrierEnvelope[archetype];
        set(ids::env3A, uniform(row.attack));
        set(ids::env3D, uniform(row.decay));

        // Covers the two fixed cases; a mixed row replaces the value below with full sustain in
        // 60% of draws, none in 24%, and something from 0.1 to 0.9 in the rest.
        float sustain = row.sustain == Sustain::full ? 1.0f : 0.0f;
        if (row.sustain == Sustain::mixed)
        {
            const float v = u();
            sustain = v < 0.6f ? 1.0f : v < 0.84f ? 0.0f : uniform(0.1f, 0.9f);
        }
        set(ids::env3S, sustain);

        float release;
        if (row.skewedRelease)
        {
            // Leans strongly towards short releases on a scale of 0 to 8, then is clamped to the
            // row's range. With a range of 0.5 to 3, a k of 5 becomes 3 and a k of 0.1 becomes
            // 0.5.
            const float k = 8.0f * tq::randKumaraswamy(random, 0.4f, 3.7f);
            release = k < row.release.lo ? row.release.lo : std::min(row.release.hi, k);
        }
        else
        {
            release = uniform(row.release);
        }
        set(ids::env3R, release);
    }

    // Mixes drawn values with fixed ones that put the patch in a known state. Recipes run later
    // and may write over either kind.
    void character()
    {
        set(ids::fmAlgo, (float)weighted(algorithmWeights));
        setSwitch(ids::xorOn, chance(0.065f));
        setSwitch(ids::sync, false);
        set(ids::macroTime, 0.5f);

        set(ids::octave, drawOctave());

        const bool monoDraw = chance(0.35f); // always drawn
        // Only archetypes 1 and 3 can become mono, and then in 35% of draws.
        setSwitch(ids::mono, (archetype == 1 || archetype == 3) && monoDraw);
        setSwitch(ids::retrig, true);
        setSwitch(ids::shaperOn, false);
        set(ids::tremor, 0.0f);
        set(ids::vein, 0.0f);
        set(ids::flux, 0.0f);
    }

    // One draw walks up cumulative limits: half the patches stay at 0, one octave down or up gets
    // 15% each, two octaves 7.5% each and three 2% each. The last 1% is split between -4 and 4 by
    // a second draw.
    float drawOctave()
    {
        const float v = u();
        if (v < 0.5f)
            return 0.0f;
        if (v < 0.65f)
            return -1.0f;
        if (v < 0.8f)
            return 1.0f;
        if (v < 0.875f)
            return -2.0f;
        if (v < 0.95f)
            return 2.0f;
        if (v < 0.97f)
            return -3.0f;
        if (v < 0.99f)
            return 3.0f;
        return random.nextBool() ? -4.0f : 4.0f;
    }

    // Returns whether a cutoff below 150 Hz was kept, so that LFO 1 must open it.
    bool filter()
    {
        setSwitch(ids::filtOn, chance(0.6f));
        const int type = weighted(filterTypeWeights);
        set(ids::filtType, (float)type);

        auto [cutoff, resonance] = tq::randCutoff(random);
        // Drawn even when it goes unused. Whether it is needed depends on the lock mask, so
        // drawing it only in that branch would shift all later values.
        const float alternative = tq::randLogUniform(random, 300.0f, 8000.0f);
        // Stays false for a high-pass, whose cutoff is drawn afresh. When the LFOs are locked, the
        // test below sees the slots of the current patch, because globalLfo() has not run yet.
        bool lowCutoffKept = false;
        if (type == 1) // HP
        {
            cutoff = tq::randLogUniform(random, 40.0f, 1500.0f);
        }
        else if (cutoff < 150.0f)
        {
            // A low cutoff is only useful while an LFO sweeps it open.
            if (!locked(lfoLockBit) || generator.anyLfoTargetsCutoff())
                lowCutoffKept = true;
            else
                cutoff = alternative;
        }
        set(ids::filtCutoff, cutoff);
        set(ids::filtRes, resonance);
        return lowCutoffKept;
    }

    // The settings are drawn and written whether or not an effect's switch comes out on, so the
    // number of draws here is constant.
    void effects()
    {
        setSwitch(ids::dlyOn, chance(0.89f));
        set(ids::dlySync, 0.0f);
        set(ids::dlyTime, uniform(0.05f, 0.5f));
        set(ids::dlyFeed, uniform(0.1f, 0.6f));
        set(ids::dlyMix, uniform(0.1f, 0.4f));
        set(ids::dlyDamp, uniform(0.1f, 0.6f));
        set(ids::dlySpread, uniform(0.0f, 0.6f));
        setSwitch(ids::dlyPing, chance(0.3f));

        // The same row also supplies the LFO rates and sync choices in globalLfo(), which ties the
        // reverb and the movement to one archetype.
        const auto& m = motion[archetype];
        setSwitch(ids::revOn, chance(m.reverbChance));
        set(ids::revSize, uniform(0.2f, 0.9f));
        set(ids::revMix, uniform(m.reverbMix));
        set(ids::revDamp, uniform(0.2f, 0.7f));
        set(ids::revWidth, uniform(0.7f, 1.0f));
        set(ids::revPdly, uniform(0.0f, 40.0f));

        setSwitch(ids::liqOn, chance(0.2f));
        set(ids::liqRate, uniform(0.1f, 1.5f));
        set(ids::liqDepth, uniform(0.2f, 0.7f));
        set(ids::liqTone, uniform(0.3f, 0.7f));
        set(ids::liqFeed, uniform(0.0f, 0.4f));
        set(ids::liqMix, uniform(0.2f, 0.5f));

        setSwitch(ids::rubOn, chance(0.15f));
        set(ids::rubTone, uniform(0.3f, 0.7f));
        set(ids::rubStretch, uniform(0.1f, 0.7f));
        set(ids::rubWarp, uniform(0.0f, 0.5f));
        set(ids::rubFeed, uniform(0.0f, 0.4f));
        set(ids::rubMix, uniform(0.2f, 0.5f));
    }

    void pitchEnvelope()
    {
        // Archetypes 0 and 1 together make up 60% of patches. Both branches below draw five
        // values, so the choice does not shift the draws that follow.
        const bool percussive = archetype <= 1;
        setSwitch(ids::penvOn, chance(percussive ? 0.45f : 0.15f));
        // Drawn and written even while off, so switching it on later plays
        // something that suits the patch.
        if (percussive)
        {
            set(ids::penvAmt, uniform(6.0f, 48.0f)); // an upward blip
            set(ids::penvA, uniform(0.0f, 0.005f));
            set(ids::penvD, uniform(0.01f, 0.15f));
            set(ids::penvS, uniform(0.0f, 0.1f));
            set(ids::penvR, uniform(0.01f, 0.1f));
        }
        else
        {
            set(ids::penvAmt, uniform(-12.0f, 12.0f));
            set(ids::penvA, uniform(0.0f, 0.3f));
            set(ids::penvD, uniform(0.05f, 0.5f));
            set(ids::penvS, uniform(0.0f, 0.5f));
            set(ids::penvR, uniform(0.05f, 0.5f));
        }
    }

    // Drive is exactly 1 in 24% of draws and otherwise 1 + 9k with k leaning towards 0: a k of 0.2
    // gives 2.8, and 10 is the upper limit.
    void macros()
    {
        set(ids::drive, chance(0.24f) ? 1.0f : 1.0f + 9.0f * tq::randKumaraswamy(random, 1.0f, 3.5f));
        set(ids::dispAmt, tq::randKumaraswamy(random, 1.0f, 4.0f));
        set(ids::vortex, tq::randNearCentre(random));
        set(ids::plasma, tq::randNearCentre(random));
        set(ids::helix, chance(0.5f) ? 0.0f : 0.65f * tq::randKumaraswamy(random, 1.0f, 2.0f));
        set(ids::porta, chance(0.7f) ? 0.0f : uniform(0.02f, 0.23f));
    }

    void globalLfo(int n, bool lowCutoffKept)
    {
        const auto& m = motion[archetype];
        set(ids::lfoRate(n), uniform(m.lfoRate));
        // Half the LFOs run free; the others take an entry from the archetype's sync list.
        // numLfoSyncs must be at least 1, as nextInt() needs a positive limit.
        if (random.nextBool())
            set(ids::lfoSync(n), 0.0f); // Free
        else
            set(ids::lfoSync(n), (float)m.lfoSyncs[random.nextInt(m.numLfoSyncs)]);
        setSwitch(ids::lfoRetrig(n), chance(0.25f));

        if (chance(0.22f))
        {
            auto curve = tq::randomLfoCurve(random);
            // stageCurve() stores whatever it is given, so the lock has to be tested here. The
            // curve is already drawn by then, which keeps the sequence the same.
            if (!locked(lfoLockBit))
            {
                set(ids::lfoWave(n), (float)customWave);
                generator.stageCurve(n - 1, std::move(curve));
            }
        }
        else
        {
            const int wave = random.nextInt(5); // Sine .. S&H; never SawDn
            if (!locked(lfoLockBit))
            {
                set(ids::lfoWave(n), (float)wave);
                generator.stageCurve(n - 1, tq::LFO::defaultCurveForWave(wave));
            }
        }

        const float routeChance = n == 1 ? 0.65f : 0.3f;
        // A low cutoff forces LFO 1 onto the cutoff with an amount of 0.5 to 1, positive so that
        // it opens the filter. Ordinary routes get an amount between -0.5 and 0.5.
        const bool forced = n == 1 && lowCutoffKept;
        // u() stands left of the || so that it is drawn even when the route is forced; the other
        // way round, that draw would be skipped.
        const bool routed = u() < routeChance || forced;
        if (routed)
        {
            // A routed LFO 1 keeps this destination in 70% of unforced cases, about 0.65 x 0.7 =
            // 45% of patches, before counting picks from the table. LFOs 2 and 3 pick from the
            // table, which must hold at least 15 entries.
            int destination = tq::LFODest::Cutoff;
            if (!forced && (n != 1 || !chance(0.7f)))
                destination = randomLfoDestinations[random.nextInt(15)];
            // With the LFOs locked the new route is not written, so it gives no reason to turn the
            // filter on.
            if (destination == tq::LFODest::Cutoff && !locked(lfoLockBit))
                setSwitch(ids::filtOn, true); // a routed sweep must be heard
            set(ids::lfoDest(n, 1), (float)destination);
            set(ids::lfoAmt(n, 1), forced ? uniform(0.5f, 1.0f) : u() - 0.5f);
        }
        else
        {
            set(ids::lfoDest(n, 1), 0.0f);
            set(ids::lfoAmt(n, 1), 0.0f);
        }

        // Clears the remaining slots, as routes left from the previous patch would otherwise play
        // on in the new one.
        for (int slot = 2; slot <= tq::LFORouting::numSlots; ++slot)
        {
            set(ids::lfoDest(n, slot), 0.0f);
            set(ids::lfoAmt(n, slot), 0.0f);
        }
    }

    void recipes()
    {
        // Walks the archetype's list, subtracting each percentage until the remainder turns
        // negative. With entries of 30 and 20, a start of 40 drops to 10 and then -10, which picks
        // the second; a start of 60 ends at 10 and picks none.
        float remainder = 100.0f * u();
        int chosen = tq::Recipe::none;
        for (const auto& entry : recipeChances[archetype])
        {
            // An entry of none ends the list early, so nothing placed after it can be chosen.
            if (entry.id == tq::Recipe::none)
                break;
            remainder -= entry.percent;
            if (remainder < 0.0f)
            {
                chosen = entry.id;
                break;
            }
        }

        if (chosen != tq::Recipe::none)
        {
            auto recipe = tq::makeRecipe(chosen, random);
            // With the LFOs locked and none sweeping the filter, the sweep's
            // 40..140 Hz cutoff would just muffle the patch.
            if (chosen == tq::Recipe::filterSweep && locked(lfoLockBit) && !generator.anyLfoTargetsCutoff())
            {
                // Only the filter values are dropped. Those drawn by filter() then stand, and the
                // rest of the recipe still applies.
                recipe.removeEntries(ids::filtCutoff);
                recipe.removeEntries(ids::filtRes);
                recipe.removeEntries(ids::filtType);
            }
            generator.applyRecipe(recipe, mask);
        }

        // Independent of the recipe above, so a patch can get both. This one is applied second and
        // wins where the two overlap.
        if (chance(0.17f))
            generator.applyRecipe(tq::recipeShaperGate(random), mask);
    }

    void defaultShaper()
    {
        // Steps brought by a recipe must survive, so the defaults are written only when none are
        // staged. The lock is tested here because neither applyShaperSteps() nor setToDefault()
        // does so.
        if (generator.hasStagedSteps() || locked(volShaperLockBit))
            return;
        generator.applyShaperSteps(tq::VolumeShaper::defaultSteps);
        for (const auto* id : { ids::shaperSync, ids::shaperRate, ids::shaperDepth, ids::shaperRetrig })
            generator.setToDefault(id);
    }

    // A recipe may have changed a wave after the LFOs were drawn; each LFO
    // that is not Custom must play exactly its wave's default curve.
    void restageDefaultCurves()
    {
        if (locked(lfoLockBit))
            return;
        for (int n = 1; n <= PatchGenerator::numLFOs; ++n)
        {
            // getReal() returns the staged wave if there is one, so this sees a recipe's change.
            // Custom LFOs are left alone and keep the curve already staged for them.
            const int wave = (int)generator.getReal(ids::lfoWave(n));
            if (wave != customWave)
                generator.stageCurve(n - 1, tq::LFO::defaultCurveForWave(wave));
        }
    }

    void volume()
    {
        // Every input is read back rather than remembered from its draw. A locked parameter thus
        // counts with its current value and a recipe's change with its new one, so the estimate
        // fits the patch that will sound.
        tq::LoudnessInputs in;
        in.mod1Level = generator.getReal(ids::mod1Level);
        in.mod2Level = generator.getReal(ids::mod2Level);
        in.drive = generator.getReal(ids::drive);
        in.xorOn = generator.getReal(ids::xorOn) > 0.5f;
        in.dispAmt = generator.getReal(ids::dispAmt);
        in.vortex = generator.getReal(ids::vortex);
        in.plasma = generator.getReal(ids::plasma);
        in.helix = generator.getReal(ids::helix);
        in.delayOn = generator.getReal(ids::dlyOn) > 0.5f;
        in.delayMix = generator.getReal(ids::dlyMix);
        in.reverbOn = generator.getReal(ids::revOn) > 0.5f;
        in.reverbMix = generator.getReal(ids::revMix);
        in.filterOn = !(generator.getReal(ids::filtOn) < 0.5f);

        const float gain = tq::balancedVolume(archetype, tq::estimateLoudness(in));
        if (PatchGenerator::isWritable(ids::volume, mask))
            generator.setReal(ids::volume, gain);
    }

    PatchGenerator& generator;
    juce::Random& random;
    const int mask;
    // Index from 0 to 4 into the archetype tables, valid once run() has drawn it.
    int archetype = 0;
};
} // namespace

// The caller must have called beginStaging(). Without it parameters would be applied at once while
// curves were merely stored, and nothing here commits them.
void PatchGenerator::generate(int mask)
{
    PatchDraw(*this, mask).run();
}

void PatchGenerator::randomize(int mask)
{
    flushParameterTree(); // pending values belong to the previous step
    processor->undoManager.beginNewTransaction("Randomize");
    // The old voices and effect tails would otherwise play on into the new sound.
    processor->resetRequested.store(true);
    // Collecting first means that a parameter written by several steps reaches the host once, with
    // its last value. commitStaged() ends the staging and empties the store.
    beginStaging();
    generate(mask);
    commitStaged();
    processor->markModified();
}

void PatchGenerator::applyRecipe(const tq::Recipe& recipe, int mask)
{
    // The plain entries go first, so the waves set below win if a recipe also lists the same wave
    // parameter.
    for (const auto& entry : recipe.entries)
        if (isWritable(entry.parameterID, mask))
            setReal(entry.parameterID, entry.value);

    if (!isLocked(mask, lfoLockBit))
    {
        for (int n = 1; n <= numLFOs; ++n)
        {
            const auto waveID = ids::lfoWave(n);
            const auto& curve = recipe.lfoCurve[(size_t)n - 1];
            const int wave = recipe.lfoWave[(size_t)n - 1];
            // A curve takes precedence over a wave number and turns the LFO to Custom. An empty
            // curve with a negative wave means that the recipe leaves this LFO as it is.
            if (!curve.empty())
            {
                if (isWritable(waveID, mask))
                    setReal(waveID, (float)customWave);
                stageCurve(n - 1, curve);
            }
            else if (wave >= 0)
            {
                if (isWritable(waveID, mask))
                    setReal(waveID, (float)wave);
                stageCurve(n - 1, tq::LFO::defaultCurveForWave(wave));
            }
        }
    }

    const char* waveIDs[] = { ids::mod1Wave, ids::mod2Wave, ids::carWave };
    for (int i = 0; i < numOperators; ++i)
    {
        const auto& set = recipe.harmonics[(size_t)i];
        if (!set.set)
            continue;
        // The spectrum is heard only through the custom wave, so the two are set together.
        if (isWritable(waveIDs[i], mask))
            setReal(waveIDs[i], (float)customWave);
        if (!isLocked(mask, i))
            applyHarmonics(i, set.amplitudes);
    }

    // stepsSet tells a recipe without steps from one whose steps are all zero; the steps alone
    // could not show the difference.
    if (recipe.stepsSet && !isLocked(mask, volShaperLockBit))
        applyShaperSteps(recipe.steps);
}
