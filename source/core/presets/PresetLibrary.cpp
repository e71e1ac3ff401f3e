/*
 * Builds the preset list from the embedded resources and the user's folder, and loads, saves and
 * deletes presets. Both load paths parse, check and only then apply, so a refused preset leaves
 * the parameters alone; applyPresetTree is their common last step. Loads, saves and the swap of
 * the list hold stateLock, which has to be recursive because loadPreset calls functions that take
 * it again. A save takes the preset files lock while holding stateLock, so code that holds the
 * files lock must not wait for stateLock.
 */
#include "core/base/DataFolders.h"
#include "core/base/PluginLog.h"
#include "core/base/StateIdentifiers.h"
#include "core/base/StateMigration.h"
#include "core/base/StoredXml.h"
#include "core/presets/EmbeddedResources.h"
#include "core/presets/PresetFiles.h"
#include "core/processor/PluginProcessor.h"
#include "core/processor/StateNumbers.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <set>

namespace
{
// Constructing an Identifier looks its text up in JUCE's shared string pool, so these are made
// once and reused.
const juce::Identifier nameAttribute{ "name" };
const juce::Identifier categoryAttribute{ "category" };
const juce::Identifier packAttribute{ "pack" };
const juce::Identifier authorAttribute{ "author" };
const juce::Identifier uuidAttribute{ "uuid" };
const juce::Identifier versionAttribute{ "version" };
const juce::Identifier updatedAtAttribute{ "updatedAt" };

const juce::String userPack{ "User" };
const juce::String initCategory{ "Init" };

juce::String utf8(const char* text)
{
    // JUCE's String constructor for plain char text expects ASCII; the dashes in the messages
    // below are UTF-8 and have to come through here.
    return juce::String::fromUTF8(text);
}

juce::String quoted(const juce::String& name)
{
    return "\"" + name + "\"";
}

void logLine(int level, const juce::String& text)
{
    tq::PluginLog::instance().log(level, text);
}

// Why a preset text cannot be applied, found before anything changes.
enum class PresetProblem
{
    none,
    unparseable,
    wrongRootTag,
    newerSchema
};

// The tree is valid only once the root tag has matched, and schemaVersion is read from it; after
// an earlier refusal they keep their defaults. rootTag is kept for the log line.
struct CheckedPreset
{
    PresetProblem problem = PresetProblem::none;
    juce::String rootTag;
    int schemaVersion = 1;
    juce::ValueTree tree;
};

CheckedPreset checkPreset(const juce::XmlElement* xml, const juce::Identifier& stateType)
{
    CheckedPreset result;
    if (xml == nullptr)
    {
        result.problem = PresetProblem::unparseable;
        return result;
    }

    result.rootTag = xml->getTagName();
    if (xml->getTagName() != stateType.toString()) // exactly: JUCE's hasTagName ignores case
    {
        result.problem = PresetProblem::wrongRootTag;
        return result;
    }

    result.tree = juce::ValueTree::fromXml(*xml);
    result.schemaVersion = tq::readSchemaVersion(result.tree);
    // Only newer versions are refused. Equal and older ones pass, and applyPresetTree migrates the
    // tree before using it.
    if (result.schemaVersion > tq::currentSchemaVersion)
        result.problem = PresetProblem::newerSchema;
    return result;
}

juce::String newerSchemaText(int schemaVersion)
{
    return "(schema v" + juce::String(schemaVersion) + " > v" + juce::String(tq::currentSchemaVersion) +
           utf8(") \xe2\x80\x94 refusing, keeping current state.");
}

// The version a rewritten file gets: the stored one plus one. The stored
// number comes from a file on disk, so anything that is not a sensible count
// counts as 0.
int nextPresetVersion(const juce::XmlElement& existing)
{
    const auto stored = tq::parseFiniteNumber(existing.getStringAttribute(versionAttribute, "0"));
    // The upper bound leaves room for the plus one: 2147483646 becomes 2147483647, the largest
    // int. A stored 3.7 is cut to 3 and gives 4, while -5 is raised to 0 and gives 1.
    const double previous = stored.has_value() ? juce::jlimit(0.0, (double)INT_MAX - 1.0, *stored) : 0.0;
    return (int)previous + 1;
}

} // namespace

