#include "core/processor/PluginProcessor.h"
#include "core/processor/SnappedParameterBool.h"
#include "engine/LFODest.h"

namespace
{
using Range = juce::NormalisableRange<float>;
using Group = juce::AudioProcessorParameterGroup;

constexpr int namedVersionHint = 0;
constexpr int internalVersionHint = 1;

Range range(float start, float end, float interval = 0.0f, float skew = 1.0f)
{
    return Range(start, end, interval, skew, false);
}

std::unique_ptr<juce::AudioParameterFloat>
makeFloatParameter(const juce::String& id, const juce::String& name, Range r, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{ id, namedVersionHint }, name, r,
                                                       defaultValue);
}

std::unique_ptr<juce::AudioParameterFloat>
makeCutoffParameter(const juce::String& id, const juce::String& name, const Range& r, float defaultValue)
{
    Range copy(r.start, r.end, r.interval, r.skew, r.symmetricSkew);
    return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{ id, namedVersionHint }, name, copy,
                                                       defaultValue);
}

std::unique_ptr<juce::AudioParameterFloat>
makeLFORateParameter(const juce::String& id, const juce::String& name, Range r, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{ id, namedVersionHint }, name, r,
                                                       defaultValue);
}

std::unique_ptr<juce::AudioParameterInt> makeIntParameter(const juce::String& id, const juce::String& name,
                                                          int minimum, int maximum, int defaultValue)
{
    return std::make_unique<juce::AudioParameterInt>(juce::ParameterID{ id, namedVersionHint }, name, minimum,
                                                     maximum, defaultValue);
}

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

std::unique_ptr<SnappedParameterBool> makeSnappedBoolParameter(const juce::String& id,
                                                               const juce::String& name, bool defaultValue)
{
    return std::make_unique<SnappedParameterBool>(juce::ParameterID{ id, namedVersionHint }, name,
                                                  defaultValue);
}

std::unique_ptr<Group> makeParameterGroup(const juce::String& id, const juce::String& name)
{
    return std::make_unique<Group>(id, name, "|");
}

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

void addCurveParameter(Group& group, const juce::String& id, float defaultValue)
{
    group.addChild(makeInternalParameter(id, id, defaultValue));
}

const juce::StringArray operatorWaves{ "Sine", "Saw", "Square", "Triangle", "Pulse", "Custom", "Noise" };
const juce::StringArray algorithms{ "Series", "Parallel", "Stack", "Ring", "Feedback", "Mix" };
const juce::StringArray filterTypes{ "LP", "HP", "BP", "Notch" };
const juce::StringArray noteDivisions{ "Free", "1/1",  "1/2",  "1/4",  "1/8",
                                       "1/16", "1/32", "1/4T", "1/8T", "1/16T" };
const juce::StringArray lfoWaves{ "Sine", "Tri", "Saw", "Sq", "S&H", "Custom", "SawDn" };
const juce::StringArray lfoSyncs{ "Free", "8 bar", "4 bar", "2 bar", "1 bar", "1/2",  "1/4",
                                  "1/8",  "1/16",  "1/32",  "1/4T",  "1/8T",  "1/16T" };

