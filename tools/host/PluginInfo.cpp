/*
 * Reports on a loaded plug-in in two forms, a text table for people and a JSON tree for programs.
 * Both take name, vendor, version and category from the stored description and ask the live
 * instance for the rest, so buses, parameters and programs are shown as they are at the call. The
 * instance pointer is dereferenced at once and must not be null.
 */
#include "host/PluginInfo.h"

namespace tq::host
{
namespace
{
// Upper limit on the characters asked for in parameter names and texts; bus and program names are
// taken at full length.
constexpr int maxTextLength = 1024;

juce::var busesAsJson(juce::AudioProcessor& processor, bool isInput)
{
    juce::Array<juce::var> buses;
    for (int i = 0; i < processor.getBusCount(isInput); ++i)
    {
        const auto* bus = processor.getBus(isInput, i);
        auto* entry = new juce::DynamicObject();
        entry->setProperty("name", bus->getName());
        entry->setProperty("channels", bus->getNumberOfChannels());
        entry->setProperty("enabled", bus->isEnabled());
        // The var takes a counted reference to the new object, which is freed with the last var
        // that holds it.
        buses.add(juce::var(entry));
    }
    return buses;
}

juce::String busesAsText(juce::AudioProcessor& processor, bool isInput)
{
    juce::StringArray buses;
    for (int i = 0; i < processor.getBusCount(isInput); ++i)
    {
        const auto* bus = processor.getBus(isInput, i);
        buses.add(bus->getName() + " (" + juce::String(bus->getNumberOfChannels()) + " ch)");
    }
    // A 2-channel bus Main and a 1-channel bus Side give "Main (2 ch), Side (1 ch)"; disabled
    // buses are listed too and not marked.
    return buses.isEmpty() ? juce::String("none") : buses.joinIntoString(", ");
}

juce::var parameterAsJson(const juce::AudioPluginInstance& instance, int index)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty("index", index);

    // A null parameter leaves an entry with only its index, so position i in the JSON array still
    // means parameter i.
    if (const auto* parameter = instance.getHostedParameter(index))
    {
        entry->setProperty("id", parameter->getParameterID());
        entry->setProperty("name", parameter->getName(maxTextLength));
        entry->setProperty("default", parameter->getDefaultValue());
        entry->setProperty("numSteps", parameter->getNumSteps());
        entry->setProperty("automatable", parameter->isAutomatable());
        // Asks for the text at both ends of the normalised range without moving the parameter.
        entry->setProperty("textAt0", parameter->getText(0.0f, maxTextLength));
        entry->setProperty("textAt1", parameter->getText(1.0f, maxTextLength));
    }

    return juce::var(entry);
}

int countAutomatable(const juce::AudioProcessor& processor)
{
    int count = 0;
    for (const auto* parameter : processor.getParameters())
        if (parameter->isAutomatable())
            ++count;
    return count;
}
} // namespace

juce::String describeAsText(const LoadedPlugin& plugin)
{
    auto& instance = *plugin.instance;
    const auto& d = plugin.description;
    const auto numParameters = instance.getParameters().size();

    juce::String text;
    text << "Name:       " << d.name << "\n"
         << "Vendor:     " << d.manufacturerName << "\n"
         << "Version:    " << d.version << "\n"
         << "Category:   " << d.category << "\n"
         << "Parameters: " << numParameters << " (" << countAutomatable(instance) << " automatable)\n"
         << "Programs:   " << instance.getNumPrograms() << "\n"
         << "Inputs:     " << busesAsText(instance, true) << "\n"
         << "Outputs:    " << busesAsText(instance, false) << "\n"
         << "Tail:       " << instance.getTailLengthSeconds() << " s\n";
    return text;
}

juce::var describeAsJson(const LoadedPlugin& plugin)
{
    auto& instance = *plugin.instance;
    const auto& d = plugin.description;

    juce::Array<juce::var> parameters;
    const auto numParameters = instance.getParameters().size();
    for (int i = 0; i < numParameters; ++i)
        parameters.add(parameterAsJson(instance, i));

    juce::Array<juce::var> programs;
    for (int i = 0; i < instance.getNumPrograms(); ++i)
        programs.add(instance.getProgramName(i));

    // Adds instrument and MIDI flags that the text form lacks, while automatability appears only
    // as flags on the parameter entries, without a total.
    auto* root = new juce::DynamicObject();
    root->setProperty("name", d.name);
    root->setProperty("vendor", d.manufacturerName);
    root->setProperty("version", d.version);
    root->setProperty("category", d.category);
    root->setProperty("isInstrument", d.isInstrument);
    root->setProperty("acceptsMidi", instance.acceptsMidi());
    root->setProperty("producesMidi", instance.producesMidi());
    root->setProperty("tailSeconds", instance.getTailLengthSeconds());
    root->setProperty("inputBuses", busesAsJson(instance, true));
    root->setProperty("outputBuses", busesAsJson(instance, false));
    root->setProperty("numParameters", numParameters);
    root->setProperty("numPrograms", instance.getNumPrograms());
    root->setProperty("programs", programs);
    root->setProperty("parameters", parameters);
    return juce::var(root);
}

} // namespace tq::host
