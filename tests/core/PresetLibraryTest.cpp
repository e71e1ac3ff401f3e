/*
 * Tests the processor's preset handling against real files: scanning, selecting, loading, saving
 * and deleting, with the log lines and status texts that go with them. The fixture builds a
 * processor inside a temporary data root, so the user preset folder starts empty for each test.
 * Untouched takes a snapshot of the sound and the flags around it, and expectRefused compares two
 * of them to prove that a failed operation changed nothing but the status and the log. The list in
 * processor.presets changes only with a scan, so tests rescan after writing files and before
 * looking up an index.
 */
#include <gtest/gtest.h>

#include "core/base/PluginLog.h"
#include "core/presets/PresetFiles.h"
#include "core/processor/PluginProcessor.h"
#include "support/LogTail.h"
#include "support/ProcessorTestAccess.h"
#include "support/TempDataRoot.h"

#include <functional>
#include <memory>

namespace
{
// For texts with a long dash: juce::String's plain const char* constructor expects ASCII, so those
// bytes have to be decoded as UTF-8.
juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

// Builds the end of a log line, without the time. The level has to be padded to five characters by
// the caller: "WARN " gives "[WARN ] message".
juce::String line(const char* level, const juce::String& message)
{
    return juce::String("[") + level + "] " + message;
}

// What a failed load or save must leave exactly as it was.
struct Untouched
{
    juce::String sound; // first: reading it flushes pending parameter changes into the history
    int generation, presetIndex;
    bool isUserPreset, resetRequested, isDirty, canUndo;
    juce::String userPresetName, displayName;

    explicit Untouched(TarquellProcessor& p)
        : sound(soundOf(p))
        , generation(p.stateGeneration.load())
        , presetIndex(p.presetIndex)
        , isUserPreset(p.isUserPreset)
        , resetRequested(p.resetRequested.load())
        , isDirty(p.isDirty.load())
        , canUndo(p.undoManager.canUndo())
        , userPresetName(p.userPresetName)
        , displayName(p.displayName)
    {
    }

    // The parameter tree does not hold the tables, so they are added as attributes to the copy.
    // Comparing the XML text then covers parameters and tables in one go.
    static juce::String soundOf(TarquellProcessor& p)
    {
        auto state = p.apvts.copyState();
        TarquellProcessorTestAccess::writeTableAttributes(p, state);
        return state.toXmlString();
    }

    // A new member has to be added here and in the constructor, or a change to it goes unnoticed.
    // The status message is left out because a refused operation normally sets it.
    bool operator==(const Untouched& o) const
    {

        return sound == o.sound && generation == o.generation && presetIndex == o.presetIndex &&
               isUserPreset == o.isUserPreset && resetRequested == o.resetRequested && isDirty == o.isDirty &&
               canUndo == o.canUndo && userPresetName == o.userPresetName && displayName == o.displayName;
    }
};

class PresetLibrary : public ::testing::Test
{
protected:
    // The process-wide log opens in the data root of its first use; opening it
    // before the temporary root keeps it out of a folder the test deletes.
    tq::PluginLog& openedLog = tq::PluginLog::instance();
    // Declared before the processor, so that the root is in place when the processor first looks
    // for presets and outlives it on the way out.
    tq::test::ScopedTempDataRoot dataRoot;
    std::unique_ptr<TarquellProcessor> owned = std::make_unique<TarquellProcessor>();
    TarquellProcessor& processor = *owned;

    static juce::File presetFolder() { return TarquellProcessor::getUserPresetFolder(); }

    static juce::File writeUserFile(const juce::String& fileName, const juce::String& text)
    {
        const auto file = presetFolder().getChildFile(fileName);
        EXPECT_TRUE(file.replaceWithText(text));
        return file;
    }

    // Takes the normalised value from 0 to 1, not the parameter's own unit, and goes the way a
    // change from the editor would, notifying the host and listeners.
    void set(const char* id, float normalised)
    {
        processor.apvts.getParameter(id)->setValueNotifyingHost(normalised);
    }