std::unique_ptr<Group> makeMacroGroup()
{
    auto g = makeParameterGroup("macros", "Macros");
    g->addChild(makeFloatParameter("VORTEX", "Vortex", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter("HELIX", "Helix", range(0, 1), 0.0f));
    g->addChild(makeFloatParameter("PLASMA", "Plasma", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter("MACRO_TIME", "Time", range(0, 1), 0.5f));
    return g;
}

// Modulators 1 and 2 differ only in their prefixes and numbers.
std::unique_ptr<Group> makeModulatorGroup(int n)
{
    const juce::String num(n);
    const juce::String mod = "MOD" + num + "_", env = "ENV" + num + "_";
    const juce::String modName = "Mod" + num + " ", envName = "Env" + num + " ";

    auto g = makeParameterGroup("mod" + num, "Modulator " + num);
    g->addChild(makeSnappedBoolParameter(mod + "ON", modName + "On", true));
    g->addChild(makeChoiceParameterS(mod + "WAVE", modName + "Wave", operatorWaves, 1));
    g->addChild(makeFloatParameter(mod + "PITCH", modName + "Pitch", range(-24, 24, 0.01f), 0.0f));
    g->addChild(makeSnappedBoolParameter(mod + "KB", modName + "KB", true));
    g->addChild(makeFloatParameter(mod + "LEVEL", modName + "Level", range(0, 1), 0.5f));
    g->addChild(makeIntParameter(mod + "COARSE", modName + "Coarse", 0, 48, 1));
    g->addChild(makeFloatParameter(mod + "FINE", modName + "Fine", range(-1000, 1000, 0.1f), 0.0f));
    g->addChild(
        makeFloatParameter(mod + "FIXED_FREQ", modName + "Fixed Freq", range(20, 16000, 0.0f, 0.3f), 440.0f));
    g->addChild(makeIntParameter(mod + "MULTI", modName + "Multi", 0, 5, 4));
    g->addChild(makeFloatParameter(env + "A", envName + "Attack", range(0, 5, 0.0f, 0.3f), 0.01f));
    g->addChild(makeFloatParameter(env + "D", envName + "Decay", range(0, 5, 0.0f, 0.3f), 0.3f));
    g->addChild(makeFloatParameter(env + "S", envName + "Sustain", range(0, 1), 0.7f));
    g->addChild(makeFloatParameter(env + "R", envName + "Release", range(0, 8, 0.0f, 0.3f), 0.3f));
    return g;
}

std::unique_ptr<Group> makeCarrierGroup()
{
    auto g = makeParameterGroup("carrier", "Carrier");
    g->addChild(makeChoiceParameter("CAR_WAVE", "Carrier Wave", operatorWaves, 0));
    g->addChild(makeIntParameter("CAR_OCTAVE", "Carrier Octave", -2, 2, 0));
    g->addChild(makeIntParameter("CAR_COARSE", "Carrier Coarse", 0, 48, 1));
    g->addChild(makeFloatParameter("CAR_FINE", "Carrier Fine", range(-1000, 1000, 0.1f), 0.0f));
    g->addChild(
        makeFloatParameter("CAR_FIXED_FREQ", "Carrier Fixed Freq", range(20, 16000, 0.0f, 0.3f), 440.0f));
    g->addChild(makeIntParameter("CAR_MULTI", "Carrier Multi", 0, 5, 4));
    g->addChild(makeSnappedBoolParameter("CAR_KB", "Carrier KB", true));
    g->addChild(makeFloatParameter("ENV3_A", "Env3 Attack", range(0, 5, 0.0f, 0.3f), 0.01f));
    g->addChild(makeFloatParameter("ENV3_D", "Env3 Decay", range(0, 5, 0.0f, 0.3f), 0.3f));
    g->addChild(makeFloatParameter("ENV3_S", "Env3 Sustain", range(0, 1), 1.0f));
    g->addChild(makeFloatParameter("ENV3_R", "Env3 Release", range(0, 8, 0.0f, 0.3f), 0.3f));
    g->addChild(makeFloatParameter("CAR_DRIFT", "Carrier Drift", range(0, 1), 0.0f));
    g->addChild(makeFloatParameter("CAR_NOISE", "Carrier Noise", range(0, 1), 0.0f));
    g->addChild(makeFloatParameter("CAR_SPREAD", "Carrier Spread", range(0, 1), 0.0f));
    return g;
}

std::unique_ptr<Group> makeLFORoutingGroup()
{
    auto g = makeParameterGroup("lfo", "LFO Routing");
    g->addChild(makeFloatParameter("TREMOR", "Tremor (Pitch LFO)", range(0, 1), 0.0f));
    g->addChild(makeFloatParameter("VEIN", "Vein (Filter LFO)", range(0, 1), 0.0f));
    g->addChild(makeFloatParameter("FLUX", "Flux (Index LFO)", range(0, 1), 0.0f));
    g->addChild(makeSnappedBoolParameter("XOR_ON", "XOR", false));
    g->addChild(makeSnappedBoolParameter("SYNC", "Sync", false));
    g->addChild(makeChoiceParameter("FM_ALGO", "FM Algorithm", algorithms, 0));
    return g;
}

std::unique_ptr<Group> makePitchEnvelopeGroup()
{
    auto g = makeParameterGroup("pitchenv", "Pitch Envelope");
    g->addChild(makeSnappedBoolParameter("PENV_ON", "Pitch Env On", false));
    g->addChild(makeFloatParameter("PENV_AMT", "Pitch Env Amount", range(-96, 96, 0.1f), 0.0f));
    g->addChild(makeFloatParameter("PENV_A", "Pitch Env Attack", range(0, 5, 0.0f, 0.3f), 0.001f));
    g->addChild(makeFloatParameter("PENV_D", "Pitch Env Decay", range(0, 5, 0.0f, 0.3f), 0.15f));
    g->addChild(makeFloatParameter("PENV_S", "Pitch Env Sustain", range(0, 1), 0.0f));
    g->addChild(makeFloatParameter("PENV_R", "Pitch Env Release", range(0, 8, 0.0f, 0.3f), 0.1f));
    return g;
}

std::unique_ptr<Group> makeFilterGroup()
{
    // This skew puts 1000 Hz at the middle of the control.
    const float cutoffSkew = std::log(0.5f) / std::log(0.04904905f);

    auto g = makeParameterGroup("filter", "Filter");
    g->addChild(makeSnappedBoolParameter("FILT_ON", "Filter On", true));
    g->addChild(makeChoiceParameter("FILT_TYPE", "Filter Type", filterTypes, 0));
    g->addChild(
        makeCutoffParameter("FILT_CUTOFF", "Filter Cutoff", range(20, 20000, 0.0f, cutoffSkew), 20000.0f));
    g->addChild(makeFloatParameter("FILT_RES", "Filter Resonance", range(0, 1), 0.0f));
    return g;
}

std::unique_ptr<Group> makeEffectsGroup()
{
    auto g = makeParameterGroup("fx", "FX");
    g->addChild(makeSnappedBoolParameter("DLY_ON", "Delay On", false));
    g->addChild(makeFloatParameter("DLY_TIME", "Delay Time", range(0.01f, 2, 0.0f, 0.4f), 0.3f));
    g->addChild(makeChoiceParameter("DLY_SYNC", "Delay Sync", noteDivisions, 0));
    g->addChild(makeFloatParameter("DLY_FEED", "Delay Feedback", range(0, 0.9f), 0.3f));
    g->addChild(makeFloatParameter("DLY_DAMP", "Delay Damp", range(0, 1), 0.3f));
    g->addChild(makeFloatParameter("DLY_MIX", "Delay Mix", range(0, 1), 0.5f));
    g->addChild(makeSnappedBoolParameter("DLY_PING", "Delay Ping-Pong", false));
    g->addChild(makeFloatParameter("DLY_SPREAD", "Delay Spread", range(0, 1), 0.0f));
    g->addChild(makeSnappedBoolParameter("REV_ON", "Reverb On", false));
    g->addChild(makeFloatParameter("REV_SIZE", "Reverb Size", range(0, 1), 0.3f));
    g->addChild(makeFloatParameter("REV_DAMP", "Reverb Damp", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter("REV_MIX", "Reverb Mix", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter("REV_WIDTH", "Reverb Width", range(0, 1), 1.0f));
    g->addChild(makeFloatParameter("REV_PDLY", "Reverb Pre-Delay", range(0, 200, 1.0f), 0.0f));
    return g;
}

std::unique_ptr<Group> makeLiquidGroup()
{
    auto g = makeParameterGroup("liquid", "Liquid");
    g->addChild(makeSnappedBoolParameter("LIQ_ON", "Liquid On", false));
    g->addChild(makeFloatParameter("LIQ_RATE", "Liquid Rate", range(0.05f, 3, 0.0f, 0.5f), 0.5f));
    g->addChild(makeFloatParameter("LIQ_DEPTH", "Liquid Depth", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter("LIQ_TONE", "Liquid Tone", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter("LIQ_FEED", "Liquid Feed", range(0, 0.8f), 0.2f));
    g->addChild(makeFloatParameter("LIQ_MIX", "Liquid Mix", range(0, 1), 0.6f));
    return g;
}

std::unique_ptr<Group> makeRubberGroup()
{
    auto g = makeParameterGroup("rubber", "Rubber");
    g->addChild(makeSnappedBoolParameter("RUB_ON", "Rubber On", false));
    g->addChild(makeFloatParameter("RUB_TONE", "Rubber Tone", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter("RUB_STRETCH", "Rubber Stretch", range(0, 1), 0.3f));
    g->addChild(makeFloatParameter("RUB_WARP", "Rubber Warp", range(0, 1), 0.0f));
    g->addChild(makeFloatParameter("RUB_MIX", "Rubber Mix", range(0, 1), 0.6f));
    g->addChild(makeFloatParameter("RUB_FEED", "Rubber Feed", range(0, 1), 0.0f));
    return g;
}

std::unique_ptr<Group> makeGlobalLFOGroup(int n)
{
    const juce::String idPrefix = "LFO" + juce::String(n) + "_";
    const juce::String namePrefix = "LFO" + juce::String(n) + " ";

    auto g = makeParameterGroup("glfo" + juce::String(n), "Global LFO " + juce::String(n));
    g->addChild(
        makeLFORateParameter(idPrefix + "RATE", namePrefix + "Rate", range(0.05f, 20, 0.0f, 0.3f), 1.0f));
    g->addChild(makeChoiceParameterS(idPrefix + "WAVE", namePrefix + "Wave", lfoWaves, 0));
    g->addChild(makeChoiceParameterS(idPrefix + "SYNC", namePrefix + "Sync", lfoSyncs, 0));
    g->addChild(makeSnappedBoolParameter(idPrefix + "RETRIG", namePrefix + "Retrigger", false));

    for (int slot = 1; slot <= 8; ++slot)
    {
        const juce::String s(slot);
        g->addChild(makeChoiceParameterS(idPrefix + "DEST" + s, namePrefix + "Dest" + s,
                                         tq::lfoDestinationNames(), 0));
        g->addChild(
            makeFloatParameter(idPrefix + "AMT" + s, namePrefix + "Amt" + s, range(-1, 1, 0.01f), 0.0f));
    }
    return g;
}

std::unique_ptr<Group> makeShaperGroup()
{
    auto g = makeParameterGroup("shaper", "Volume Shaper");
    g->addChild(makeSnappedBoolParameter("SHAPER_ON", "Shaper On", false));
    g->addChild(makeChoiceParameter("SHAPER_SYNC", "Shaper Sync", noteDivisions, 0));
    g->addChild(makeFloatParameter("SHAPER_RATE", "Shaper Rate", range(0.1f, 20, 0.0f, 0.4f), 4.0f));
    g->addChild(makeFloatParameter("SHAPER_DEPTH", "Shaper Depth", range(0, 1), 0.75f));
    g->addChild(makeSnappedBoolParameter("SHAPER_RETRIG", "Shaper Retrig", false));
    return g;
}

std::unique_ptr<Group> makeGlobalGroup()
{
    auto g = makeParameterGroup("global", "Global");
    g->addChild(makeFloatParameter("VOLUME", "Volume", range(0, 1), 0.5f));
    g->addChild(makeFloatParameter("DRIVE", "Drive", range(1, 10, 0.01f, 0.5f), 1.0f));
    g->addChild(makeSnappedBoolParameter("MONO", "Mono", true));
    g->addChild(makeSnappedBoolParameter("RETRIG", "Retrigger", true));
    g->addChild(makeFloatParameter("PORTA", "Portamento", range(0, 1, 0.001f, 0.5f), 0.0f));
    g->addChild(makeFloatParameter("DISP_AMT", "HemoFold", range(0, 1), 0.0f));
    g->addChild(makeIntParameter("OCTAVE", "Octave", -4, 4, 0));
    return g;
}

juce::String twoDigits(int i)
{
    return juce::String(i).paddedLeft('0', 2);
}

std::unique_ptr<Group> makeCurvesGroup()
{
    auto g = makeParameterGroup("curves", "Curves (internal)");

    for (const char* prefix : { "MOD1_H", "MOD2_H", "CAR_H" })
        for (int i = 0; i < 32; ++i)
            g->addChild(
                makeInternalParameter(prefix + twoDigits(i), prefix + juce::String(i), i == 0 ? 1.0f : 0.0f));

    for (int i = 0; i < 32; ++i)
        addCurveParameter(*g, "SHAPER_S" + twoDigits(i), 1.0f);

    return g;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TarquellProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(makeMacroGroup());
    layout.add(makeModulatorGroup(1));
    layout.add(makeModulatorGroup(2));
    layout.add(makeCarrierGroup());
    layout.add(makeLFORoutingGroup());
    layout.add(makePitchEnvelopeGroup());
    layout.add(makeFilterGroup());
    layout.add(makeEffectsGroup());
    layout.add(makeLiquidGroup());
    layout.add(makeRubberGroup());
    for (int n = 1; n <= 3; ++n)
        layout.add(makeGlobalLFOGroup(n));
    layout.add(makeShaperGroup());
    layout.add(makeGlobalGroup());
    layout.add(makeCurvesGroup());
    return layout;
}
