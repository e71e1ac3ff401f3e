/*
 * Compares the processor's parameters with a hand-written table, so that a change of ID, name,
 * order, range, default or type shows up as a failure. Small builders fill the table for the first
 * 158 parameters, and a loop walks it in step with the processor's own list. The 128 curve
 * parameters behind them follow a regular pattern and are checked by a counter that runs on from
 * there. The remaining tests cover group names, choice texts, switch rounding and the middle of
 * the cutoff range. Position matters throughout, so a new parameter shifts everything after it.
 */
#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "core/processor/SnappedParameterBool.h"
#include "engine/LFODest.h"

#include <cmath>
#include <vector>

namespace
{
// Selects which JUCE parameter class the entry must have, and with it which of the extra fields
// are compared.
enum class Kind
{
    Float,
    Int,
    Bool,
    Choice
};

struct Expected
{
    juce::String id, name;
    Kind kind;
    float start, end, interval, skew, defaultValue; // choice/int/bool: index range and default index
    // Zero for anything but a choice, where it is not read.
    int numChoices;
};

// The default interval of 0 means a continuous range and the default skew of 1 a linear one. The
// default value comes before both in the argument list, unlike in the struct.
Expected flt(juce::String id, juce::String name, float a, float b, float def, float interval = 0, float skew = 1)
{
    return { id, name, Kind::Float, a, b, interval, skew, def, 0 };
}
Expected integer(juce::String id, juce::String name, int a, int b, int def)
{
    // The interval and skew of 1 only fill the struct; the test compares these two fields for
    // floats alone.
    return { id, name, Kind::Int, (float)a, (float)b, 1, 1, (float)def, 0 };
}
Expected boolean(juce::String id, juce::String name, bool def)
{
    return { id, name, Kind::Bool, 0, 1, 1, 1, def ? 1.0f : 0.0f, 0 };
}
Expected choice(juce::String id, juce::String name, int count, int def)
{
    // The range holds indices, so it ends one below the count: 7 choices run from 0 to 6.
    return { id, name, Kind::Choice, 0, (float)(count - 1), 1, 1, (float)def, count };
}

// The whole layout written out from the product's parameter sheet, independently
// of the code that builds it.
std::vector<Expected> expectedNamedParameters()
{
    // JUCE raises the linear position to the skew. 1000 Hz lies at (1000 - 20) / 19980 =
    // 0.04904905 of the range, and an exponent of about 0.23 turns that into 0.5, so 1 kHz lands
    // in the middle of the knob.
    const float cutoffSkew = std::log(0.5f) / std::log(0.04904905f);
    // Entries must stand in the order in which the processor lists them, because they are matched
    // by position and not by ID.
    std::vector<Expected> p {
        flt("VORTEX", "Vortex", 0, 1, 0.5f),
        flt("HELIX", "Helix", 0, 1, 0.0f),
        flt("PLASMA", "Plasma", 0, 1, 0.5f),
        flt("MACRO_TIME", "Time", 0, 1, 0.5f),
    };
    // Each pass adds 13 entries, the nine of a modulator followed by the four of its envelope,
    // which brings the table to 30.
    for (int n = 1; n <= 2; ++n)
    {
        const juce::String m = "MOD" + juce::String(n) + "_", e = "ENV" + juce::String(n) + "_";
        const juce::String mn = "Mod" + juce::String(n) + " ", en = "Env" + juce::String(n) + " ";
        p.insert(p.end(), {
            boolean(m + "ON", mn + "On", true),
            choice(m + "WAVE", mn + "Wave", 7, 1),
            flt(m + "PITCH", mn + "Pitch", -24, 24, 0, 0.01f),
            boolean(m + "KB", mn + "KB", true),
            flt(m + "LEVEL", mn + "Level", 0, 1, 0.5f),
            integer(m + "COARSE", mn + "Coarse", 0, 48, 1),
            flt(m + "FINE", mn + "Fine", -1000, 1000, 0, 0.1f),
            flt(m + "FIXED_FREQ", mn + "Fixed Freq", 20, 16000, 440, 0, 0.3f),
            integer(m + "MULTI", mn + "Multi", 0, 5, 4),
            flt(e + "A", en + "Attack", 0, 5, 0.01f, 0, 0.3f),
            flt(e + "D", en + "Decay", 0, 5, 0.3f, 0, 0.3f),
            flt(e + "S", en + "Sustain", 0, 1, 0.7f),
            flt(e + "R", en + "Release", 0, 8, 0.3f, 0, 0.3f),
        });
    }
    // These 56 entries are one of a kind and bring the table to 86.
    p.insert(p.end(), {
        choice("CAR_WAVE", "Carrier Wave", 7, 0),
        integer("CAR_OCTAVE", "Carrier Octave", -2, 2, 0),
        integer("CAR_COARSE", "Carrier Coarse", 0, 48, 1),
        flt("CAR_FINE", "Carrier Fine", -1000, 1000, 0, 0.1f),
        flt("CAR_FIXED_FREQ", "Carrier Fixed Freq", 20, 16000, 440, 0, 0.3f),
        integer("CAR_MULTI", "Carrier Multi", 0, 5, 4),
        boolean("CAR_KB", "Carrier KB", true),
        flt("ENV3_A", "Env3 Attack", 0, 5, 0.01f, 0, 0.3f),
        flt("ENV3_D", "Env3 Decay", 0, 5, 0.3f, 0, 0.3f),
        flt("ENV3_S", "Env3 Sustain", 0, 1, 1.0f),
        flt("ENV3_R", "Env3 Release", 0, 8, 0.3f, 0, 0.3f),
        flt("CAR_DRIFT", "Carrier Drift", 0, 1, 0),
        flt("CAR_NOISE", "Carrier Noise", 0, 1, 0),
        flt("CAR_SPREAD", "Carrier Spread", 0, 1, 0),

        flt("TREMOR", "Tremor (Pitch LFO)", 0, 1, 0),
        flt("VEIN", "Vein (Filter LFO)", 0, 1, 0),
        flt("FLUX", "Flux (Index LFO)", 0, 1, 0),
        boolean("XOR_ON", "XOR", false),
        boolean("SYNC", "Sync", false),
        choice("FM_ALGO", "FM Algorithm", 6, 0),

        boolean("PENV_ON", "Pitch Env On", false),
        flt("PENV_AMT", "Pitch Env Amount", -96, 96, 0, 0.1f),
        flt("PENV_A", "Pitch Env Attack", 0, 5, 0.001f, 0, 0.3f),
        flt("PENV_D", "Pitch Env Decay", 0, 5, 0.15f, 0, 0.3f),
        flt("PENV_S", "Pitch Env Sustain", 0, 1, 0),
        flt("PENV_R", "Pitch Env Release", 0, 8, 0.1f, 0, 0.3f),

        boolean("FILT_ON", "Filter On", true),
        choice("FILT_TYPE", "Filter Type", 4, 0),
        flt("FILT_CUTOFF", "Filter Cutoff", 20, 20000, 20000, 0, cutoffSkew),
        flt("FILT_RES", "Filter Resonance", 0, 1, 0),

        boolean("DLY_ON", "Delay On", false),
        flt("DLY_TIME", "Delay Time", 0.01f, 2, 0.3f, 0, 0.4f),
        choice("DLY_SYNC", "Delay Sync", 10, 0),
        flt("DLY_FEED", "Delay Feedback", 0, 0.9f, 0.3f),
        flt("DLY_DAMP", "Delay Damp", 0, 1, 0.3f),
        flt("DLY_MIX", "Delay Mix", 0, 1, 0.5f),
        boolean("DLY_PING", "Delay Ping-Pong", false),
        flt("DLY_SPREAD", "Delay Spread", 0, 1, 0),
        boolean("REV_ON", "Reverb On", false),
        flt("REV_SIZE", "Reverb Size", 0, 1, 0.3f),
        flt("REV_DAMP", "Reverb Damp", 0, 1, 0.5f),
        flt("REV_MIX", "Reverb Mix", 0, 1, 0.5f),
        flt("REV_WIDTH", "Reverb Width", 0, 1, 1.0f),
        flt("REV_PDLY", "Reverb Pre-Delay", 0, 200, 0, 1),

        boolean("LIQ_ON", "Liquid On", false),
        flt("LIQ_RATE", "Liquid Rate", 0.05f, 3, 0.5f, 0, 0.5f),
        flt("LIQ_DEPTH", "Liquid Depth", 0, 1, 0.5f),
        flt("LIQ_TONE", "Liquid Tone", 0, 1, 0.5f),
        flt("LIQ_FEED", "Liquid Feed", 0, 0.8f, 0.2f),
        flt("LIQ_MIX", "Liquid Mix", 0, 1, 0.6f),

        boolean("RUB_ON", "Rubber On", false),
        flt("RUB_TONE", "Rubber Tone", 0, 1, 0.5f),
        flt("RUB_STRETCH", "Rubber Stretch", 0, 1, 0.3f),
        flt("RUB_WARP", "Rubber Warp", 0, 1, 0),
        flt("RUB_MIX", "Rubber Mix", 0, 1, 0.6f),
        flt("RUB_FEED", "Rubber Feed", 0, 1, 0),
    });
    // Each LFO adds four settings and eight pairs of destination and amount, 20 entries in all;
    // three LFOs bring the table to 146.
    for (int n = 1; n <= 3; ++n)
    {
        const juce::String i = "LFO" + juce::String(n) + "_", nm = "LFO" + juce::String(n) + " ";
        p.insert(p.end(), {
            flt(i + "RATE", nm + "Rate", 0.05f, 20, 1.0f, 0, 0.3f),
            choice(i + "WAVE", nm + "Wave", 7, 0),
            choice(i + "SYNC", nm + "Sync", 13, 0),
            boolean(i + "RETRIG", nm + "Retrigger", false),
        });
        for (int s = 1; s <= 8; ++s)
        {
            // Destination and amount alternate, slot by slot, instead of forming two runs of
            // eight. The 65 choices are "None" and 64 targets.
            p.push_back(choice(i + "DEST" + juce::String(s), nm + "Dest" + juce::String(s), 65, 0));
            p.push_back(flt(i + "AMT" + juce::String(s), nm + "Amt" + juce::String(s), -1, 1, 0, 0.01f));
        }
    }
    // The last 12 entries complete the 158.
    p.insert(p.end(), {
        boolean("SHAPER_ON", "Shaper On", false),
        choice("SHAPER_SYNC", "Shaper Sync", 10, 0),
        flt("SHAPER_RATE", "Shaper Rate", 0.1f, 20, 4.0f, 0, 0.4f),
        flt("SHAPER_DEPTH", "Shaper Depth", 0, 1, 0.75f),
        boolean("SHAPER_RETRIG", "Shaper Retrig", false),

        flt("VOLUME", "Volume", 0, 1, 0.5f),
        flt("DRIVE", "Drive", 1, 10, 1.0f, 0.01f, 0.5f),
        boolean("MONO", "Mono", true),
        boolean("RETRIG", "Retrigger", true),
        flt("PORTA", "Portamento", 0, 1, 0, 0.001f, 0.5f),
        flt("DISP_AMT", "HemoFold", 0, 1, 0),
        integer("OCTAVE", "Octave", -4, 4, 0),
    });
    return p;
}

struct LayoutTest : ::testing::Test
{
    TarquellProcessor processor;
    // Must be declared after the processor, which has to exist before it can be asked for its
    // list. The pointers belong to the processor and stay valid as long as the fixture does.
    juce::Array<juce::AudioProcessorParameter*> params = processor.getParameters();
};

TEST_F(LayoutTest, NamedParametersMatchTheSheetInOrderWithRangesAndDefaults)
{
    const auto expected = expectedNamedParameters();
    ASSERT_EQ(expected.size(), 158u);
    // The 158 named parameters and 4 x 32 curve values make 286. A wrong count stops the test
    // here, before positions that no longer match produce a long row of failures.
    ASSERT_EQ(params.size(), 286);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        // The common base class gives access to the ID and the range whatever the kind; the
        // concrete class is checked further down.
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(params[(int)i]);
        ASSERT_NE(p, nullptr) << i;
        SCOPED_TRACE(e.id.toStdString());
        EXPECT_EQ(p->getParameterID(), e.id);
        EXPECT_EQ(p->getName(100), e.name);
        // Named parameters carry version hint 0 and the curve values 1. JUCE uses the hint when
        // ordering parameters for some plug-in formats, so it is part of what a host sees.
        EXPECT_EQ(p->getVersionHint(), 0);
        EXPECT_TRUE(p->isAutomatable());

        // Start and end are compared for every kind, so an index range that is too long or too
        // short fails even where the class is right.
        const auto& r = p->getNormalisableRange();
        EXPECT_FLOAT_EQ(r.start, e.start);
        EXPECT_FLOAT_EQ(r.end, e.end);
        EXPECT_FALSE(r.symmetricSkew);
        // Skewed ranges lose a little in the normalised round trip.
        EXPECT_NEAR(p->convertFrom0to1(p->getDefaultValue()), e.defaultValue, 1e-5f * (e.end - e.start));

        // Only floats have their interval and skew compared, and only choices their number of
        // texts; for the other two kinds the class is enough.
        switch (e.kind)
        {
            case Kind::Float:
                ASSERT_NE(dynamic_cast<juce::AudioParameterFloat*>(p), nullptr);
                EXPECT_FLOAT_EQ(r.interval, e.interval);
                EXPECT_FLOAT_EQ(r.skew, e.skew);
                break;
            case Kind::Int:
                EXPECT_NE(dynamic_cast<juce::AudioParameterInt*>(p), nullptr);
                break;
            case Kind::Bool:
                // Switches must be of the project's own class. A plain JUCE bool parameter would
                // fail here even with the same ID and range.
                EXPECT_NE(dynamic_cast<SnappedParameterBool*>(p), nullptr);
                break;
            case Kind::Choice:
            {
                auto* c = dynamic_cast<juce::AudioParameterChoice*>(p);
                // A null here ends the whole test, since the next line reads through the pointer.
                ASSERT_NE(c, nullptr);
                EXPECT_EQ(c->choices.size(), e.numChoices);
                break;
            }
        }
    }
}