    float get(const char* id) { return processor.apvts.getParameter(id)->getValue(); }

    // The factory flag tells a user preset from a factory preset of the same name. The result is
    // -1 if there is none, and an index holds only until the next scan.
    int indexOf(const juce::String& name, bool factory)
    {
        for (size_t i = 0; i < processor.presets.size(); ++i)
            if (processor.presets[i].name == name && processor.presets[i].isFactory == factory)
                return (int)i;
        return -1;
    }

    // A modified sound with a pending status, so that failures can show they
    // leave both alone.
    void makeSomethingToKeep()
    {
        set("VOLUME", 0.123f);
        // The table is changed besides a parameter, as the two are stored apart and a failed load
        // could disturb either.
        processor.shaperTable[3].store(0.5f);
        processor.isDirty = true;
        // Cleared so that a reset requested by the failing operation would show in the comparison.
        processor.resetRequested = false;
        // A known text, so that a case can also expect the status to stay as it was.
        processor.setStatusMessage("before");
    }

    juce::String status() { return processor.statusMessage; }

    // Runs a failing operation on a modified sound: it must log the line, set
    // the status and leave the sound, the history and every flag alone.
    void expectRefused(const std::function<void()>& operation, const juce::String& level,
                       const juce::String& logLine, const juce::String& expectedStatus)
    {
        makeSomethingToKeep();
        // Taken after the sound was modified. Reading the sound also flushes those parameter
        // changes, so they are not mistaken for an effect of the operation.
        const Untouched before(processor);
        // Starts right before the operation, so that only lines it logs can satisfy the check
        // below.
        const tq::test::LogTail log;

        operation();

        EXPECT_TRUE(Untouched(processor) == before);
        EXPECT_TRUE(log.hasLineEndingWith(line(level.toRawUTF8(), logLine)))
            << log.newLines().joinIntoString("\n");
        EXPECT_EQ(status(), expectedStatus);
    }

    // Null if the file is missing or is not well-formed XML.
    static std::unique_ptr<juce::XmlElement> readPreset(const juce::String& fileBase)
    {
        return juce::parseXML(presetFolder().getChildFile(fileBase + ".prst"));
    }