void TarquellProcessor::scanPresets()
{
    // The list is built before installPresetList takes stateLock, so this call does not hold the
    // lock while it reads files.
    installPresetList(buildPresetList());
}

void TarquellProcessor::installPresetList(std::vector<PresetEntry> list)
{
    // Built aside and swapped in, so that the list is never seen half made.
    const std::lock_guard lock(stateLock);
    // The loaded preset keeps its index pointing at it: a save or a delete
    // moves the entries behind it, and the bar steps from this index.
    if (const int loadedIndex = presetIndex.load();
        juce::isPositiveAndBelow(loadedIndex, getNumPresetEntries()))
    {
        // A reference into the old list, so it must not be used after the swap below.
        const auto& loaded = presets[(size_t)loadedIndex];
        const auto sameFile = [&loaded](const PresetEntry& e)
        {
            // Compared by resource or file base rather than by shown name, since a factory and a
            // user preset may share a name.
            return e.isFactory == loaded.isFactory &&
                   (e.isFactory ? e.resourceName == loaded.resourceName : e.fileBase == loaded.fileBase);
        };
        const auto found = std::find_if(list.begin(), list.end(), sameFile);
        // If a new file is listed ahead of the loaded preset at 40, the index becomes 41. It
        // becomes -1 when the preset is gone, which the range checks elsewhere treat as no preset.
        presetIndex = found != list.end() ? (int)(found - list.begin()) : -1;
    }
    presets.swap(list);
}

std::vector<PresetEntry> TarquellProcessor::buildPresetList()
{
    std::vector<PresetEntry> list;

    for (int i = 0; i < getNumEmbeddedResources(); ++i)
    {
        const juce::String fileName(getEmbeddedResourceFileName(i));
        // The resources include logo images too; only names with the preset extension go on.
        if (!fileName.endsWith(tq::presetFileExtension))
            continue;

        int size = 0;
        const auto* data = lookupEmbeddedResource(getEmbeddedResourceIdentifier(i), size);
        if (data == nullptr || size <= 0)
            continue;

        // Parses the root tag alone, which holds all a list entry needs. A resource that fails to
        // parse is left out.
        if (const auto xml = tq::parseStoredXmlRootTag(data, (size_t)size))
            list.push_back(tq::makeFactoryPresetEntry(*xml, getEmbeddedResourceIdentifier(i), fileName));
    }

    // Sorted before the user presets are added, so the factory presets come first by category and
    // name, and the user presets follow in the order the folder gives them.
    std::sort(list.begin(), list.end(), comparePresetEntries);

    // Only what the loader would load is listed, by its own rule: a folder
    // holds names that cannot load too (links to no file, names the loader
    // refuses, other cases of the extension). Hidden files are left out:
    // they are the temporary files of saves.
    std::set<juce::String> seen; // a library holds thousands: no linear lookups
    // The call also creates the folder, so a first scan finds an empty one.
    const auto folder = getUserPresetFolder();
    const auto extensionLength = juce::String(tq::presetFileExtension).length();
    for (const auto& name : tq::presetFileNamesIn(folder))
    {
        // Cuts by length, as the extension may be in any case: "Kick.prst" and "Kick.PRST" both
        // lose five characters and give "Kick".
        const auto base = name.dropLastCharacters(extensionLength);
        const auto found = tq::findUserPresetFile(folder, base);
        // The base is recorded only if it can load. Where both spellings exist, both lead to
        // "Kick.prst", and the second is dropped here.
        if (found.problem != tq::UserPresetFile::Problem::none || !seen.insert(base).second)
            continue;
        list.push_back(tq::makeUserPresetEntry(found.file));
    }
    return list;
}

juce::StringArray TarquellProcessor::getBrowserPacks() const
{
    const std::lock_guard lock(stateLock);
    juce::StringArray packs{ "All" };
    // Packs appear in the order they are first met in the list, so there is no sorting here. A
    // preset whose own pack is "All" adds no second entry.
    for (const auto& entry : presets)
        if (entry.pack.isNotEmpty() && !packs.contains(entry.pack))
            packs.add(entry.pack);
    return packs;
}

