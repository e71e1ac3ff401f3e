/*
 * Brings a saved state tree up to the current schema in place by running a table of conversion
 * steps over it. migrateStateTree reads the stored version, picks the first step from it, runs the
 * rest in order and stamps the result; a version above the current one skips all of this. The
 * steps look up PARAM children by id and append new ones with addParamChild. Their order matters:
 * curves are built from wave parameters that an earlier step may have added, and an old table is
 * dropped only where a curve exists by then.
 */
#include "core/base/StateMigration.h"

#include "core/base/PluginLog.h"
#include "core/base/StateIdentifiers.h"
#include "engine/LFO.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <iterator>

namespace tq
{
namespace
{

// The steps spell parameter identifiers as the schemas they convert wrote
// them, not through the layout's identifier constants: a step must keep
// reading and writing what its schema held even if a parameter is renamed
// later (which would need a step of its own).

// Old operator pitches were semitones relative to middle C.
constexpr double middleCHz = 261.6255653;
constexpr int numGlobalLFOs = 3;
constexpr int numLFOSlots = 8;

// Stored numbers come from outside: a "nan", "inf" or overflowing text must
// not leak into anything computed from it.
double storedNumber(const juce::var& value, double fallback)
{
    const auto number = static_cast<double>(value);
    return std::isfinite(number) ? number : fallback;
}

bool isParamWithId(const juce::ValueTree& child, const juce::String& id)
{
    return child.hasType(stateIds::paramType) && child[stateIds::id].toString() == id;
}

juce::ValueTree findFirstParam(const juce::ValueTree& state, const juce::String& id)
{
    for (const auto& child : state)
        if (isParamWithId(child, id))
            return child;
    return {};
}

// Searches from the end, so that of several entries with the same id the last one counts. The
// modulator values are read this way, the carrier octave and the LFO waves through findFirstParam.
juce::ValueTree findLastParam(const juce::ValueTree& state, const juce::String& id)
{
    for (int i = state.getNumChildren(); --i >= 0;)
        if (isParamWithId(state.getChild(i), id))
            return state.getChild(i);
    return {};
}

bool hasParam(const juce::ValueTree& state, const juce::String& id)
{
    return findFirstParam(state, id).isValid();
}

// A missing parameter and an unreadable value both read as the fallback.
double paramValueOr(const juce::ValueTree& param, double fallback)
{
    return param.isValid() ? storedNumber(param[stateIds::value], fallback) : fallback;
}

double roundToTenth(double value)
{
    return std::round(value * 10.0) / 10.0;
}

// Builds the name of a root property, such as "lfo2Curve"; lfoParamId below builds the id of a
// PARAM child, such as "LFO2_RATE".
juce::String lfoAttribute(int lfo, const char* suffix)
{
    return "lfo" + juce::String(lfo) + suffix;
}

juce::String lfoParamId(int lfo, const juce::String& word)
{
    return "LFO" + juce::String(lfo) + "_" + word;
}

void addRatioParameters(juce::ValueTree& state, const juce::String& prefix, int coarse, double fine,
                        double fixedFrequency)
{
    addParamChild(state, prefix + "_COARSE", coarse);
    addParamChild(state, prefix + "_FINE", fine);
    addParamChild(state, prefix + "_FIXED_FREQ", fixedFrequency);
}

void migrateModulatorPitch(juce::ValueTree& state, const juce::String& prefix)
{
    const auto storedPitch = paramValueOr(findLastParam(state, prefix + "_PITCH"), 0.0);
    // The old pitch was a float; not every finite double fits one.
    const auto pitch = (float)juce::jlimit((double)-FLT_MAX, (double)FLT_MAX, storedPitch);
    const bool keyboard = paramValueOr(findLastParam(state, prefix + "_KB"), 1.0) > 0.5;
    // Twelve semitones double the frequency. Pitch 7 gives about 1.498, which frequencyToRatio
    // turns into coarse 2 and -500 cents, because 2 is nearer than 1 on the logarithmic scale.
    const double multiple = std::pow(2.0, pitch / 12.0);

    if (keyboard)
    {
        const auto ratio = frequencyToRatio(multiple);
        addRatioParameters(state, prefix, ratio.coarse, roundToTenth(ratio.cents), 440.0);
    }
    else
    {
        // With the keyboard flag off the pitch becomes an absolute frequency: -12 gives 0.5 *
        // 261.63 = 130.81 Hz, while -48 would give 16.35 Hz and is raised to 20. A multiple that
        // overflowed to infinity ends at 16000.
        const auto frequency = (float)juce::jlimit(20.0, 16000.0, multiple * middleCHz);
        addRatioParameters(state, prefix, 1, 0.0, frequency);
    }
    addParamChild(state, prefix + "_MULTI", 4.0);
}

void migrateCarrierOctave(juce::ValueTree& state)
{
    const auto octave = std::trunc(paramValueOr(findFirstParam(state, "CAR_OCTAVE"), 0.0));
    const auto ratio = frequencyToRatio(std::pow(2.0, octave));

    // Octave -1 is exactly the ratio 0.5, so coarse 0 and 0 cents. Octave -2 lies 1200 cents below
    // that and is limited to -1000.
    addRatioParameters(state, "CAR", ratio.coarse, roundToTenth(juce::jlimit(-1000.0, 1000.0, ratio.cents)),
                       440.0);
    addParamChild(state, "CAR_KB", 1.0);
    addParamChild(state, "CAR_NOISE", 0.0);
    addParamChild(state, "CAR_SPREAD", 0.0);
}
} // namespace

int readSchemaVersion(const juce::ValueTree& state)
{
    if (!state.hasProperty(stateIds::schemaVersion))
        return 1;

    // Limited before the cast because converting a double outside int's range is undefined. A
    // fraction is cut off, so 6.9 reads as 6.
    const auto stored = storedNumber(state[stateIds::schemaVersion], 1.0);
    return (int)std::trunc(juce::jlimit((double)INT_MIN, (double)INT_MAX, stored));
}

RatioAndCents frequencyToRatio(double x)
{
    // Starts from ratio 0.5 (coarse 0); the loop replaces it when a whole ratio is nearer.
    RatioAndCents result{ 0, 0.0 };
    double bestDistance = std::abs(std::log2(x / 0.5));
    // Written as a negation so that NaN is caught along with infinity. No k can then beat the 1e9,
    // since its distance is infinite or NaN too, and coarse stays 1.
    if (!(bestDistance < 1e9))
    {
        result.coarse = 1;
        bestDistance = 1e9;
    }

    for (int k = 1; k <= 48; ++k)
    {
        const double distance = std::abs(std::log2(x / k));
        // For x = 1.5 the distances are 1.585 to 0.5, 0.585 to 1 and 0.415 to 2, so coarse ends as
        // 2 with about -498 cents.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            result.coarse = k;
        }
    }

