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

} // namespace

juce::var CloudPresetManager::collectLocalPresets(LocalPresetIndex* index)
{
    juce::Array<juce::var> records;
    for (const auto& file : userPresetFiles())
    {
        auto xml = parseStoredXmlFile(file);
        if (xml != nullptr && xml->getStringAttribute("uuid").isEmpty())
        {
            xml = giveUuid(file);
            if (index != nullptr)
                index->uuidsGiven = true;
        }
        if (xml == nullptr)
            continue;
        records.add(localRecord(file, *xml));
        if (const auto uuid = xml->getStringAttribute("uuid"); index != nullptr && uuid.isNotEmpty())
            index->byUuid[uuid] = { file, xml->getStringAttribute("updatedAt") };
    }
    return records;
}

CloudPresetManager::MergeReport CloudPresetManager::mergeServerPresets(const juce::var& serverPresets,
                                                                       const LocalPresetIndex* given)
{
    MergeReport report;
    const auto* entries = serverPresets.getArray();
    if (entries == nullptr)
        return report;

    LocalPresetIndex read;
    if (given == nullptr)
        for (const auto& file : userPresetFiles())
            if (const auto xml = parseStoredXmlFile(file))
                if (const auto uuid = xml->getStringAttribute("uuid"); uuid.isNotEmpty())
                    read.byUuid[uuid] = { file, xml->getStringAttribute("updatedAt") };
    const auto& index = given != nullptr ? given->byUuid : read.byUuid;

    for (const auto& entry : *entries)
    {
        // An empty uuid is skipped quietly; anything else the service does
        // not send (no object, a uuid that is not a text) is counted. Any
        // other uuid is a preset's, whatever its form: a preset that went up
        // with it must come down and go away with it too.
        const auto uuidValue = entry.getProperty("uuid", juce::String());
        if (entry.isObject() && uuidValue.isString() && uuidValue.toString().isEmpty())
            continue;
        const auto uuid = uuidValue.isString() ? uuidValue.toString() : juce::String();
        if (!entry.isObject() || uuid.isEmpty())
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
            if (uuidOf(known->second.first) == uuid && known->second.first.deleteFile())
                ++report.deleted;
            continue;
        }

        const auto updatedAt = textField(entry, "updatedAt");
        if (known != index.end() && !(updatedAt > known->second.second))
            continue;

        if (known != index.end() ? writeDownload(entry, uuid, known->second.first, known->second.second)
                                 : writeDownload(entry, uuid, {}, {}))
            ++report.written;
    }

    if (report.written > 0)
        syncFileSystemOf(TarquellProcessor::getUserPresetFolder());
    return report;
}

bool CloudPresetManager::writeDownload(const juce::var& entry, const juce::String& uuid,
                                       const juce::File& knownFile, const juce::String& knownUpdatedAt)
{
    const auto versionValue = entry.getProperty("version", 1);
    const int version = (versionValue.isInt() || versionValue.isInt64()) ? (int)versionValue : 1;
    const auto name = textField(entry, "name"), data = textField(entry, "data");

    if (data.isEmpty() || uuid.isEmpty())
        return false;
    auto xml = parseStoredXml(data);
    if (xml == nullptr)
        return false;

    xml->setAttribute("uuid", uuid);
    xml->setAttribute("name", name);
    xml->setAttribute("category", textField(entry, "category", "User"));
    xml->setAttribute("pack", textField(entry, "pack", "User"));
    xml->setAttribute("version", version);
    xml->setAttribute("updatedAt", textField(entry, "updatedAt"));

    // A uuid names a file only as a legal file name: it may be any text.
    const auto folder = TarquellProcessor::getUserPresetFolder();
    const auto uuidName = TarquellProcessor::makeLegalPresetFileName(uuid);
    auto base = TarquellProcessor::makeLegalPresetFileName(name);
    if (presetFileInFolder(folder, base) == juce::File())
        base = uuidName;

    const std::lock_guard<std::mutex> guard(userPresetFilesLock());
    if (knownFile != juce::File() && knownFile.existsAsFile())
        if (const auto current = parseStoredXmlFile(knownFile);
            current != nullptr && current->getStringAttribute("uuid") == uuid &&
            current->getStringAttribute("updatedAt") != knownUpdatedAt)
            return false; // saved here since the merge compared

    // Never over another preset: a file of the same name that is not this
    // preset (another uuid, none, or unreadable) keeps its place and the
    // download takes a free name.
    const juce::StringArray candidates{ base, base + "_" + uuidName.substring(0, 8), base + "_" + uuidName };
    for (const auto& candidate : candidates)
    {
        const auto target = presetFileInFolder(folder, candidate);
        if (target == juce::File())
            continue;
        if (target.exists() && !(target.existsAsFile() && uuidOf(target) == uuid))
            continue;
        // The merge syncs the folder once after all its downloads.
        return writePresetFile(*xml, target, false);
    }
    return false;
}

bool CloudPresetManager::writeDownloadedPreset(const juce::String& uuid, const juce::String& name,
                                               const juce::String& category, const juce::String& pack,
                                               const juce::String& data, int version,
                                               const juce::String& updatedAt)
{
    const auto entry = juce::var(new juce::DynamicObject());
    entry.getDynamicObject()->setProperty("name", name);
    entry.getDynamicObject()->setProperty("category", category);
    entry.getDynamicObject()->setProperty("pack", pack);
    entry.getDynamicObject()->setProperty("data", data);
    entry.getDynamicObject()->setProperty("version", version);
    entry.getDynamicObject()->setProperty("updatedAt", updatedAt);
    return writeDownload(entry, uuid, {}, {});
}

} // namespace tq
