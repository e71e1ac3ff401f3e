/*
 * Builds the full parameter set from which the processor's value tree is constructed: ranges,
 * steps, defaults, choice lists and the names hosts display. Small makers create one JUCE
 * parameter each, group makers collect them into titled groups, and createParameterLayout moves
 * those groups into the layout in a fixed order. Identifiers come from ParameterIds.h, while the
 * meaning of a value is settled here, so changing a range, skew or choice order changes what
 * existing automation stands for. Nothing here reads or writes processor state.
 */
#include "core/processor/ParameterIds.h"
#include "core/processor/PluginProcessor.h"
#include "core/processor/SnappedParameterBool.h"
#include "engine/LFODest.h"

namespace
{
namespace ids = tq::paramIds;

using Range = juce::NormalisableRange<float>;
using Group = juce::AudioProcessorParameterGroup;

// JUCE orders Audio Unit parameters by this hint, lower first, so the named parameters come before
// the internal table entries. Changing a hint can reorder parameters in existing Audio Unit
// sessions.
constexpr int namedVersionHint = 0;
constexpr int internalVersionHint = 1;

// An interval of 0 leaves the value continuous. A skew below 1 gives low values more of the
// control's travel: position p maps to start + (end - start) * p^(1/skew). With 20 to 16000 and
// skew 0.3, the middle position gives about 1605; a skew of 1 would give 8010.
Range range(float start, float end, float interval = 0.0f, float skew = 1.0f)
{
    // The last argument turns symmetric skew off, so the curve is measured from the start of the
    // range and not outwards from its centre.
    return Range(start, end, interval, skew, false);
}

// The default is a real value in the units of the range, not a 0 to 1 position, and has to lie
// inside the range.
std::unique_ptr<juce::AudioParameterFloat>
makeFloatParameter(const juce::String& id, const juce::String& name, Range r, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{ id, namedVersionHint }, name, r,
                                                       defaultValue);
}

// Rebuilds the range from its five plain fields, which would leave behind any custom conversion
// functions. Ranges made by range() have none, so here the copy behaves exactly like its source.
std::unique_ptr<juce::AudioParameterFloat>
makeCutoffParameter(const juce::String& id, const juce::String& name, const Range& r, float defaultValue)
{
    Range copy(r.start, r.end, r.interval, r.skew, r.symmetricSkew);
    return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{ id, namedVersionHint }, name, copy,
                                                       defaultValue);
}

// Builds the same thing as makeFloatParameter, so a change to how float parameters are constructed
// has to be made in both.
std::unique_ptr<juce::AudioParameterFloat>
makeLFORateParameter(const juce::String& id, const juce::String& name, Range r, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{ id, namedVersionHint }, name, r,
                                                       defaultValue);
}

// Both bounds are included: 0 to 5 gives six settings.
std::unique_ptr<juce::AudioParameterInt> makeIntParameter(const juce::String& id, const juce::String& name,
                                                          int minimum, int maximum, int defaultValue)
{
    return std::make_unique<juce::AudioParameterInt>(juce::ParameterID{ id, namedVersionHint }, name, minimum,
                                                     maximum, defaultValue);
}

// The default is an index into the choices. The value tree stores that index, while hosts automate
// index / (count - 1), so the length of a list matters as well as its order. In a list of four,
// index 2 is sent as 0.667; with a fifth entry the same 0.667 would land on index 3.
std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameterS(const juce::String& id,
                                                                 const juce::String& name,
                                                                 const juce::StringArray& choices,
                                                                 int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice>(juce::ParameterID{ id, namedVersionHint }, name,
                                                        choices, defaultIndex);
}