void TarquellProcessor::loadPreset(int index)
{
    const std::lock_guard lock(stateLock);
    // Also turns away -1, the index of no preset.
    if (!juce::isPositiveAndBelow(index, getNumPresetEntries()))
        return;
    freshInstance.store(false);

    // Which preset is loaded is published before the sound: the load moves
    // the state generation last, and a view on another thread that sees the
    // new generation must read the new name with it. A user preset's flag
    // and name move with its sound, as a failed load leaves them as they were.
    const auto entry = presets[(size_t)index];
    presetIndex = index;
    // Has to be cleared, because getLoadedPresetName gives no name while a display name is set.
    setDisplayName({});
    if (entry.isFactory)
    {
        isUserPreset = false;
        setUserPresetName({});
        int size = 0;
        const auto* data = lookupEmbeddedResource(entry.resourceName.toRawUTF8(), size);
        if (data != nullptr && size > 0)
            loadPresetFromXml(juce::String::fromUTF8(data, size));
    }
    else
    {
        // Goes by file base, not by shown name, since that is what the file lookup expects. The
        // user flag and name are set in applyPresetTree, once the file has passed its checks.
        loadUserPreset(entry.fileBase);
    }
}

juce::File TarquellProcessor::getUserPresetFolder()
{
    auto folder = tq::DataFolders::userDataFolder().getChildFile("Presets");
    // Does no harm when the folder exists, so callers need not prepare anything.
    folder.createDirectory();
    return folder;
}

juce::String TarquellProcessor::makeLegalPresetFileName(const juce::String& name)
{
    return tq::makeLegalPresetFileName(name);
}

void TarquellProcessor::loadPresetFromXml(const juce::String& xmlText)
{
    const std::lock_guard lock(stateLock);
    // Cleared even when the text turns out to be unusable, and again here because this function
    // can be called without loadPreset.
    freshInstance.store(false);
    // Empty text is only logged; the status message stays as it was, unlike in the failures below.
    if (xmlText.isEmpty())
    {
        logLine(tq::PluginLog::Warn, utf8("loadPresetFromXml: empty XML string \xe2\x80\x94 ignoring."));
        return;
    }

    const auto xml = tq::parseStoredXml(xmlText, "loadPresetFromXml");
    // The expected root tag is the type of the live parameter tree, so there is no second copy of
    // that name to keep in step.
    auto preset = checkPreset(xml.get(), apvts.state.getType());
    switch (preset.problem)
    {
        case PresetProblem::unparseable:
            logLine(tq::PluginLog::Error,
                    utf8("loadPresetFromXml: XML parse failed \xe2\x80\x94 keeping current state."));
            setStatusMessage("Failed to parse preset XML");
            return;
        case PresetProblem::wrongRootTag:
            logLine(tq::PluginLog::Error, "loadPresetFromXml: wrong root tag '" + preset.rootTag + "'");
            setStatusMessage("Preset XML has the wrong format");
            return;
        case PresetProblem::newerSchema:
            logLine(tq::PluginLog::Warn, "loadPresetFromXml: preset was saved by a newer version " +
                                             newerSchemaText(preset.schemaVersion));
            setStatusMessage(
                utf8("This preset was made with a newer version of Tarquell \xe2\x80\x94 please update "
                     "to load it."));
            return;
        case PresetProblem::none:
            break;
    }

    // Without a user name, the user preset flag and name stay as the caller left them; loadPreset
    // has already cleared them for a factory preset.
    applyPresetTree(preset.tree, std::nullopt);
}