    const double ratio = result.coarse == 0 ? 0.5 : (double)result.coarse;
    const double cents = std::log2(x / ratio) * 1200.0;
    result.cents = std::isfinite(cents) ? cents : 0.0;
    return result;
}

// Does not look for an existing entry, so a second call with the same id leaves two. The steps
// that use it test for a marker parameter first.
void addParamChild(juce::ValueTree& state, const juce::String& id, double value)
{
    juce::ValueTree param(stateIds::paramType);
    param.setProperty(stateIds::id, id, nullptr);
    param.setProperty(stateIds::value, value, nullptr);
    state.appendChild(param, nullptr);
}

void migrateOperatorPitch(juce::ValueTree& state)
{
    // A state that already has ratio parameters was written after the switch.
    if (hasParam(state, "MOD1_COARSE"))
        return;

    migrateModulatorPitch(state, "MOD1");
    migrateModulatorPitch(state, "MOD2");
    migrateCarrierOctave(state);
}

void addDefaultLFOParameters(juce::ValueTree& state)
{
    // LFO1_RATE stands for the whole set: when it exists, none of the others is checked or added.
    // Otherwise each of the three LFOs gets 4 + 8 * 2 = 20 entries, 60 in total.
    if (hasParam(state, "LFO1_RATE"))
        return;

    for (int n = 1; n <= numGlobalLFOs; ++n)
    {
        addParamChild(state, lfoParamId(n, "RATE"), 1.0);
        addParamChild(state, lfoParamId(n, "WAVE"), 0.0);
        addParamChild(state, lfoParamId(n, "SYNC"), 3.0);
        addParamChild(state, lfoParamId(n, "RETRIG"), 0.0);
        for (int slot = 1; slot <= numLFOSlots; ++slot)
        {
            addParamChild(state, lfoParamId(n, "DEST" + juce::String(slot)), 0.0);
            addParamChild(state, lfoParamId(n, "AMT" + juce::String(slot)), 0.0);
        }
    }
}