std::unique_ptr<juce::AudioParameterChoice>
makeChoiceParameter(const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
{
    return makeChoiceParameterS(juce::String(id), juce::String(name), choices, defaultIndex);
}

// Every on/off switch in the layout is made here, so they all share one parameter class.
std::unique_ptr<SnappedParameterBool> makeSnappedBoolParameter(const juce::String& id,
                                                               const juce::String& name, bool defaultValue)
{
    return std::make_unique<SnappedParameterBool>(juce::ParameterID{ id, namedVersionHint }, name,
                                                  defaultValue);
}

// The group id is separate from the parameter identifiers but must be unique among the groups. The
// bar is the separator JUCE puts between group names when it writes out a nested path.
std::unique_ptr<Group> makeParameterGroup(const juce::String& id, const juce::String& name)
{
    return std::make_unique<Group>(id, name, "|");
}

// Asks hosts not to offer the parameter for automation. It remains an ordinary member of the value
// tree, so it is still saved, restored and open to listeners.
juce::AudioParameterFloatAttributes internalAttributes()
{
    return juce::AudioParameterFloatAttributes().withAutomatable(false);
}

std::unique_ptr<juce::AudioParameterFloat> makeInternalParameter(const juce::String& id,
                                                                 const juce::String& name, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{ id, internalVersionHint }, name,
                                                       range(0.0f, 1.0f), defaultValue, internalAttributes());
}

// Uses the identifier as the display name too. The group takes ownership of the new parameter.
void addCurveParameter(Group& group, const juce::String& id, float defaultValue)
{
    group.addChild(makeInternalParameter(id, id, defaultValue));
}

// Positions in these lists are what states store, so reordering or inserting entries changes
// existing sounds. The lists are not interchangeable: index 1 is Saw for an operator but Tri for
// an LFO.
const juce::StringArray operatorWaves{ "Sine", "Saw", "Square", "Triangle", "Pulse", "Custom", "Noise" };
const juce::StringArray algorithms{ "Series", "Parallel", "Stack", "Ring", "Feedback", "Mix" };
const juce::StringArray filterTypes{ "LP", "HP", "BP", "Notch" };
// Shared by the delay and the volume shaper, so an edit here affects both. Index 2 means 1/2 here
// but 4 bar in lfoSyncs.
const juce::StringArray noteDivisions{ "Free", "1/1",  "1/2",  "1/4",  "1/8",
                                       "1/16", "1/32", "1/4T", "1/8T", "1/16T" };
const juce::StringArray lfoWaves{ "Sine", "Tri", "Saw", "Sq", "S&H", "Custom", "SawDn" };
const juce::StringArray lfoSyncs{ "Free", "8 bar", "4 bar", "2 bar", "1 bar", "1/2",  "1/4",
                                  "1/8",  "1/16",  "1/32",  "1/4T",  "1/8T",  "1/16T" };