    // Searches subfolders too and does not skip hidden files, so a leftover temporary file with a
    // leading dot is counted.
    static juce::Array<juce::File> filesIn(const juce::File& folder)
    {
        return folder.findChildFiles(juce::File::findFilesAndDirectories, true, "*");
    }
};

// Has to change along with the set of factory presets. As the scan puts user files behind them, it
// is also the index of the first user preset.
constexpr int numFactoryPresets = 154;

TEST_F(PresetLibrary, ScanListsTheSortedFactoryPresetsThenVisibleUserFilesByFileName)
{
    // The name attribute differs from the file name on purpose: the entry must be listed as "My
    // Bass", not "Other".
    writeUserFile("My Bass.prst",
                  R"(<TarquellState name="Other" category="Bass" pack="Pack A" uuid="abc" author="me"/>)");
    // The start tag is cut off in the middle, yet the file must still be listed, with "User" as
    // category and pack.
    writeUserFile("Broken.prst", "<TarquellState name=\"x");
    writeUserFile("Empty Attrs.prst", R"(<TarquellState category="" pack=""/>)");
    writeUserFile(".My Bass_temp1234.prst", R"(<TarquellState/>)"); // a save cut short
    writeUserFile("notes.txt", "not a preset");
    // Neither a preset in a subfolder nor a folder whose name ends in .prst may be listed.
    presetFolder().getChildFile("Sub").createDirectory();
    presetFolder().getChildFile("Sub").getChildFile("Deep.prst").replaceWithText("<TarquellState/>");
    presetFolder().getChildFile("Folder.prst").createDirectory();

    processor.scanPresets();
    auto& presets = processor.presets;
    // The three user files that count are My Bass, Broken and Empty Attrs.
    ASSERT_EQ((int)presets.size(), numFactoryPresets + 3);

    juce::StringArray resourceNames;
    for (int i = 0; i < numFactoryPresets; ++i)
    {
        const auto& e = presets[(size_t)i];
        EXPECT_TRUE(e.isFactory) << i;
        EXPECT_TRUE(e.fileBase.isEmpty());
        EXPECT_TRUE(e.uuid.isEmpty());
        resourceNames.addIfNotAlreadyThere(e.resourceName);
        if (i > 0)
        {
            // Asks whether the later entry sorts before the earlier one, so two equal neighbours
            // are allowed.
            EXPECT_FALSE(comparePresetEntries(e, presets[(size_t)i - 1])) << e.name << " out of order";
        }
    }
    // Each name was added only once, so the full count proves that no two factory entries share a
    // resource.
    EXPECT_EQ(resourceNames.size(), numFactoryPresets);
    EXPECT_EQ(presets[0].resourceName, "Init_prst");
    EXPECT_EQ(presets[0].category, "Init");

    const auto& bass = presets[(size_t)indexOf("My Bass", false)];
    EXPECT_EQ(bass.fileBase, "My Bass");
    EXPECT_EQ(bass.category, "Bass");
    EXPECT_EQ(bass.pack, "Pack A");
    EXPECT_EQ(bass.uuid, "abc");
    EXPECT_EQ(bass.author, "me");
    EXPECT_TRUE(bass.resourceName.isEmpty());

    for (const auto* name : { "Broken", "Empty Attrs" })
    {
        const int index = indexOf(name, false);
        ASSERT_GE(index, numFactoryPresets) << name;
        EXPECT_EQ(presets[(size_t)index].category, "User");
        EXPECT_EQ(presets[(size_t)index].pack, "User");
    }

    const auto packs = processor.getBrowserPacks();
    EXPECT_EQ(packs[0], "All");
    EXPECT_TRUE(packs.contains("Factory"));
    EXPECT_TRUE(packs.contains("Pack A"));
    EXPECT_TRUE(packs.contains("User"));
    // "All", "Factory", "Pack A" and "User". Two user files fall under "User", so each pack is
    // listed once.
    EXPECT_EQ(packs.size(), 4) << packs.joinIntoString(",");
}

TEST_F(PresetLibrary, ProgramsAreThePresetList)
{
    const int count = (int)processor.presets.size();
    EXPECT_EQ(count, numFactoryPresets);
    EXPECT_EQ(processor.getNumPrograms(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(processor.getProgramName(i), processor.presets[(size_t)i].name);
    // Valid indices run from 0 to count - 1; outside them the name is empty and selecting does
    // nothing.
    EXPECT_EQ(processor.getProgramName(-1), "");
    EXPECT_EQ(processor.getProgramName(count), "");

    const Untouched before(processor);
    processor.setCurrentProgram(count);
    processor.setCurrentProgram(-1);
    EXPECT_TRUE(Untouched(processor) == before);

    // With no presets at all, one unnamed program is still reported, since JUCE expects a plug-in
    // to have at least one. Selecting it must not reach into the empty list.
    processor.presets.clear();
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getProgramName(0), "");
    processor.setCurrentProgram(0);
    EXPECT_TRUE(Untouched(processor) == before);
}

TEST_F(PresetLibrary, SelectingAFactoryPresetLoadsItAndForgetsTheUserPreset)
{
    // Leftovers of a user preset and of a display name, which selecting a factory preset has to
    // clear.
    processor.isUserPreset = true;
    processor.userPresetName = "Mine";
    processor.setDisplayName("Random");
    // Copied out as a plain number, so that the later comparison shows exactly one step.
    const int generation = processor.stateGeneration;

    processor.setCurrentProgram(0);

    EXPECT_EQ(processor.presetIndex, 0);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_FALSE(processor.isUserPreset);
    EXPECT_EQ(processor.userPresetName, "");
    EXPECT_EQ(processor.displayName, "");
    EXPECT_EQ(processor.stateGeneration, generation + 1);
    EXPECT_TRUE(processor.resetRequested.load());
    // Loading starts a new history, so undo cannot lead back into the previous preset.
    EXPECT_FALSE(processor.undoManager.canUndo());
    EXPECT_EQ(processor.getLoadedPresetName(), "") << "the Init preset proposes no name";
}

TEST_F(PresetLibrary, AFactoryEntryWithoutItsResourceStillBecomesTheCurrentProgram)
{
    // Leaves the entry in the list but points it at a resource that does not exist.
    processor.presets[5].resourceName = "Missing_prst";
    processor.isUserPreset = true;
    processor.userPresetName = "Mine";
    processor.setDisplayName("Random");
    // Only the sound is compared here, because the index and the names are meant to change
    // although nothing could be loaded.
    const auto sound = Untouched::soundOf(processor);

    processor.loadPreset(5);

    EXPECT_EQ(processor.presetIndex, 5);
    EXPECT_FALSE(processor.isUserPreset);
    EXPECT_EQ(processor.userPresetName, "");
    EXPECT_EQ(processor.displayName, "");
    EXPECT_EQ(Untouched::soundOf(processor), sound);
}

// Walks through the conditions one at a time, undoing each before the next. A display name or a
// modification suppresses the proposal, a user preset proposes its own name, and an index past the
// end gives an empty string.
TEST_F(PresetLibrary, LoadedPresetNameIsProposedOnlyForAnUnmodifiedNamedPreset)
{
    processor.loadPreset(1);
    EXPECT_EQ(processor.getLoadedPresetName(), processor.presets[1].name);

    processor.setDisplayName("Random");
    EXPECT_EQ(processor.getLoadedPresetName(), "");
    processor.setDisplayName({});

    processor.markModified();
    EXPECT_EQ(processor.getLoadedPresetName(), "");

    // Drops the modified flag first, as it would hide the user preset's name as well.
    processor.isDirty = false;
    processor.isUserPreset = true;
    processor.userPresetName = "Mine";
    EXPECT_EQ(processor.getLoadedPresetName(), "Mine");

    processor.isUserPreset = false;
    // One past the last entry, as could remain after the list has become shorter.
    processor.presetIndex = (int)processor.presets.size();
    EXPECT_EQ(processor.getLoadedPresetName(), "");
}

TEST_F(PresetLibrary, SaveWritesTheCurrentSoundAsAUserPresetFile)
{
    set("VOLUME", 0.25f);
    // Set by hand, so that the check after the save shows the save cleared it.
    processor.isDirty = true;
    const auto before = juce::Time::getCurrentTime();

    processor.saveUserPreset("My Lead", "Lead");

    const auto file = presetFolder().getChildFile("My Lead.prst");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_FALSE(processor.isDirty.load());
    EXPECT_TRUE(processor.isDirtySuppressed());

    const auto text = file.loadFileAsString();
    // Pins the exact start of the file, including the CR LF line ends and the empty line after the
    // declaration.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TarquellState"))
        << text.substring(0, 80);
    EXPECT_TRUE(text.contains("\r\n  <PARAM "));

    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("TarquellState"));
    EXPECT_EQ(xml->getStringAttribute("name"), "My Lead");
    EXPECT_EQ(xml->getStringAttribute("category"), "Lead");
    EXPECT_EQ(xml->getStringAttribute("pack"), "User");
    // The attribute must be written even when it is empty; reading its value alone could not tell
    // empty from absent.
    EXPECT_TRUE(xml->hasAttribute("author"));
    EXPECT_EQ(xml->getStringAttribute("author"), "");
    EXPECT_EQ(xml->getIntAttribute("schemaVersion"), 7);
    // A new file starts at version 1. This counts the saves of one preset, whereas schemaVersion
    // describes the file format.
    EXPECT_EQ(xml->getIntAttribute("version"), 1);

    const auto uuid = xml->getStringAttribute("uuid");
    // 32 lower-case hex digits without dashes.
    EXPECT_EQ(uuid.length(), 32);
    EXPECT_TRUE(uuid.containsOnly("0123456789abcdef")) << uuid;

    const auto updatedAt = juce::Time::fromISO8601(xml->getStringAttribute("updatedAt"));
    // Allows five seconds between taking the time and writing the file, and for any part of a
    // second lost in the text form.
    EXPECT_NEAR((double)updatedAt.toMilliseconds(), (double)before.toMilliseconds(), 5000.0);
    EXPECT_TRUE(xml->getStringAttribute("updatedAt").containsChar('T'));

    // Everything the tables contribute to the sound has to be in the file, as the parameters do
    // not cover it.
    for (const auto* table : { "shaperTable", "lfo1Curve", "lfo2Curve", "lfo3Curve", "mod1Harmonics",
                               "mod2Harmonics", "carHarmonics" })
        EXPECT_TRUE(xml->hasAttribute(table)) << table;
    // JUCE's parameter state holds one child element for each parameter, so adding or removing a
    // parameter changes this number.
    EXPECT_EQ(xml->getNumChildElements(), 286);

    EXPECT_EQ(filesIn(presetFolder()).size(), 1) << "no temporary file is left behind";
}

TEST_F(PresetLibrary, OverwritingKeepsTheUuidAndRaisesTheVersion)
{
    processor.saveUserPreset("Keep", "Pad");
    const auto uuid = readPreset("Keep")->getStringAttribute("uuid");

    // Two more saves under the same name raise the version from 1 to 3. The uuid identifies the
    // preset and stays, while the category is taken from the latest save.
    processor.saveUserPreset("Keep", "Keys");
    processor.saveUserPreset("Keep", "Keys");

    const auto xml = readPreset("Keep");
    EXPECT_EQ(xml->getStringAttribute("uuid"), uuid);
    EXPECT_EQ(xml->getIntAttribute("version"), 3);
    EXPECT_EQ(xml->getStringAttribute("category"), "Keys");
}

TEST_F(PresetLibrary, OverwritingReadsTheStoredVersionAsOutsideInput)
{
    struct Case
    {
        const char* existing;
        int version;
        bool keepsUuid;
    };
    // A usable version goes up by one, so 41 becomes 42. Missing, negative and non-numeric
    // versions start again at 1, and 1e300 ends at the largest int instead of overflowing. Uuid
    // and version are judged separately: an empty uuid is replaced although version 7 still
    // becomes 8. From a file that cannot be parsed, neither is taken.
    const Case cases[]{
        { R"(<TarquellState uuid="0123456789abcdef0123456789abcdef" version="41"/>)", 42, true },
        { R"(<TarquellState uuid="0123456789abcdef0123456789abcdef"/>)", 1, true },
        { R"(<TarquellState uuid="0123456789abcdef0123456789abcdef" version="-5"/>)", 1, true },
        { R"(<TarquellState uuid="0123456789abcdef0123456789abcdef" version="nan"/>)", 1, true },
        { R"(<TarquellState uuid="0123456789abcdef0123456789abcdef" version="1e300"/>)", 2147483647, true },
        { R"(<TarquellState uuid="" version="7"/>)", 8, false },
        { R"(corrupt <TarquellState uuid="0123456789abcdef0123456789abcdef" version="7")", 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.existing);
        writeUserFile("Again.prst", c.existing);
        processor.saveUserPreset("Again", "FX");

        const auto xml = readPreset("Again");
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->getIntAttribute("version"), c.version);
        const auto uuid = xml->getStringAttribute("uuid");
        EXPECT_EQ(uuid == "0123456789abcdef0123456789abcdef", c.keepsUuid);
        // Holds for kept and newly made uuids alike.
        EXPECT_EQ(uuid.length(), 32);
    }
}

