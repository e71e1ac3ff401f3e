#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "support/HostProcess.h"
#include "support/HostRunFixture.h"

#include <cmath>

// A program chosen through JUCE's VST3 hosting, as a DAW chooses one from its
// program list: after the host has moved a parameter, chosen the program
// through the program-change parameter and run its message loop with a few
// audio blocks, every parameter's value as the host reads it must be the
// plug-in's, and the host must show the program. The host writes what it
// reads and the plug-in's state side by side (tarquell-host --host-view).

namespace
{
using tq::test::describe;
using tq::test::HostOutput;
using tq::test::runHost;
using tq::test::runHostOnOwnDisplay;

const juce::String pluginBundle = tq::test::builtBundle().getFullPathName();

// The identifier JUCE's VST3 client gives a parameter: its string
// identifier's hash with the top bit cleared.
juce::String hostedIdentifier(const juce::String& parameterID)
{
    return juce::String((juce::uint32)parameterID.hashCode() & 0x7fffffffu);
}

// What the host wrote as BASE.json and BASE.state.
struct HostView
{
    int program = -1;
    juce::var hostValues;
    std::unique_ptr<juce::XmlElement> state;
};

HostView readHostView(const juce::File& base)
{
    HostView view;
    const auto json = juce::JSON::parse(base.getSiblingFile(base.getFileName() + ".json"));
    view.program = json.hasProperty("program") ? (int)json["program"] : -1;
    view.hostValues = json["values"];

    juce::MemoryBlock blob;
    if (base.getSiblingFile(base.getFileName() + ".state").loadFileAsData(blob))
        view.state = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
    return view;
}

// Every parameter whose value the host reads differently from the plug-in's
// state, as "ID host/plug-in"; empty when they all agree.
juce::StringArray staleParameters(const HostView& view, TarquellProcessor& processor)
{
    juce::StringArray stale;
    if (view.state == nullptr || !view.hostValues.isObject())
    {
        stale.add("no host view");
        return stale;
    }

    for (auto* each : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(each);
        const auto id = parameter->getParameterID();
        const auto* entry = view.state->getChildByAttribute("id", id);
        const auto hosted = view.hostValues[juce::Identifier(hostedIdentifier(id))];
        if (entry == nullptr || hosted.isVoid())
        {
            stale.add(id + " missing");
            continue;
        }
        const auto inPlugin = parameter->convertTo0to1((float)entry->getDoubleAttribute("value"));
        if (std::abs((double)hosted - inPlugin) > 1e-5)
            stale.add(id + " " + juce::String((double)hosted) + "/" + juce::String(inPlugin));
    }
    return stale;
}

class HostProgramChange : public tq::test::HostRunFixture
{
protected:
    TarquellProcessor processor;
};

TEST_F(HostProgramChange, EveryFactoryProgramChosenThroughTheProgramParameterReachesTheHostsValues)
{
    // A fresh instance per program: the host moves "Vortex", then chooses
    // the program (tarquell-host --program-sweep).
    constexpr int sweepTimeoutMs = 600000;
    const auto run = runHost({ pluginBundle, "--program-sweep", work.getFullPathName() },
                             HostOutput::withErrors, sweepTimeoutMs);
    ASSERT_FALSE(run.timedOut) << "the host hung";
    ASSERT_TRUE(run.output.contains("Swept 154 programs")) << describe(run);
    ASSERT_EQ(processor.presets.size(), 154u);

    for (int program = 0; program < 154; ++program)
    {
        const auto view =
            readHostView(work.getChildFile("program-" + juce::String(program).paddedLeft('0', 3)));
        const auto stale = staleParameters(view, processor);
        EXPECT_TRUE(stale.isEmpty()) << "program " << program << " ("
                                     << processor.presets[(size_t)program].name << "): " << stale.size()
                                     << " stale, " << stale.joinIntoString(", ", 0, 6);
        EXPECT_EQ(view.program, program);
    }
}

TEST_F(HostProgramChange, ProgramsChosenWithTheEditorOpenOrFromThePresetBarReachTheHost)
{
    if (!tq::test::canRunHostOnOwnDisplay())
        GTEST_SKIP() << "needs Xvfb for a display of its own";

    // The editor is open when the host chooses program 40 in both runs; in
    // the second, the bar's ">" then loads the preset after it in the bar's
    // own order.
    const struct
    {
        const char* what;
        juce::StringArray args;
        bool fromTheBar;
    } cases[]{
        { "the host's program list with the editor open", { "--editor-program", "40" }, false },
        { "the preset bar's next button", { "--editor-program", "40", "--editor-next-preset" }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto base = work.getChildFile(c.fromTheBar ? "bar" : "host");
        juce::StringArray args{ pluginBundle, "--host-view", base.getFullPathName() };
        args.addArray(c.args);
        const auto run = runHostOnOwnDisplay(args, HostOutput::withErrors);
        ASSERT_EQ(run.exitCode, 0) << describe(run);

        const auto view = readHostView(base);
        ASSERT_NE(view.state, nullptr) << run.output;
        const auto loaded = view.state->getIntAttribute("_presetIndex", -2);
        if (c.fromTheBar)
            EXPECT_TRUE(loaded >= 0 && loaded != 40) << loaded;
        else
            EXPECT_EQ(loaded, 40);
        EXPECT_EQ(view.program, 40) << "the host's program changed by the host only";
        const auto stale = staleParameters(view, processor);
        EXPECT_TRUE(stale.isEmpty()) << stale.size() << " stale, " << stale.joinIntoString(", ", 0, 6);
    }
}
} // namespace