void TarquellProcessor::loadUserPreset(const juce::String& name)
{
    const std::lock_guard lock(stateLock);
    freshInstance.store(false);
    const auto [file, problem, reason] = tq::findUserPresetFile(getUserPresetFolder(), name);
    // A refused name may hold control characters, so it is made printable for both the log and the
    // status message.
    if (problem == tq::UserPresetFile::Problem::refusedName)
    {
        logLine(tq::PluginLog::Warn, "loadUserPreset: refusing '" + tq::printablePresetName(name) +
                                         utf8("' \xe2\x80\x94 ") + reason);
        setStatusMessage("Preset not found: " + tq::printablePresetName(name));
        return;
    }

    // The file lookup has ruled out control characters by now, so the name and the file name can
    // be shown as they are.
    const auto path = file.getFullPathName();
    // Missing files and broken links get the same message for the user; the log line tells them
    // apart by the reason.
    if (problem != tq::UserPresetFile::Problem::none)
    {
        logLine(tq::PluginLog::Warn, "loadUserPreset: " + reason + " '" + path + "'");
        setStatusMessage("Preset not found: " + name);
        return;
    }

    const auto xml = tq::parseStoredXmlFile(file, "loadUserPreset");
    auto preset = checkPreset(xml.get(), apvts.state.getType());
    switch (preset.problem)
    {
        case PresetProblem::unparseable:
            logLine(tq::PluginLog::Error,
                    utf8("loadUserPreset: XML parse failed \xe2\x80\x94 '") + path + "'");
            setStatusMessage("Preset file is corrupt: " + name);
            return;
        case PresetProblem::wrongRootTag:
            logLine(tq::PluginLog::Error,
                    "loadUserPreset: wrong root tag '" + preset.rootTag + "' in '" + path + "'");
            setStatusMessage("Preset file has the wrong format: " + name);
            return;
        case PresetProblem::newerSchema:
            logLine(tq::PluginLog::Warn, "loadUserPreset: '" + name + "' was saved by a newer version " +
                                             newerSchemaText(preset.schemaVersion));
            setStatusMessage(
                quoted(name) +
                utf8(" was made with a newer version of Tarquell \xe2\x80\x94 please update to load it."));
            return;
        case PresetProblem::none:
            break;
    }

    applyPresetTree(preset.tree, name);
    logLine(tq::PluginLog::Info, "Loaded user preset '" + name + "'");
}

void TarquellProcessor::applyPresetTree(juce::ValueTree& state, const std::optional<juce::String>& userName)
{
    resetRequested.store(true);
    // Migrated while still a separate tree, so the parameters do not receive values in an older
    // schema.
    migrateState(state);
    replaceParameterState(state);
    // Reads the tables from the migrated tree. They have to be in place before the next call
    // passes them on to the parameters.
    readTableAttributes(state);
    pushTablesToParameters();

    // Set only now, when no check can refuse the preset any more, so a failed load keeps the
    // earlier user name.
    if (userName.has_value())
    {
        isUserPreset = true;
        setUserPresetName(*userName);
    }

    // Comes after the flag and the name, as loadPreset requires the new name to be readable before
    // the load is announced.
    finishStateApply();
    // Removes the message a previous failed load may have left.
    setStatusMessage({});
}

bool TarquellProcessor::saveUserPreset(const juce::String& name, const juce::String& category)
{
    const std::lock_guard lock(stateLock);
    // The name is first made legal and then checked like any other file base. A name of dots alone
    // becomes empty and gives an invalid File.
    const auto file = tq::presetFileInFolder(getUserPresetFolder(), makeLegalPresetFileName(name));
    if (file == juce::File())
    {
        logLine(tq::PluginLog::Error,
                "saveUserPreset: no usable file name for '" + tq::printablePresetName(name) + "'");
        setStatusMessage("Could not save preset " + quoted(name) +
                         utf8(" \xe2\x80\x94 the name cannot be used as a file name."));
        return false;
    }

    // Shared by the two failures below: a state that gives no XML and a file that cannot be
    // written.
    const auto reportWriteFailure = [&]
    {
        logLine(tq::PluginLog::Error,
                utf8("saveUserPreset: write failed \xe2\x80\x94 '") + file.getFullPathName() + "'");
        setStatusMessage("Could not save preset " + quoted(name) +
                         utf8(" \xe2\x80\x94 the file could not be written."));
    };

    // The table attributes go into this copy, so saving does not alter the live parameter tree.
    auto state = apvts.copyState();
    writeTableAttributes(state);
    const auto xml = state.createXml();
    if (xml == nullptr)
    {
        reportWriteFailure();
        return false;
    }

    // The full name is stored even where the file name had to differ: "A/B" is saved in "AB.prst",
    // and the list then shows "AB", as it goes by the file.
    xml->setAttribute(nameAttribute, name);
    xml->setAttribute(categoryAttribute, category);
    xml->setAttribute(packAttribute, userPack);
    // A state already marked with a version above the current one keeps it: with 3 in the state
    // and 2 as current, 3 is written.
    xml->setAttribute(tq::stateIds::schemaVersion,
                      juce::jmax(tq::readSchemaVersion(state), tq::currentSchemaVersion));
    xml->setAttribute(authorAttribute, cloud->getAccountName());

    // Read and rewritten as one step against the cloud sync's rewrites.
    std::unique_lock filesLock(tq::userPresetFilesLock());
    juce::String uuid;
    int version = 1;
    // Overwriting keeps the preset's uuid and raises its version: a file at version 4 is rewritten
    // as 5. An existing file that does not parse is replaced as a new preset, at version 1.
    if (file.existsAsFile())
    {
        if (const auto existing = tq::parseStoredXmlFile(file))
        {
            uuid = existing->getStringAttribute(uuidAttribute);
            version = nextPresetVersion(*existing);
        }
    }
    // Covers a new file, an unreadable one, and one that parses but has no uuid.
    if (uuid.isEmpty())
        uuid = juce::Uuid().toString();

    xml->setAttribute(uuidAttribute, uuid);
    xml->setAttribute(versionAttribute, version);
    xml->setAttribute(updatedAtAttribute, juce::Time::getCurrentTime().toISO8601(true));

    const bool written = tq::writePresetFile(*xml, file);
    // Released before the report and the upload, so other users of the files wait only for the
    // read and the write.
    filesLock.unlock();
    if (!written)
    {
        reportWriteFailure();
        return false;
    }

    // Only the uuid is handed over, so the file has to be in place before this call.
    cloud->uploadPresetAsync(uuid);
    // Reached only after a successful write; a failed save returns earlier and leaves the unsaved
    // mark alone.
    markCleanAfterLoad();
    return true;
}