TEST_F(LayoutTest, InternalCurveParametersFollowInOrderAndAreHiddenFromAutomation)
{
    // Continues where the named table ends; each check below moves it on by one.
    int index = 158;
    // The index advances before the first assertion, and a failed assertion leaves only the
    // lambda, so one wrong parameter does not shift the checks after it.
    auto check = [&](const juce::String& id, const juce::String& name, float def) {
        auto* p = dynamic_cast<juce::AudioParameterFloat*>(params[index++]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), id);
        EXPECT_EQ(p->getName(100), name);
        EXPECT_EQ(p->getVersionHint(), 1);
        EXPECT_FALSE(p->isAutomatable());
        EXPECT_FLOAT_EQ(p->range.start, 0.0f);
        EXPECT_FLOAT_EQ(p->range.end, 1.0f);
        EXPECT_FLOAT_EQ(p->get(), def);
    };
    // The ID pads its number to two digits but the name does not: the sixth value is MOD1_H05 with
    // the name MOD1_H5. Only the first value of each set starts at 1, the others at 0.
    for (juce::String prefix : { "MOD1_H", "MOD2_H", "CAR_H" })
        for (int i = 0; i < 32; ++i)
            check(prefix + juce::String(i).paddedLeft('0', 2), prefix + juce::String(i), i == 0 ? 1.0f : 0.0f);
    for (int i = 0; i < 32; ++i)
    {
        // Here the padded ID is also the name, and all 32 steps start at 1.
        const auto id = "SHAPER_S" + juce::String(i).paddedLeft('0', 2);
        check(id, id, 1.0f);
    }
    // 158 + 3 x 32 + 32 = 286, so no parameter is left unchecked at the end of the list.
    EXPECT_EQ(index, 286);
}

