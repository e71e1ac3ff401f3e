// The preset side of the sync: the records the plug-in sends, and the merge of
// the service's list into the user preset folder. Both run on the sync's
// background thread; each change of a preset file holds the preset library's
// file lock and re-reads the file first, so a save from the message thread
// never interleaves with it.

#include "services/CloudPresetManager.h"

#include "core/base/StoredXml.h"
#include "core/presets/PresetFiles.h"
#include "core/processor/PluginProcessor.h"

#include <map>
#include <mutex>

namespace tq
{
namespace
{
juce::String isoTime(const juce::Time& time)
{
    return time.toISO8601(true);
}

juce::Array<juce::File> userPresetFiles()
{
    return TarquellProcessor::getUserPresetFolder().findChildFiles(
        juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
        juce::String("*") + presetFileExtension);
}

juce::var localRecord(const juce::File& file, const juce::XmlElement& xml)
{
    auto* record = new juce::DynamicObject();
    record->setProperty("uuid", xml.getStringAttribute("uuid"));
    record->setProperty("name", xml.getStringAttribute("name", file.getFileNameWithoutExtension()));
    record->setProperty("category", xml.getStringAttribute("category", "User"));
    record->setProperty("pack", xml.getStringAttribute("pack", "User"));
    record->setProperty("data", xml.toString());
    record->setProperty("version", xml.getIntAttribute("version", 1));
    record->setProperty("updatedAt",
                        xml.getStringAttribute("updatedAt", isoTime(juce::Time::getCurrentTime())));
    record->setProperty("deleted", false);
    return juce::var(record);
}

// Gives a preset file without a uuid its identity, unless a save got there
// first.
std::unique_ptr<juce::XmlElement> giveUuid(const juce::File& file)
{
    const std::lock_guard<std::mutex> guard(userPresetFilesLock());
    auto xml = parseStoredXmlFile(file);
    if (xml == nullptr || xml->getStringAttribute("uuid").isNotEmpty())
        return xml;
    xml->setAttribute("uuid", juce::Uuid().toString());
    xml->setAttribute("version", 1);
    xml->setAttribute("updatedAt", isoTime(file.getLastModificationTime()));
    writePresetFile(*xml, file);
    return xml;
}

// A field of a service entry: its text when it is one, else the default.
juce::String textField(const juce::var& entry, const char* name, const juce::String& fallback = {})
{
    const auto value = entry.getProperty(name, {});
    return value.isString() ? value.toString() : fallback;
}

juce::String uuidOf(const juce::File& file)
{
    const auto xml = parseStoredXmlFile(file);
    return xml != nullptr ? xml->getStringAttribute("uuid") : juce::String();
}

struct LocalPreset
{
    juce::File file;
    juce::String updatedAt;
};
} // namespace

juce::var CloudPresetManager::collectLocalPresets()
{
    juce::Array<juce::var> records;
    for (const auto& file : userPresetFiles())
    {
        auto xml = parseStoredXmlFile(file);
        if (xml != nullptr && xml->getStringAttribute("uuid").isEmpty())
            xml = giveUuid(file);
        if (xml != nullptr)
            records.add(localRecord(file, *xml));
    }
    return records;
}

CloudPresetManager::MergeReport CloudPresetManager::mergeServerPresets(const juce::var& serverPresets)
{
    MergeReport report;
    const auto* entries = serverPresets.getArray();
    if (entries == nullptr)
        return report;

    std::map<juce::String, LocalPreset> index;
    for (const auto& file : userPresetFiles())
        if (const auto xml = parseStoredXmlFile(file))
            if (const auto uuid = xml->getStringAttribute("uuid"); uuid.isNotEmpty())
                index[uuid] = { file, xml->getStringAttribute("updatedAt") };

    for (const auto& entry : *entries)
    {
        // An empty uuid is skipped quietly; anything else the service does
        // not send (no object, a uuid of another type or form) is counted.
        const auto uuidValue = entry.getProperty("uuid", juce::String());
        if (entry.isObject() && uuidValue.isString() && uuidValue.toString().isEmpty())
            continue;
        const auto uuid = uuidValue.isString() ? uuidValue.toString() : juce::String();
        if (!entry.isObject() || !isServiceUuid(uuid))
        {
            ++report.skipped;
            continue;
        }

        const auto deletedValue = entry.getProperty("deleted", false);
        const bool deleted = deletedValue.isBool() && (bool)deletedValue;
        const auto known = index.find(uuid);

        if (deleted)
        {
            if (known == index.end())
                continue;
            const std::lock_guard<std::mutex> guard(userPresetFilesLock());
            // Only the preset the index found, and only while it still is that
            // preset.
            if (uuidOf(known->second.file) == uuid && known->second.file.deleteFile())
                ++report.deleted;
            continue;
        }

        const auto updatedAt = textField(entry, "updatedAt");
        if (known != index.end() && !(updatedAt > known->second.updatedAt))
            continue;

        const auto versionValue = entry.getProperty("version", 1);
        const int version = (versionValue.isInt() || versionValue.isInt64()) ? (int)versionValue : 1;
        if (writeDownloadedPreset(uuid, textField(entry, "name"), textField(entry, "category", "User"),
                                  textField(entry, "pack", "User"), textField(entry, "data"), version,
                                  updatedAt))
            ++report.written;
    }
    return report;
}

bool CloudPresetManager::writeDownloadedPreset(const juce::String& uuid, const juce::String& name,
                                               const juce::String& category, const juce::String& pack,
                                               const juce::String& data, int version,
                                               const juce::String& updatedAt)
{
    if (data.isEmpty() || !isServiceUuid(uuid))
        return false;
    auto xml = parseStoredXml(data);
    if (xml == nullptr)
        return false;

    xml->setAttribute("uuid", uuid);
    xml->setAttribute("name", name);
    xml->setAttribute("category", category);
    xml->setAttribute("pack", pack);
    xml->setAttribute("version", version);
    xml->setAttribute("updatedAt", updatedAt);

    const auto folder = TarquellProcessor::getUserPresetFolder();
    auto base = TarquellProcessor::makeLegalPresetFileName(name);
    if (presetFileInFolder(folder, base) == juce::File())
        base = uuid;

    const std::lock_guard<std::mutex> guard(userPresetFilesLock());

    // Never over another preset: a file of the same name that is not this
    // preset (another uuid, none, or unreadable) keeps its place and the
    // download takes a free name.
    const juce::StringArray candidates{ base, base + "_" + uuid.substring(0, 8), base + "_" + uuid };
    for (const auto& candidate : candidates)
    {
        const auto target = presetFileInFolder(folder, candidate);
        if (target == juce::File())
            continue;
        if (target.exists() && !(target.existsAsFile() && uuidOf(target) == uuid))
            continue;
        return writePresetFile(*xml, target);
    }
    return false;
}

} // namespace tq