// Takes the file base as it is and does not make it legal first: a preset saved as "con" has to be
// deleted as "_con". The list is not rebuilt here, so the caller has to scan again.
bool TarquellProcessor::deleteUserPreset(const juce::String& name)
{
    const auto file = tq::presetFileInFolder(getUserPresetFolder(), name);
    if (file == juce::File() || !file.existsAsFile())
        return false;

    juce::String uuid;
    {
        const std::lock_guard filesLock(tq::userPresetFilesLock());
        // The uuid has to be read before the file goes. A file that does not parse is still
        // deleted, but the service is not told.
        if (const auto xml = tq::parseStoredXmlFile(file))
            uuid = xml->getStringAttribute(uuidAttribute);
        // Returning here keeps the online copy when the local file could not be removed.
        if (!file.deleteFile())
            return false;
    }

    if (uuid.isNotEmpty())
        cloud->deletePresetAsync(uuid);
    return true;
}

// Gives a name only while the sound is still the loaded preset: edits, a display name or an "Init"
// preset give an empty string.
juce::String TarquellProcessor::getLoadedPresetName()
{
    const std::lock_guard lock(stateLock);
    if (isDirty.load())
        return {};
    {
        const juce::SpinLock::ScopedLockType guard(displayNameLock);
        if (displayName.isNotEmpty())
            return {};
    }

    // userPresetName is read here without displayNameLock; the loads above change it with
    // stateLock held, which this function holds too.
    if (isUserPreset.load())
        return userPresetName;
    const int index = presetIndex.load();
    if (juce::isPositiveAndBelow(index, getNumPresetEntries()) &&
        presets[(size_t)index].category != initCategory)
        return presets[(size_t)index].name;
    return {};
}

// Unlike getLoadedPresetName, this gives the name after edits too, and for "Init" presets. It does
// not take stateLock, so it does not wait for a load running on another thread.
juce::String TarquellProcessor::getLoadedPresetTitle() const
{
    if (isUserPreset.load())
    {
        // The lock covers the copy made for the return value, so the string is not read while
        // setUserPresetName replaces it.
        const juce::SpinLock::ScopedLockType guard(displayNameLock);
        return userPresetName;
    }
    // The list changes only on this thread; a host's load may move the index
    // at any time, and the next generation shows where it went.
    const int index = presetIndex.load();
    return juce::isPositiveAndBelow(index, getNumPresetEntries()) ? presets[(size_t)index].name
                                                                  : juce::String();
}

void TarquellProcessor::setUserPresetName(const juce::String& name)
{
    // A spin lock makes others wait busily, so it is held for this one assignment only.
    const juce::SpinLock::ScopedLockType guard(displayNameLock);
    userPresetName = name;
}