void renameMacroParameters(juce::ValueTree& state)
{
    // The loop variable is a copy of a handle to shared data, so a rename through it changes the
    // state itself.
    for (auto child : state)
    {
        if (isParamWithId(child, "CORTEX"))
            child.setProperty(stateIds::id, "VORTEX", nullptr);
        else if (isParamWithId(child, "ICHOR"))
            child.setProperty(stateIds::id, "HELIX", nullptr);
    }
}

void removeLFOVelocityParameters(juce::ValueTree& state)
{
    // Counts down so that removing a child does not shift the ones still to be visited.
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        const auto child = state.getChild(i);
        for (int n = 1; n <= numGlobalLFOs; ++n)
        {
            if (isParamWithId(child, lfoParamId(n, "VEL")))
            {
                state.removeChild(i, nullptr);
                break;
            }
        }
    }
}

void buildLFOCurvesFromWaves(juce::ValueTree& state)
{
    constexpr int customWave = 5;
    constexpr int lastWave = 6;

    for (int n = 1; n <= numGlobalLFOs; ++n)
    {
        // Range-checked before the conversion to int so that a huge stored
        // number cannot overflow it.
        const auto wave = std::trunc(paramValueOr(findFirstParam(state, lfoParamId(n, "WAVE")), 0.0));
        // The custom wave gets no curve here, so dropLegacyLFOTables keeps its table unless a
        // curve property is already present. A missing wave reads as 0 and gets that wave's curve.
        if (wave < 0.0 || wave > lastWave || (int)wave == customWave)
            continue;

        const auto points = LFO::defaultCurveForWave((int)wave);
        state.setProperty(lfoAttribute(n, "Curve"), LFO::curveToString(points), nullptr);
    }
}

void dropLegacyLFOTables(juce::ValueTree& state)
{
    for (int n = 1; n <= numGlobalLFOs; ++n)
    {
        const juce::Identifier table = lfoAttribute(n, "Table");
        if (state.hasProperty(lfoAttribute(n, "Curve")) && state.hasProperty(table))
            state.removeProperty(table, nullptr);
    }
}

void addShaperRetrigParameter(juce::ValueTree& state)
{
    if (!hasParam(state, "SHAPER_RETRIG"))
        addParamChild(state, "SHAPER_RETRIG", 0.0);
}

int migrateStateTree(juce::ValueTree& state)
{
    const int stored = readSchemaVersion(state);
    if (stored > currentSchemaVersion)
    {
        PluginLog::instance().log(
            PluginLog::Warn,
            "Loading state from a newer schema (v" + juce::String(stored) + " > v" +
                juce::String(currentSchemaVersion) +
                juce::String(juce::CharPointer_UTF8(
                    ") \xe2\x80\x94 some settings may not apply. Preserving stored version.")));
        return stored;
    }

    using Step = void (*)(juce::ValueTree&);
    // The stored version serves as an index into this table: schema 4 starts at
    // buildLFOCurvesFromWaves, schema 6 runs addShaperRetrigParameter alone and schema 7 runs
    // nothing. A new step therefore goes at the end, together with a higher currentSchemaVersion.
    static constexpr Step steps[] = { migrateOperatorPitch,    addDefaultLFOParameters,
                                      renameMacroParameters,   removeLFOVelocityParameters,
                                      buildLFOCurvesFromWaves, dropLegacyLFOTables,
                                      addShaperRetrigParameter };
    static_assert(std::size(steps) == currentSchemaVersion);

    // Schema 2 brought both the ratio and the LFO parameters; every later
    // schema needs one step fewer. A zero or negative schema runs everything.
    const int firstStep = stored <= 1 ? 0 : stored;
    for (int i = firstStep; i < currentSchemaVersion; ++i)
        steps[i](state);

    state.setProperty(stateIds::schemaVersion, currentSchemaVersion, nullptr);
    return 0;
}

} // namespace tq
