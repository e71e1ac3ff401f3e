/*
 * Moves a plug-in's component state between files and the instance. Saving takes the binary XML
 * from getStateInformation, picks out the component element and decodes its text to raw bytes;
 * loading wraps a file's bytes in the same kind of element and hands them to setStateInformation.
 * Both refuse an empty blob, and saving reads the state before it touches the disk, so a plug-in
 * that returns none leaves an existing file in place.
 */
#include "host/StateBlob.h"

namespace tq::host
{
namespace
{
// JUCE's VST3 host keeps the component's and the controller's state as base64
// children of this element; these names are its own.
const juce::Identifier wrapperTag{ "VST3PluginState" };
const juce::String componentTag{ "IComponent" };

juce::Result readStateBlob(juce::AudioPluginInstance& plugin, juce::MemoryBlock& blob)
{
    juce::MemoryBlock wrapped;
    plugin.getStateInformation(wrapped);

    // Gives null when the bytes are not JUCE's binary XML. `component` points into this tree, so
    // `xml` must stay alive while it is used.
    const auto xml = juce::AudioProcessor::getXmlFromBinary(wrapped.getData(), (int)wrapped.getSize());
    const auto* component = xml != nullptr && xml->hasTagName(wrapperTag.toString())
                                ? xml->getChildByName(componentTag)
                                : nullptr;
    if (component == nullptr)
        return juce::Result::fail("the plug-in returned no state");

    blob.reset();
    // MemoryBlock's text form is JUCE's own, not standard Base64, so it must be read with the
    // counterpart of toBase64Encoding.
    if (!blob.fromBase64Encoding(component->getAllSubText()))
        return juce::Result::fail("the plug-in's state could not be decoded");
    if (blob.isEmpty())
        return juce::Result::fail("the plug-in returned an empty state");

    return juce::Result::ok();
}

void applyStateBlob(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& blob)
{
    // Going through JUCE's wrapper lets it also hand the state to the edit
    // controller and refresh its parameter values, as a DAW would.
    juce::XmlElement wrapper(wrapperTag);
    wrapper.createNewChildElement(componentTag)->addTextElement(blob.toBase64Encoding());

    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary(wrapper, wrapped);
    plugin.setStateInformation(wrapped.getData(), (int)wrapped.getSize());
}
} // namespace

juce::Result saveStateBlob(juce::AudioPluginInstance& plugin, const juce::File& file)
{
    juce::MemoryBlock blob;
    if (auto result = readStateBlob(plugin, blob); result.failed())
        return result;

    if (!file.getParentDirectory().isDirectory())
        return juce::Result::fail("cannot write " + file.getFullPathName() + ": its folder does not exist");

    // Writes beside the target and then replaces it, so a write that breaks off does not leave
    // half a state under the final name.
    juce::TemporaryFile temporary(file);
    if (!temporary.getFile().replaceWithData(blob.getData(), blob.getSize()) ||
        !temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail("cannot write " + file.getFullPathName());

    return juce::Result::ok();
}

juce::Result loadStateBlob(juce::AudioPluginInstance& plugin, const juce::File& file)
{
    if (!file.existsAsFile())
        return juce::Result::fail("state file not found: " + file.getFullPathName());

    juce::MemoryBlock blob;
    if (!file.loadFileAsData(blob))
        return juce::Result::fail("cannot read state file: " + file.getFullPathName());
    if (blob.isEmpty())
        return juce::Result::fail("state file is empty: " + file.getFullPathName());

    // setStateInformation returns nothing, so success here means the bytes were handed over, not
    // that the plug-in accepted them.
    applyStateBlob(plugin, blob);
    return juce::Result::ok();
}

} // namespace tq::host