// Helix starts at its lower end, the other three in the middle.
std::unique_ptr<Group> makeMacroGroup()
{
    auto g = makeParameterGroup("macros", "Macros");
    g->addChild(makeFloatParameter(ids::vortex, "Vortex", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter(ids::helix, "Helix", range(0, 1), 0.0f));
    g->addChild(makeFloatParameter(ids::plasma, "Plasma", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter(ids::macroTime, "Time", range(0, 1), 0.5f));
    return g;
}

// Modulators 1 and 2 differ only in their identifiers and numbers.
std::unique_ptr<Group> makeModulatorGroup(int n, const ids::ModulatorIds& id)
{
    // The number only feeds the group id and the displayed names; the identifiers come from the
    // struct. The caller must pair them correctly, or one modulator's controls appear under the
    // other's label.
    const juce::String num(n);
    const juce::String modName = "Mod" + num + " ", envName = "Env" + num + " ";

    auto g = makeParameterGroup("mod" + num, "Modulator " + num);
    g->addChild(makeSnappedBoolParameter(id.on, modName + "On", true));
    // Index 1 is Saw; the carrier starts on index 0, Sine.
    g->addChild(makeChoiceParameterS(id.wave, modName + "Wave", operatorWaves, 1));
    g->addChild(makeFloatParameter(id.pitch, modName + "Pitch", range(-24, 24, 0.01f), 0.0f));
    g->addChild(makeSnappedBoolParameter(id.kb, modName + "KB", true));
    g->addChild(makeFloatParameter(id.level, modName + "Level", range(0, 1), 0.5f));
    g->addChild(makeIntParameter(id.coarse, modName + "Coarse", 0, 48, 1));
    g->addChild(makeFloatParameter(id.fine, modName + "Fine", range(-1000, 1000, 0.1f), 0.0f));
    // The skew places the 440 default about a third of the way along the control; on a linear
    // scale it would sit below 3 percent.
    g->addChild(
        makeFloatParameter(id.fixedFreq, modName + "Fixed Freq", range(20, 16000, 0.0f, 0.3f), 440.0f));
    g->addChild(makeIntParameter(id.multi, modName + "Multi", 0, 5, 4));
    // With skew 0.3 the middle of the attack and decay controls is about 0.5 out of 5, and the
    // middle of release about 0.79 out of 8, leaving fine resolution for short times.
    g->addChild(makeFloatParameter(id.envA, envName + "Attack", range(0, 5, 0.0f, 0.3f), 0.01f));
    g->addChild(makeFloatParameter(id.envD, envName + "Decay", range(0, 5, 0.0f, 0.3f), 0.3f));
    g->addChild(makeFloatParameter(id.envS, envName + "Sustain", range(0, 1), 0.7f));
    g->addChild(makeFloatParameter(id.envR, envName + "Release", range(0, 8, 0.0f, 0.3f), 0.3f));
    return g;
}

// Close to a modulator but not the same set: there is no on switch, level or pitch control, an
// octave selector is added, and drift, noise and spread follow. Its envelope is number 3, and
// sustain defaults to 1.0 where the modulators use 0.7.
std::unique_ptr<Group> makeCarrierGroup()
{
    auto g = makeParameterGroup("carrier", "Carrier");
    g->addChild(makeChoiceParameter(ids::carWave, "Carrier Wave", operatorWaves, 0));
    g->addChild(makeIntParameter(ids::carOctave, "Carrier Octave", -2, 2, 0));
    g->addChild(makeIntParameter(ids::carCoarse, "Carrier Coarse", 0, 48, 1));
    g->addChild(makeFloatParameter(ids::carFine, "Carrier Fine", range(-1000, 1000, 0.1f), 0.0f));
    g->addChild(
        makeFloatParameter(ids::carFixedFreq, "Carrier Fixed Freq", range(20, 16000, 0.0f, 0.3f), 440.0f));
    g->addChild(makeIntParameter(ids::carMulti, "Carrier Multi", 0, 5, 4));
    g->addChild(makeSnappedBoolParameter(ids::carKb, "Carrier KB", true));
    g->addChild(makeFloatParameter(ids::env3A, "Env3 Attack", range(0, 5, 0.0f, 0.3f), 0.01f));
    g->addChild(makeFloatParameter(ids::env3D, "Env3 Decay", range(0, 5, 0.0f, 0.3f), 0.3f));
    g->addChild(makeFloatParameter(ids::env3S, "Env3 Sustain", range(0, 1), 1.0f));
    g->addChild(makeFloatParameter(ids::env3R, "Env3 Release", range(0, 8, 0.0f, 0.3f), 0.3f));
    g->addChild(makeFloatParameter(ids::carDrift, "Carrier Drift", range(0, 1), 0.0f));
    g->addChild(makeFloatParameter(ids::carNoise, "Carrier Noise", range(0, 1), 0.0f));
    g->addChild(makeFloatParameter(ids::carSpread, "Carrier Spread", range(0, 1), 0.0f));
    return g;
}

// Holds single controls without an LFO number, including the XOR, sync and algorithm settings. The
// numbered LFOs have groups of their own, and SYNC here is a different parameter from LFO1_SYNC.
std::unique_ptr<Group> makeLFORoutingGroup()
{
    auto g = makeParameterGroup("lfo", "LFO Routing");
    g->addChild(makeFloatParameter(ids::tremor, "Tremor (Pitch LFO)", range(0, 1), 0.0f));
    g->addChild(makeFloatParameter(ids::vein, "Vein (Filter LFO)", range(0, 1), 0.0f));
    g->addChild(makeFloatParameter(ids::flux, "Flux (Index LFO)", range(0, 1), 0.0f));
    g->addChild(makeSnappedBoolParameter(ids::xorOn, "XOR", false));
    g->addChild(makeSnappedBoolParameter(ids::sync, "Sync", false));
    g->addChild(makeChoiceParameter(ids::fmAlgo, "FM Algorithm", algorithms, 0));
    return g;
}

// The amount runs equally far either side of zero, so its default sits at the centre of the
// control. Sustain defaults to 0, unlike the other three envelopes.
std::unique_ptr<Group> makePitchEnvelopeGroup()
{
    auto g = makeParameterGroup("pitchenv", "Pitch Envelope");
    g->addChild(makeSnappedBoolParameter(ids::penvOn, "Pitch Env On", false));
    g->addChild(makeFloatParameter(ids::penvAmt, "Pitch Env Amount", range(-96, 96, 0.1f), 0.0f));
    g->addChild(makeFloatParameter(ids::penvA, "Pitch Env Attack", range(0, 5, 0.0f, 0.3f), 0.001f));
    g->addChild(makeFloatParameter(ids::penvD, "Pitch Env Decay", range(0, 5, 0.0f, 0.3f), 0.15f));
    g->addChild(makeFloatParameter(ids::penvS, "Pitch Env Sustain", range(0, 1), 0.0f));
    g->addChild(makeFloatParameter(ids::penvR, "Pitch Env Release", range(0, 8, 0.0f, 0.3f), 0.1f));
    return g;
}

// The constant inside the logarithm is (1000 - 20) / (20000 - 20) = 0.04904905, and the resulting
// skew is about 0.23. It is tied to the limits 20 and 20000 passed below: change either and it
// must be worked out again, or the middle moves off 1000 Hz.
std::unique_ptr<Group> makeFilterGroup()
{
    // This skew puts 1000 Hz at the middle of the control.
    const float cutoffSkew = std::log(0.5f) / std::log(0.04904905f);

    auto g = makeParameterGroup("filter", "Filter");
    g->addChild(makeSnappedBoolParameter(ids::filtOn, "Filter On", true));
    g->addChild(makeChoiceParameter(ids::filtType, "Filter Type", filterTypes, 0));
    g->addChild(
        makeCutoffParameter(ids::filtCutoff, "Filter Cutoff", range(20, 20000, 0.0f, cutoffSkew), 20000.0f));
    g->addChild(makeFloatParameter(ids::filtRes, "Filter Resonance", range(0, 1), 0.0f));
    return g;
}

// Delay and reverb share one group. Delay feedback ends at 0.9 and not 1, and the delay time skew
// puts about 0.36 at mid-travel. Pre-delay moves in whole steps, unlike the continuous controls
// around it.
std::unique_ptr<Group> makeEffectsGroup()
{
    auto g = makeParameterGroup("fx", "FX");
    g->addChild(makeSnappedBoolParameter(ids::dlyOn, "Delay On", false));
    g->addChild(makeFloatParameter(ids::dlyTime, "Delay Time", range(0.01f, 2, 0.0f, 0.4f), 0.3f));
    g->addChild(makeChoiceParameter(ids::dlySync, "Delay Sync", noteDivisions, 0));
    g->addChild(makeFloatParameter(ids::dlyFeed, "Delay Feedback", range(0, 0.9f), 0.3f));
    g->addChild(makeFloatParameter(ids::dlyDamp, "Delay Damp", range(0, 1), 0.3f));
    g->addChild(makeFloatParameter(ids::dlyMix, "Delay Mix", range(0, 1), 0.5f));
    g->addChild(makeSnappedBoolParameter(ids::dlyPing, "Delay Ping-Pong", false));
    g->addChild(makeFloatParameter(ids::dlySpread, "Delay Spread", range(0, 1), 0.0f));
    g->addChild(makeSnappedBoolParameter(ids::revOn, "Reverb On", false));
    g->addChild(makeFloatParameter(ids::revSize, "Reverb Size", range(0, 1), 0.3f));
    g->addChild(makeFloatParameter(ids::revDamp, "Reverb Damp", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter(ids::revMix, "Reverb Mix", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter(ids::revWidth, "Reverb Width", range(0, 1), 1.0f));
    g->addChild(makeFloatParameter(ids::revPdly, "Reverb Pre-Delay", range(0, 200, 1.0f), 0.0f));
    return g;
}

// Feed is capped at 0.8, whereas the rubber group's feed reaches 1. The rate skew of 0.5 puts
// about 0.79 at mid-travel.
std::unique_ptr<Group> makeLiquidGroup()
{
    auto g = makeParameterGroup("liquid", "Liquid");
    g->addChild(makeSnappedBoolParameter(ids::liqOn, "Liquid On", false));
    g->addChild(makeFloatParameter(ids::liqRate, "Liquid Rate", range(0.05f, 3, 0.0f, 0.5f), 0.5f));
    g->addChild(makeFloatParameter(ids::liqDepth, "Liquid Depth", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter(ids::liqTone, "Liquid Tone", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter(ids::liqFeed, "Liquid Feed", range(0, 0.8f), 0.2f));
    g->addChild(makeFloatParameter(ids::liqMix, "Liquid Mix", range(0, 1), 0.6f));
    return g;
}

std::unique_ptr<Group> makeRubberGroup()
{
    auto g = makeParameterGroup("rubber", "Rubber");
    g->addChild(makeSnappedBoolParameter(ids::rubOn, "Rubber On", false));
    g->addChild(makeFloatParameter(ids::rubTone, "Rubber Tone", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter(ids::rubStretch, "Rubber Stretch", range(0, 1), 0.3f));
    g->addChild(makeFloatParameter(ids::rubWarp, "Rubber Warp", range(0, 1), 0.0f));
    g->addChild(makeFloatParameter(ids::rubMix, "Rubber Mix", range(0, 1), 0.6f));
    g->addChild(makeFloatParameter(ids::rubFeed, "Rubber Feed", range(0, 1), 0.0f));
    return g;
}

// Takes the LFO number 1 to 3 as the identifiers carry it, while the processor's own LFO arrays
// count from 0. Each call yields 20 parameters: four settings, then a destination and an amount
// for each of eight slots.
std::unique_ptr<Group> makeGlobalLFOGroup(int n)
{
    const juce::String namePrefix = "LFO" + juce::String(n) + " ";

    auto g = makeParameterGroup("glfo" + juce::String(n), "Global LFO " + juce::String(n));
    g->addChild(
        makeLFORateParameter(ids::lfoRate(n), namePrefix + "Rate", range(0.05f, 20, 0.0f, 0.3f), 1.0f));
    g->addChild(makeChoiceParameterS(ids::lfoWave(n), namePrefix + "Wave", lfoWaves, 0));
    g->addChild(makeChoiceParameterS(ids::lfoSync(n), namePrefix + "Sync", lfoSyncs, 0));
    g->addChild(makeSnappedBoolParameter(ids::lfoRetrig(n), namePrefix + "Retrigger", false));

    // Slots count from 1 because the number becomes part of the identifier: LFO 2, slot 3 gives
    // LFO2_DEST3, displayed as "LFO2 Dest3".
    for (int slot = 1; slot <= 8; ++slot)
    {
        const juce::String s(slot);
        // The destination is stored as an index into the engine's name list, so the order of that
        // list is part of saved states too.
        g->addChild(makeChoiceParameterS(ids::lfoDest(n, slot), namePrefix + "Dest" + s,
                                         tq::lfoDestinationNames(), 0));
        g->addChild(
            makeFloatParameter(ids::lfoAmt(n, slot), namePrefix + "Amt" + s, range(-1, 1, 0.01f), 0.0f));
    }
    return g;
}

// Only the shaper's settings are here; its 32 step gains are in the curves group.
std::unique_ptr<Group> makeShaperGroup()
{
    auto g = makeParameterGroup("shaper", "Volume Shaper");
    g->addChild(makeSnappedBoolParameter(ids::shaperOn, "Shaper On", false));
    g->addChild(makeChoiceParameter(ids::shaperSync, "Shaper Sync", noteDivisions, 0));
    g->addChild(makeFloatParameter(ids::shaperRate, "Shaper Rate", range(0.1f, 20, 0.0f, 0.4f), 4.0f));
    g->addChild(makeFloatParameter(ids::shaperDepth, "Shaper Depth", range(0, 1), 0.75f));
    g->addChild(makeSnappedBoolParameter(ids::shaperRetrig, "Shaper Retrig", false));
    return g;
}

// Drive starts at 1, its lowest value, and its skew of 0.5 puts 3.25 at mid-travel. DISP_AMT is
// shown to hosts as HemoFold, so a search for the displayed name will not lead to its identifier.
std::unique_ptr<Group> makeGlobalGroup()
{
    auto g = makeParameterGroup("global", "Global");
    g->addChild(makeFloatParameter(ids::volume, "Volume", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter(ids::drive, "Drive", range(1, 10, 0.01f, 0.5f), 1.0f));
    g->addChild(makeSnappedBoolParameter(ids::mono, "Mono", true));
    g->addChild(makeSnappedBoolParameter(ids::retrig, "Retrigger", true));
    g->addChild(makeFloatParameter(ids::porta, "Portamento", range(0, 1, 0.001f, 0.5f), 0.0f));
    g->addChild(makeFloatParameter(ids::dispAmt, "HemoFold", range(0, 1), 0.0f));
    g->addChild(makeIntParameter(ids::octave, "Octave", -4, 4, 0));
    return g;
}

// Makes four tables of 32 entries, 128 parameters in all. The count has to match the tables they
// mirror, such as the processor's 32-step shaperTable.
std::unique_ptr<Group> makeCurvesGroup()
{
    auto g = makeParameterGroup("curves", "Curves (internal)");

    // The first harmonic defaults to 1 and the rest to 0. Identifiers are padded but names are
    // not: MOD1_H03 is displayed as MOD1_H3. The index must become a juce::String before it is
    // added, since adding an int to the prefix would merely advance the pointer.
    for (const char* prefix : { ids::mod1HarmonicPrefix, ids::mod2HarmonicPrefix, ids::carHarmonicPrefix })
        for (int i = 0; i < 32; ++i)
            g->addChild(makeInternalParameter(ids::tableEntry(prefix, i), prefix + juce::String(i),
                                              i == 0 ? 1.0f : 0.0f));

    // Every step defaults to full gain, the same value the processor's constructor writes into
    // shaperTable.
    for (int i = 0; i < 32; ++i)
        addCurveParameter(*g, ids::shaperStep(i), 1.0f);

    return g;
}
} // namespace

// Runs while the constructor is still initialising apvts, so it is static and must not depend on
// the instance's members, many of which do not exist yet.
juce::AudioProcessorValueTreeState::ParameterLayout TarquellProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The layout takes ownership of each group, and the order of these calls sets the order of the
    // parameters. Moving a group shifts the index of everything after it.
    layout.add(makeMacroGroup());
    layout.add(makeModulatorGroup(1, ids::modulator1));
    layout.add(makeModulatorGroup(2, ids::modulator2));
    layout.add(makeCarrierGroup());
    layout.add(makeLFORoutingGroup());
    layout.add(makePitchEnvelopeGroup());
    layout.add(makeFilterGroup());
    layout.add(makeEffectsGroup());
    layout.add(makeLiquidGroup());
    layout.add(makeRubberGroup());
    // Starts at 1 to match the identifiers; starting at 0 would create LFO0_RATE and leave LFO 3
    // without parameters.
    for (int n = 1; n <= 3; ++n)
        layout.add(makeGlobalLFOGroup(n));
    layout.add(makeShaperGroup());
    layout.add(makeGlobalGroup());
    // Added last, so the internal entries take no index ahead of a named parameter.
    layout.add(makeCurvesGroup());
    return layout;
}