TEST_F(PresetLibrary, SavedNamesBecomeLegalFileNames)
{
    processor.saveUserPreset("con", "Bass");
    processor.saveUserPreset("a.b", "Bass");
    // The line feed is dropped without a replacement, so the words run together in the file name.
    processor.saveUserPreset("Line\nBreak", "Bass");

    EXPECT_TRUE(presetFolder().getChildFile("_con.prst").existsAsFile());
    EXPECT_TRUE(presetFolder().getChildFile("a.b.prst").existsAsFile());
    EXPECT_TRUE(presetFolder().getChildFile("LineBreak.prst").existsAsFile());
    // The file stores the name as typed, but the scan lists the preset under its file name, here
    // "_con".
    EXPECT_EQ(readPreset("_con")->getStringAttribute("name"), "con");

    processor.scanPresets();
    EXPECT_GE(indexOf("_con", false), 0);
    EXPECT_GE(indexOf("a.b", false), 0);
}

TEST_F(PresetLibrary, SaveRescanLoadAndDeleteAUserPreset)
{
    set("VOLUME", 0.3f);
    set("FILT_CUTOFF", 0.7f);
    // One table entry is changed too, to show that the tables survive the trip and not only the
    // parameters.
    processor.shaperTable[7].store(0.25f);
    processor.saveUserPreset("Round Trip", "Bass");

    processor.scanPresets();
    const int index = indexOf("Round Trip", false);
    // It is the only user file, so it comes directly after the factory presets.
    ASSERT_EQ(index, numFactoryPresets);
    EXPECT_EQ(processor.presets[(size_t)index].category, "Bass");
    EXPECT_EQ(processor.presets[(size_t)index].uuid, readPreset("Round Trip")->getStringAttribute("uuid"));

    set("VOLUME", 0.9f);
    // Sound, status and reset flag now differ from what the load should produce, so that each
    // check below can fail.
    processor.shaperTable[7].store(1.0f);
    processor.setStatusMessage("old news");
    processor.resetRequested = false;
    const int generation = processor.stateGeneration;
    const tq::test::LogTail log;

    processor.loadPreset(index);

    EXPECT_NEAR(get("VOLUME"), 0.3f, 1e-6f);
    EXPECT_NEAR(get("FILT_CUTOFF"), 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ(processor.shaperTable[7].load(), 0.25f);
    EXPECT_TRUE(processor.isUserPreset);
    EXPECT_EQ(processor.userPresetName, "Round Trip");
    EXPECT_EQ(processor.presetIndex, index);
    // Exactly one step, although parameters and tables both change.
    EXPECT_EQ(processor.stateGeneration, generation + 1);
    EXPECT_TRUE(processor.resetRequested.load());
    EXPECT_FALSE(processor.undoManager.canUndo());
    EXPECT_FALSE(processor.isDirty.load());
    // A successful load clears the old message and reports only to the log.
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(log.hasLineEndingWith(line("INFO ", "Loaded user preset 'Round Trip'")));
    EXPECT_EQ(processor.getLoadedPresetName(), "Round Trip");

    EXPECT_TRUE(processor.deleteUserPreset("Round Trip"));
    EXPECT_FALSE(presetFolder().getChildFile("Round Trip.prst").exists());
    // The second delete finds no file and returns false.
    EXPECT_FALSE(processor.deleteUserPreset("Round Trip"));
    processor.scanPresets();
    // The list keeps the deleted preset until this rescan.
    EXPECT_EQ(indexOf("Round Trip", false), -1);
    EXPECT_EQ((int)processor.presets.size(), numFactoryPresets);
}

TEST_F(PresetLibrary, FailedLoadsReportAndKeepTheCurrentSound)
{
    // Three files that exist but cannot be used: one with an unclosed element, one with a foreign
    // root tag, and one whose schema version is one above the current 7.
    writeUserFile("Corrupt.prst", "<TarquellState><PARAM></TarquellState>");
    writeUserFile("Alien.prst", "<SomethingElse/>");
    writeUserFile("Future.prst", R"(<TarquellState schemaVersion="8"/>)");
    const auto path = [](const char* base) { return presetFolder().getChildFile(base).getFullPathName(); };

    struct Case
    {
        juce::String name, level, logLine, status;
    };
    // A missing file and a newer schema are logged as warnings, a damaged or foreign file as an
    // error. The log gives the full path in the first three cases, while the status names only the
    // preset.
    const Case cases[]{
        { "Missing", "WARN ", "loadUserPreset: file not found '" + path("Missing.prst") + "'",
          "Preset not found: Missing" },
        { "Corrupt", "ERROR", utf8("loadUserPreset: XML parse failed — '") + path("Corrupt.prst") + "'",
          "Preset file is corrupt: Corrupt" },
        { "Alien", "ERROR", "loadUserPreset: wrong root tag 'SomethingElse' in '" + path("Alien.prst") + "'",
          "Preset file has the wrong format: Alien" },
        { "Future", "WARN ",
          utf8("loadUserPreset: 'Future' was saved by a newer version (schema v8 > v7) — refusing, keeping "
               "current state."),
          utf8("\"Future\" was made with a newer version of Tarquell — please update to load it.") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name.toStdString());
        expectRefused([&] { processor.loadUserPreset(c.name); }, c.level, c.logLine, c.status);
    }
}

TEST_F(PresetLibrary, FailedXmlPresetsReportAndKeepTheCurrentSound)
{
    struct Case
    {
        juce::String xml, level, logLine, status;
    };
    // An empty string is ignored with no more than a log line, so the status is still the "before"
    // set by expectRefused. The other cases match those for files, but without a path or preset
    // name in the texts.
    const Case cases[]{
        { "", "WARN ", utf8("loadPresetFromXml: empty XML string — ignoring."), "before" },
        { "not XML at all", "ERROR", utf8("loadPresetFromXml: XML parse failed — keeping current state."),
          "Failed to parse preset XML" },
        { "<Wrong/>", "ERROR", "loadPresetFromXml: wrong root tag 'Wrong'",
          "Preset XML has the wrong format" },
        { R"(<TarquellState schemaVersion="12"/>)", "WARN ",
          utf8("loadPresetFromXml: preset was saved by a newer version (schema v12 > v7) — refusing, keeping "
               "current state."),
          utf8("This preset was made with a newer version of Tarquell — please update to load it.") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.logLine.toStdString());
        expectRefused([&] { processor.loadPresetFromXml(c.xml); }, c.level, c.logLine, c.status);
    }
}

TEST_F(PresetLibrary, ASaveThatWritesNoFileIsReportedAndLeavesTheSoundModified)
{
    // A directory with content in place of the file cannot be replaced.
    const auto blocked = presetFolder().getChildFile("Blocked.prst");
    blocked.createDirectory();
    blocked.getChildFile("keep").replaceWithText("x");

    struct Case
    {
        juce::String name, logLine, status;
    };
    // "Blocked" has a legal file name and fails only when writing. The other three have nothing
    // left once dots and slashes are removed, so they are refused for their name. Both texts quote
    // the name as it was given.
    const Case cases[]{
        { "Blocked", utf8("saveUserPreset: write failed — '") + blocked.getFullPathName() + "'",
          utf8("Could not save preset \"Blocked\" — the file could not be written.") },
        { "..", "saveUserPreset: no usable file name for '..'",
          utf8("Could not save preset \"..\" — the name cannot be used as a file name.") },
        { "///", "saveUserPreset: no usable file name for '///'",
          utf8("Could not save preset \"///\" — the name cannot be used as a file name.") },
        { "", "saveUserPreset: no usable file name for ''",
          utf8("Could not save preset \"\" — the name cannot be used as a file name.") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name.toStdString());
        expectRefused([&] { processor.saveUserPreset(c.name, "Bass"); }, "ERROR", c.logLine, c.status);
        // The sound still is not stored anywhere, so it must go on counting as modified.
        EXPECT_TRUE(processor.isDirty.load());
    }
    EXPECT_TRUE(blocked.isDirectory());
    // Also shows that the failed write removed its temporary file.
    EXPECT_EQ(filesIn(presetFolder()).size(), 2) << "only the blocking folder and its content";
}

TEST_F(PresetLibrary, ASaveIntoAPresetFolderThatIsAFileIsReported)
{
    // The path is kept in a variable, because the folder itself is deleted and replaced by a file
    // of the same name.
    const auto folder = presetFolder();
    folder.deleteRecursively();
    folder.replaceWithText("a file where the folder belongs");
    expectRefused([&] { processor.saveUserPreset("Nowhere", "Bass"); }, "ERROR",
                  utf8("saveUserPreset: write failed — '") +
                      folder.getChildFile("Nowhere.prst").getFullPathName() + "'",
                  utf8("Could not save preset \"Nowhere\" — the file could not be written."));
    EXPECT_TRUE(processor.isDirty.load());
    // The failed save must not remove the file in order to make room for a folder.
    EXPECT_TRUE(folder.existsAsFile());
}

TEST_F(PresetLibrary, PresetNamesNeverReachOutsideThePresetFolder)
{
    // A valid preset next to the folder, where "../Victim" would lead.
    const auto outside = presetFolder().getParentDirectory();
    const auto victim = outside.getChildFile("Victim.prst");
    // A loadable preset with the current schema and a different volume, so that reaching it by
    // mistake would change the sound and be noticed.
    ASSERT_TRUE(victim.replaceWithText(
        R"(<TarquellState schemaVersion="7"><PARAM id="VOLUME" value="0.0"/></TarquellState>)"));
    const auto victimText = victim.loadFileAsString();
    // Cut at the NUL this is just "Victim", which names a file inside the folder and not the one
    // outside.
    const char withNul[] = "Victim\0/../../Victim";

    // Relative paths, a full path, both kinds of separator, an embedded NUL and trailing control
    // characters.
    const juce::String names[]{
        "../Victim", outside.getChildFile("Victim").getFullPathName(),
        "..",        "a/b",
        "a\\b",      juce::String(juce::CharPointer_UTF8(withNul), sizeof(withNul) - 1),
        "Victim\n",  "../../Victim\r\n",
    };

    for (const auto& name : names)
    {
        SCOPED_TRACE(tq::printablePresetName(name).toStdString());
        // Needed before each pass: an earlier name may have been saved as Victim.prst inside the
        // folder, and the name cut at its NUL would then find it and load.
        presetFolder().deleteRecursively(); // what the previous save wrote
        makeSomethingToKeep();
        const Untouched before(processor);

        // Load and delete run before the save for the same reason, as no file exists in the folder
        // at this point.
        processor.loadUserPreset(name);
        EXPECT_TRUE(Untouched(processor) == before);
        EXPECT_TRUE(status().startsWith("Preset not found: "));

        EXPECT_FALSE(processor.deleteUserPreset(name));
        EXPECT_TRUE(victim.existsAsFile());

        // A save may succeed under a repaired name: "../Victim" becomes Victim.prst inside the
        // folder. So the check is not for failure but for where files appear and that the outside
        // one keeps its text.
        processor.saveUserPreset(name, "Bass");
        EXPECT_EQ(victim.loadFileAsString(), victimText);
        // Searches from the parent folder downwards, so that a file written one level too high is
        // found as well.
        for (const auto& file : filesIn(outside))
            EXPECT_TRUE(file == presetFolder() || file == victim || file.isAChildOf(presetFolder()))
                << file.getFullPathName();
    }
}
} // namespace
