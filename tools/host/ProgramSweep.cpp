#include "host/ProgramSweep.h"

#include "host/MessagePump.h"
#include "host/StateBlob.h"

#include <thread>

namespace tq::host
{
namespace
{
// The host's own move before the program change, as in a DAW's parameter
// view: the program must replace it, in the host as in the plug-in.
const juce::String movedParameterName{ "Vortex" };
constexpr float movedParameterValue = 0.34f;

// Long enough for what the plug-in defers to the message loop to run, as a
// host's idle time after a program change would be.
constexpr int settleMs = 150;
// On a busy machine the plug-in's deferred request to re-read its values may
// take longer: the loop then runs until the request has come, for so long.
constexpr int rereadTimeoutMs = 2000;

// Notes when the plug-in has asked JUCE's host to re-read its parameters
// (the host reports that as a program and parameter-info change).
class RereadWatch : private juce::AudioProcessorListener
{
public:
    explicit RereadWatch(juce::AudioProcessor& p)
        : processor(p)
    {
        processor.addListener(this);
    }

    ~RereadWatch() override { processor.removeListener(this); }

    bool hasCome() const { return come; }

private:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged && details.parameterInfoChanged)
            come = true;
    }

    juce::AudioProcessor& processor;
    bool come = false;
};

juce::AudioProcessorParameter* findParameterNamed(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName(1024) == name)
            return parameter;
    return nullptr;
}
} // namespace

juce::Result writeHostView(juce::AudioPluginInstance& plugin, const juce::File& base)
{
    auto* values = new juce::DynamicObject();
    for (int i = 0; i < plugin.getParameters().size(); ++i)
        if (const auto* parameter = plugin.getHostedParameter(i))
            values->setProperty(parameter->getParameterID(), parameter->getValue());

    auto* view = new juce::DynamicObject();
    view->setProperty("program", plugin.getCurrentProgram());
    view->setProperty("values", juce::var(values));

    const auto file = base.getSiblingFile(base.getFileName() + ".json");
    if (!file.replaceWithText(juce::JSON::toString(juce::var(view))))
        return juce::Result::fail("cannot write " + file.getFullPathName());
    return saveStateBlob(plugin, base.getSiblingFile(base.getFileName() + ".state"));
}

void processOneBlock(juce::AudioPluginInstance& plugin, int blockSize)
{
    std::thread audio(
        [&plugin, blockSize]
        {
            const int channels = juce::jmax(2, plugin.getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer(channels, blockSize);
            buffer.clear();
            juce::MidiBuffer midi;
            plugin.processBlock(buffer, midi);
        });
    audio.join();
}

void settle(juce::AudioPluginInstance& plugin, int blockSize)
{
    for (int block = 0; block < 2; ++block)
    {
        pumpFor(settleMs / 2);
        processOneBlock(plugin, blockSize);
    }
    pumpFor(settleMs / 2);
}

void chooseProgramAsHost(juce::AudioPluginInstance& plugin, int program, int blockSize)
{
    if (auto* moved = findParameterNamed(plugin, movedParameterName))
    {
        moved->beginChangeGesture();
        moved->setValueNotifyingHost(movedParameterValue);
        moved->endChangeGesture();
    }
    processOneBlock(plugin, blockSize);

    // JUCE's host sends a program through the program-change parameter.
    const RereadWatch watch(plugin);
    plugin.setCurrentProgram(program);
    settle(plugin, blockSize);
    pumpUntil([&watch] { return watch.hasCome(); }, rereadTimeoutMs);
}

juce::Result
sweepPrograms(const std::function<juce::Result(std::unique_ptr<juce::AudioPluginInstance>&)>& makeInstance,
              double sampleRate, int blockSize, const juce::File& folder, int& numPrograms)
{
    numPrograms = 0;
    if (!folder.isDirectory())
        return juce::Result::fail("output folder not found: " + folder.getFullPathName());

    for (int program = 0;; ++program)
    {
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        if (auto result = makeInstance(plugin); result.failed())
            return result;
        if (program >= plugin->getNumPrograms())
            return juce::Result::ok();

        plugin->prepareToPlay(sampleRate, blockSize);
        chooseProgramAsHost(*plugin, program, blockSize);

        const auto name = "program-" + juce::String(program).paddedLeft('0', 3);
        if (auto result = writeHostView(*plugin, folder.getChildFile(name)); result.failed())
            return result;
        plugin->releaseResources();
        ++numPrograms;
    }
}

} // namespace tq::host
