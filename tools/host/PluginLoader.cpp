/*
 * Turns the path of a VST3 bundle into a plug-in instance by scanning it for descriptions and
 * instantiating the first. `loaded` is written only after every step has succeeded, so a failure
 * leaves it as it was.
 */
#include "host/PluginLoader.h"

namespace tq::host
{

juce::Result loadVST3Plugin(const juce::File& bundle, double sampleRate, int blockSize, LoadedPlugin& loaded)
{
    // A bundle is usually a folder, so a test for a plain file would not do.
    if (!bundle.exists())
        return juce::Result::fail("bundle not found: " + bundle.getFullPathName());

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;

    if (format.fileMightContainThisPluginType(bundle.getFullPathName()))
        format.findAllTypesForFile(types, bundle.getFullPathName());

    if (types.isEmpty())
        return juce::Result::fail("not a loadable VST3 bundle: " + bundle.getFullPathName());

    juce::String error;
    auto instance = format.createInstanceFromDescription(*types.getFirst(), sampleRate, blockSize, error);

    if (instance == nullptr)
        return juce::Result::fail("could not create the plug-in from " + bundle.getFullPathName() +
                                  (error.isNotEmpty() ? ": " + error : juce::String()));

    // Copied because `types` owns the description and deletes it on return.
    loaded.description = *types.getFirst();
    loaded.instance = std::move(instance);
    return juce::Result::ok();
}

} // namespace tq::host
