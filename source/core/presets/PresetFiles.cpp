/*
 * Turns preset names into file names, and reads, lists and writes the preset files of a folder.
 * Both functions that find a file from a file base go through one check, so they refuse the same
 * names. A folder is listed in three steps: presetFileNamesIn gives the raw names,
 * findUserPresetFile tells what a name leads to, and makeUserPresetEntry reads the root tag for
 * the list entry. Writes go through a temporary file beside the target. The mutex returned here is
 * for callers to hold around a read and rewrite; no function here takes it.
 */
#include "core/presets/PresetFiles.h"

#include "core/base/StoredXml.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace
{
// Above every index in presetSortOrder, which runs from 0 ("Init") to 8 ("FX").
constexpr int unknownCategoryRank = 999;

bool isControlCharacter(juce::juce_wchar c)
{
    // Tabs and line breaks fall below 0x20 and count too; 0x80 to 0x9f do not.
    return c < 0x20 || c == 0x7f;
}

// The text with every control character replaced by the given text.
juce::String replaceControlCharacters(const juce::String& text, const juce::String& replacement)
{
    juce::String result;
    // The input's size is enough for both replacements in use, nothing and "?", as neither is
    // longer than the one byte it replaces.
    result.preallocateBytes(text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        // Steps over a whole code point, so a character of several bytes is copied in one piece.
        const auto c = p.getAndAdvance();
        result += isControlCharacter(c) ? replacement : juce::String::charToString(c);
    }
    return result;
}

// The file a preset file base names inside folder, or an invalid File and why
// the base could lead anywhere else.
std::pair<juce::File, juce::String> fileInFolderOrProblem(const juce::File& folder,
                                                          const juce::String& fileBase)
{
    // The first check that fails gives the reason, and all but the last look at the text before
    // any path is built from it.
    if (fileBase.isEmpty())
        return { {}, "the name is empty" };
    // A folder listing takes a file name's bytes as they are: read as text,
    // bytes that are not UTF-8 turn into other characters.
    if (!juce::CharPointer_UTF8::isValidString(fileBase.toRawUTF8(), (int)fileBase.getNumBytesAsUTF8()))
        return { {}, "the name is not UTF-8 text" };
    if (fileBase.startsWithChar('.'))
        return { {}, "the name starts with a dot" };
    // getChildFile would follow a separator: "a/b" would lead into a subfolder. The backslash is
    // refused as well, though Linux allows it in a name.
    if (fileBase.containsAnyOf("/\\"))
        return { {}, "the name holds a path separator" };
    if (fileBase.containsChar(':'))
        return { {}, "the name holds a colon" };
    for (auto p = fileBase.getCharPointer(); !p.isEmpty();)
        if (isControlCharacter(p.getAndAdvance()))
            return { {}, "the name holds a control character" };

    // The extension is added to whatever base is given: "Kick" becomes "Kick.prst", and
    // "Kick.prst" would become "Kick.prst.prst".
    const auto file = folder.getChildFile(fileBase + tq::presetFileExtension);
    // Compares path texts without following links, so a link inside the folder passes here
    // whatever it points to.
    if (!file.isAChildOf(folder))
        return { {}, "the name leads outside the preset folder" };
    return { file, {} };
}

bool isReservedDeviceName(const juce::String& legal)
{
    static const juce::StringArray reserved{ "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                             "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                             "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    // Windows reserves these names with any extension, so only the part before the first dot
    // counts: "com1.old" is caught by its stem "com1", while "Console" passes.
    const auto stem = legal.upToFirstOccurrenceOf(".", false, false).trimEnd();
    return reserved.contains(stem, true);
}
} // namespace

juce::StringArray makePresetCategoryList()
{
    return { "Bass", "Lead", "Pluck", "Keys", "Pad", "Texture", "Drums", "FX" };
}

const juce::StringArray& presetCategoryOrder()
{
    static const juce::StringArray order = makePresetCategoryList();
    return order;
}

const juce::StringArray& presetSortOrder()
{
    // Built on the first call and kept, so the returned reference stays valid and the comparator
    // can ask for it cheaply.
    static const juce::StringArray order = []
    {
        juce::StringArray list{ "Init" };
        list.addArray(presetCategoryOrder());
        return list;
    }();
    return order;
}

bool comparePresetEntries(const PresetEntry& a, const PresetEntry& b)
{
    const auto rank = [](const PresetEntry& e)
    {
        // The comparison is case-sensitive, so "bass" is an unknown category.
        const int index = presetSortOrder().indexOf(e.category);
        return index >= 0 ? index : unknownCategoryRank;
    };

    const int rankA = rank(a), rankB = rank(b);
    if (rankA != rankB)
        return rankA < rankB;
    // Entries equal in rank and name give false both ways, as std::sort requires of its
    // comparator.
    return a.name.compare(b.name) < 0;
}

namespace tq
{

juce::String makeLegalPresetFileName(const juce::String& name)
{
    // Control characters go before the dots are stripped, so a dot standing behind one is caught
    // as well.
    auto legal = replaceControlCharacters(juce::File::createLegalFileName(name), {});
    while (legal.startsWithChar('.'))
        legal = legal.substring(1);

    // Tested last, on the finished text: ".con" loses its dot, becomes "con" and ends as "_con".
    return isReservedDeviceName(legal) ? "_" + legal : legal;
}

juce::File presetFileInFolder(const juce::File& folder, const juce::String& fileBase)
{
    return fileInFolderOrProblem(folder, fileBase).first;
}

UserPresetFile findUserPresetFile(const juce::File& folder, const juce::String& fileBase)
{
    using Problem = UserPresetFile::Problem;
    const auto [file, refusal] = fileInFolderOrProblem(folder, fileBase);
    // An invalid File is the sign of a refusal; past this point the file has a real path inside
    // folder.
    if (file == juce::File())
        return { file, Problem::refusedName, refusal };
    // One look at what the name leads to, links followed: the preset list
    // asks this of every file in the folder.
    struct stat info;
    const auto path = file.getFullPathName();
    if (::stat(path.toRawUTF8(), &info) == 0)
    {
        // A directory named like a preset, such as "Kick.prst", is reported as not found.
        if (!S_ISDIR(info.st_mode))
            return { file, Problem::none, {} };
        return { file, Problem::missing, "file not found" };
    }
    // A link that leads nowhere (or round in a loop) is there, but nothing
    // can be read through it.
    if (file.isSymbolicLink())
        return { file, Problem::brokenLink, "link to no file" };
    return { file, Problem::missing, "file not found" };
}

PresetEntry makeFactoryPresetEntry(const juce::XmlElement& xml, const juce::String& identifier,
                                   const juce::String& fileName)
{
    PresetEntry entry;
    // The file name stands in only when the attribute is absent; a name attribute that is present
    // but empty stays empty.
    entry.name = xml.getStringAttribute("name", fileName.upToFirstOccurrenceOf(".", false, false));
    entry.category = xml.getStringAttribute("category", "Init");
    entry.pack = xml.getStringAttribute("pack");
    // saveUserPreset writes "User" as the pack, so a factory preset saved that way would otherwise
    // appear among the user's own.
    if (entry.pack.isEmpty() || entry.pack == "User")
        entry.pack = "Factory";
    entry.author = xml.getStringAttribute("author");
    entry.isFactory = true;
    entry.resourceName = identifier;
    return entry;
}

PresetEntry makeUserPresetEntry(const juce::File& file)
{
    PresetEntry entry;
    // The file name wins over the name attribute in the XML, because loading finds the file again
    // from fileBase. Only the last extension is cut: "Kick.v2.prst" gives "Kick.v2".
    entry.name = entry.fileBase = file.getFileNameWithoutExtension();
    // These defaults stay when the file does not parse or the attributes are empty, so the entry
    // is still returned.
    entry.category = "User";
    entry.pack = "User";

    // The start tag sits in a preset's first kilobytes: reading only those
    // keeps a scan of thousands of files quick. A file whose start tag runs
    // on past them is read whole.
    constexpr size_t headBytes = 8192;
    juce::MemoryBlock bytes;
    {
        juce::FileInputStream in(file);
        if (in.openedOk())
            in.readIntoMemoryBlock(bytes, (ssize_t)headBytes);
    }
    auto xml = tq::parseStoredXmlRootTag(static_cast<const char*>(bytes.getData()), bytes.getSize());
    // Only a head of the full 8192 bytes can have been cut short. A file of 3000 bytes was read
    // completely, and parsing it again would fail the same way.
    if (xml == nullptr && bytes.getSize() >= headBytes)
    {
        juce::MemoryBlock whole;
        if (file.loadFileAsData(whole))
            xml = tq::parseStoredXmlRootTag(static_cast<const char*>(whole.getData()), whole.getSize());
    }
    if (xml != nullptr)
    {
        if (const auto category = xml->getStringAttribute("category"); category.isNotEmpty())
            entry.category = category;
        if (const auto pack = xml->getStringAttribute("pack"); pack.isNotEmpty())
            entry.pack = pack;
        entry.uuid = xml->getStringAttribute("uuid");
        entry.author = xml->getStringAttribute("author");
    }
    return entry;
}

juce::StringArray presetFileNamesIn(const juce::File& folder)
{
    juce::StringArray names;
    DIR* dir = ::opendir(folder.getFullPathName().toRawUTF8());
    // A folder that is absent or cannot be opened counts as empty.
    if (dir == nullptr)
        return names;
    while (const auto* entry = ::readdir(dir))
    {
        // The bytes as they are, as JUCE's own listing reads a name.
        const juce::String name(juce::CharPointer_UTF8(entry->d_name));
        // "Kick.PRST" passes here, but findUserPresetFile looks for "Kick.prst", so the name alone
        // does not prove that a preset can load.
        if (!name.startsWithChar('.') && name.endsWithIgnoreCase(presetFileExtension))
            names.add(name);
    }
    ::closedir(dir);
    return names;
}

bool writePresetFile(const juce::XmlElement& xml, const juce::File& target, bool durable)
{
    // Its destructor deletes the hidden file, so the early returns below leave nothing behind.
    juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);
    {
        // The stream must close before the move below, since closing it writes out what is still
        // buffered.
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk())
            return false;
        xml.writeTo(out);
        if (durable)
            out.flush();
        // Returning here, before the move, leaves the old target as it was.
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary() && target.existsAsFile();
}

void syncFileSystemOf(const juce::File& folder)
{
    // syncfs accepts any descriptor on the file system, so the folder's own will do. O_CLOEXEC
    // keeps it from programs the process starts meanwhile.
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

std::mutex& userPresetFilesLock()
{
    // Not recursive: a thread that holds it must not lock it again. It covers one process only.
    static std::mutex lock;
    return lock;
}

juce::String printablePresetName(const juce::String& name)
{
    // A line break in a name would otherwise split the log line in two.
    return replaceControlCharacters(name, "?");
}

} // namespace tq