TEST_F(LayoutTest, GroupsAndChoiceTextsAreThoseTheHostShows)
{
    // Passing false asks for the direct children only, so a group nested inside another would not
    // be counted.
    const auto& groups = processor.getParameterTree().getSubgroups(false);
    const char* expected[][2] = { { "macros", "Macros" },        { "mod1", "Modulator 1" },
                                  { "mod2", "Modulator 2" },     { "carrier", "Carrier" },
                                  { "lfo", "LFO Routing" },      { "pitchenv", "Pitch Envelope" },
                                  { "filter", "Filter" },        { "fx", "FX" },
                                  { "liquid", "Liquid" },        { "rubber", "Rubber" },
                                  { "glfo1", "Global LFO 1" },   { "glfo2", "Global LFO 2" },
                                  { "glfo3", "Global LFO 3" },   { "shaper", "Volume Shaper" },
                                  { "global", "Global" },        { "curves", "Curves (internal)" } };
    // Has to stop the test on a mismatch, because the loop indexes both lists up to 16.
    ASSERT_EQ(groups.size(), 16);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(groups[i]->getID(), expected[i][0]);
        EXPECT_EQ(groups[i]->getName(), expected[i][1]);
        EXPECT_EQ(groups[i]->getSeparator(), "|");
    }

    // The ID must name a choice parameter, as the cast result is used directly. The list is
    // returned as a copy.
    auto choicesOf = [&](const char* id) {
        return dynamic_cast<juce::AudioParameterChoice*>(processor.apvts.getParameter(id))->choices;
    };
    // The order of the texts counts as much as their wording: the parameter's value is an index,
    // so swapping two entries would change what a stored value selects.
    EXPECT_EQ(choicesOf("MOD1_WAVE"), juce::StringArray({ "Sine", "Saw", "Square", "Triangle", "Pulse", "Custom", "Noise" }));
    EXPECT_EQ(choicesOf("FM_ALGO"), juce::StringArray({ "Series", "Parallel", "Stack", "Ring", "Feedback", "Mix" }));
    EXPECT_EQ(choicesOf("FILT_TYPE"), juce::StringArray({ "LP", "HP", "BP", "Notch" }));
    EXPECT_EQ(choicesOf("DLY_SYNC"),
              juce::StringArray({ "Free", "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/4T", "1/8T", "1/16T" }));
    // Shaper and delay must offer the same list, so index 3 means "1/4" in both. The LFO list is
    // longer and has "1/4" at index 6.
    EXPECT_EQ(choicesOf("SHAPER_SYNC"), choicesOf("DLY_SYNC"));
    EXPECT_EQ(choicesOf("LFO2_WAVE"), juce::StringArray({ "Sine", "Tri", "Saw", "Sq", "S&H", "Custom", "SawDn" }));
    EXPECT_EQ(choicesOf("LFO3_SYNC"), juce::StringArray({ "Free", "8 bar", "4 bar", "2 bar", "1 bar", "1/2", "1/4",
                                                          "1/8", "1/16", "1/32", "1/4T", "1/8T", "1/16T" }));
    const auto dests = choicesOf("LFO1_DEST8");
    ASSERT_EQ(dests.size(), 65);
    EXPECT_EQ(dests[0], "None");
    // The fixed positions catch a shift that the final comparison would miss if the layout and the
    // engine's list moved together.
    EXPECT_EQ(dests[1], "Pitch");
    EXPECT_EQ(dests[24], "PEnvAmt");
    EXPECT_EQ(dests[53], "ShpRate");
    EXPECT_EQ(dests[64], "MacTime");
    EXPECT_EQ(dests, tq::lfoDestinationNames());
}

TEST_F(LayoutTest, SwitchesReadCleanZeroOrOneAndCutoffCentresOnOneKilohertz)
{
    auto* mono = processor.apvts.getParameter("MONO");
    // The values on either side of the threshold show that a switch stores a clean 0 or 1 rather
    // than the raw host value, and that 0.5 itself counts as on.
    mono->setValueNotifyingHost(0.49f);
    EXPECT_EQ(mono->getValue(), 0.0f);
    mono->setValueNotifyingHost(0.5f);
    EXPECT_EQ(mono->getValue(), 1.0f);

    auto* cutoff = dynamic_cast<juce::AudioParameterFloat*>(processor.apvts.getParameter("FILT_CUTOFF"));
    // Tests the skew from the knob's side: position 0.5 maps back to 0.04904905 of the range, and
    // 20 + 0.04904905 x 19980 is 1000 Hz.
    EXPECT_NEAR(cutoff->convertFrom0to1(0.5f), 1000.0f, 0.05f);
}
} // namespace
