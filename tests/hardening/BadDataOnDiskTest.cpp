#include <gtest/gtest.h>

#include "core/base/DataFolders.h"
#include "core/processor/PluginProcessor.h"
#include "support/ProcessorSnapshot.h"
#include "support/TempDataRoot.h"

#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

// The per-user data folder as users' machines have it: unreadable, read-only,
// missing and impossible to create, full of files that are not text, or
// holding thousands of presets. The plug-in must keep working with what it
// can read, refuse what it cannot write with a message, and never crash.

namespace
{
constexpr int numFactoryPresets = 154;

template <size_t N>
juce::MemoryBlock bytes(const char (&data)[N])
{
    return juce::MemoryBlock(data, N - 1);
}

// Writes exactly these bytes; JUCE's replaceWithData deletes the file for none.
bool writeBytes(const juce::File& file, const juce::MemoryBlock& content)
{
    return content.isEmpty() ? file.deleteFile() && file.create().wasOk()
                             : file.replaceWithData(content.getData(), content.getSize());
}

juce::String statusOf(TarquellProcessor& processor)
{
    const juce::SpinLock::ScopedLockType guard(processor.statusLock);
    return processor.statusMessage;
}

class BadDataOnDisk : public ::testing::Test
{
protected:
    tq::test::ScopedTempDataRoot dataRoot;
    juce::Array<juce::File> lockedFolders;

    static juce::File dataFolder() { return tq::DataFolders::userDataFolder(); }
    static juce::File presetFolder() { return dataFolder().getChildFile("Presets"); }
    static juce::File favouritesFile() { return dataFolder().getChildFile("favorites.txt"); }

    void TearDown() override
    {
        // Give the folders back so that the data root can be removed.
        for (const auto& folder : lockedFolders)
            chmod(folder.getFullPathName().toRawUTF8(), 0755);
    }

    // A user preset and a favourite, as a user who has been at it a while has them.
    static void writeUserData()
    {
        TarquellProcessor processor;
        processor.apvts.getParameter("VOLUME")->setValueNotifyingHost(0.25f);
        processor.saveUserPreset("Mine", "Bass");
        processor.toggleFavorite("Mine");
        ASSERT_TRUE(presetFolder().getChildFile("Mine.prst").existsAsFile());
        ASSERT_TRUE(favouritesFile().existsAsFile());
    }

    // Writes the user data, then gives the data and preset folders the mode;
    // false when the permissions do not hold for this process (as for root,
    // which reads and writes through them), checked with the access it names.
    bool lockUserData(mode_t mode, int deniedAccess)
    {
        writeUserData();
        for (const auto& folder : { presetFolder(), dataFolder() })
        {
            lockedFolders.add(folder);
            if (chmod(folder.getFullPathName().toRawUTF8(), mode) != 0)
                return false;
        }
        const auto probe = deniedAccess == R_OK ? favouritesFile() : presetFolder();
        return access(probe.getFullPathName().toRawUTF8(), deniedAccess) != 0;
    }

    static void expectFailedSaveReported(TarquellProcessor& processor, const juce::String& name)
    {
        processor.setStatusMessage({});
        processor.saveUserPreset(name, "Lead");
        EXPECT_TRUE(statusOf(processor).startsWith("Could not save preset \"" + name + "\""))
            << statusOf(processor);
        EXPECT_FALSE(presetFolder().getChildFile(name + ".prst").existsAsFile());
    }
};

TEST_F(BadDataOnDisk, AnUnreadableDataFolderLeavesTheFactoryPresetsAndNoFavourites)
{
    if (!lockUserData(0, R_OK))
        GTEST_SKIP() << "running with privileges that read through permissions (root): "
                        "an unreadable folder cannot be made here";

    TarquellProcessor processor;
    EXPECT_EQ((int)processor.presets.size(), numFactoryPresets);
    EXPECT_TRUE(processor.favorites.isEmpty());

    const tq::test::ProcessorSnapshot before(processor);
    processor.loadUserPreset("Mine");
    EXPECT_TRUE(tq::test::ProcessorSnapshot(processor) == before);
    EXPECT_EQ(statusOf(processor), "Preset not found: Mine");

    expectFailedSaveReported(processor, "Another");
    processor.toggleFavorite("Init");
    EXPECT_TRUE(processor.isFavorite("Init")); // kept for this session at least
}

TEST_F(BadDataOnDisk, AReadOnlyDataFolderRefusesSavesButStillLoads)
{
    if (!lockUserData(0555, W_OK))
        GTEST_SKIP() << "running with privileges that write through permissions (root): "
                        "a read-only folder cannot be made here";

    TarquellProcessor processor;
    EXPECT_EQ((int)processor.presets.size(), numFactoryPresets + 1);
    EXPECT_TRUE(processor.isFavorite("Mine"));

    processor.loadUserPreset("Mine");
    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue("VOLUME")->load(), 0.25f);

    expectFailedSaveReported(processor, "Another");
    const auto favourites = favouritesFile().loadFileAsString();
    processor.toggleFavorite("Init");
    EXPECT_TRUE(processor.isFavorite("Init"));
    EXPECT_EQ(favouritesFile().loadFileAsString(), favourites);
}

TEST_F(BadDataOnDisk, ADataFolderThatCannotBeCreatedLeavesTheFactoryPresetsAndRefusesSaves)
{
    // Not even root can make folders under /proc.
    const tq::test::ScopedTempDataRoot impossible;
    tq::DataFolders::setUserDataRoot(juce::File("/proc/tarquell-no-such-folder/root"));

    TarquellProcessor processor;
    EXPECT_EQ((int)processor.presets.size(), numFactoryPresets);
    EXPECT_TRUE(processor.favorites.isEmpty());
    EXPECT_FALSE(TarquellProcessor::getUserPresetFolder().isDirectory());

    expectFailedSaveReported(processor, "Nowhere");
    processor.toggleFavorite("Init");
    EXPECT_TRUE(processor.isFavorite("Init"));
    processor.scanPresets();
    EXPECT_EQ((int)processor.presets.size(), numFactoryPresets);
}

TEST_F(BadDataOnDisk, ADataFolderRemovedWhileRunningIsMadeAgainOnTheNextSave)
{
    TarquellProcessor processor;
    ASSERT_TRUE(dataFolder().getParentDirectory().deleteRecursively());

    processor.saveUserPreset("First", "Keys");
    EXPECT_TRUE(presetFolder().getChildFile("First.prst").existsAsFile());
    processor.toggleFavorite("First");
    EXPECT_EQ(favouritesFile().loadFileAsString(), "First");
}

struct NotText
{
    const char* what;
    juce::MemoryBlock content;
};

// Files that are not the UTF-8 text they should be.
std::vector<NotText> notTextFiles()
{
    juce::Random random(3);
    juce::MemoryBlock garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(&"\0\x01\xff\x80\n\r<>\"&"[random.nextInt(11)], 1);
    for (int i = 0; i < 512; ++i)
    {
        const auto b = (char)random.nextInt(256);
        garbage.append(&b, 1);
    }

    const auto repeated = juce::String::repeatedString("Favourite", 200000);
    const juce::MemoryBlock longLine(repeated.toRawUTF8(), repeated.getNumBytesAsUTF8());

    return {
        { "binary garbage", garbage },
        { "invalid UTF-8", bytes("Init\n\xff\xfe Pad\n\xc0\x80\n\xed\xa0\x80 Lead\nBass \xe2\x82\n") },
        { "UTF-16 with a byte-order mark", bytes("\xff\xfeI\0n\0i\0t\0\n\0") },
        { "UTF-16 cut in half", bytes("\xfe\xff\0I\0n\0") },
        { "a NUL in the middle", bytes("Init\n\0Pad\nLead\n") },
        { "carriage returns only", bytes("Init\rPad\rLead") },
        { "a two-megabyte line", longLine },
        { "empty", {} },
    };
}

TEST_F(BadDataOnDisk, AFavouritesFileThatIsNotTextLoadsWithoutHarmAndIsRewrittenAsText)
{
    for (const auto& file : notTextFiles())
    {
        SCOPED_TRACE(file.what);
        ASSERT_TRUE(dataFolder().createDirectory());
        ASSERT_TRUE(writeBytes(favouritesFile(), file.content));

        TarquellProcessor processor;
        for (const auto& name : processor.favorites)
        {
            EXPECT_TRUE(name.isNotEmpty());
            EXPECT_FALSE(name.containsAnyOf("\r\n"));
        }

        // A toggle writes the list back as text that reads back whole.
        processor.toggleFavorite("Init");
        TarquellProcessor next;
        EXPECT_EQ(next.isFavorite("Init"), processor.isFavorite("Init"));
        EXPECT_EQ(next.favorites.size(), processor.favorites.size());
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(favouritesFile().loadFileAsString().toRawUTF8(),
                                                          std::numeric_limits<int>::max()));
    }
}

TEST_F(BadDataOnDisk, UserPresetsThatAreNotTextAreListedButRefusedWithoutChangingTheSound)
{
    ASSERT_TRUE(presetFolder().createDirectory());
    const auto files = notTextFiles();
    for (size_t i = 0; i < files.size(); ++i)
        ASSERT_TRUE(writeBytes(presetFolder().getChildFile("Broken " + juce::String((int)i) + ".prst"),
                               files[i].content));

    // Not text inside a preset that otherwise parses, a folder that looks
    // like a preset, and a file name that is not UTF-8.
    const auto oddText = bytes("<TarquellState schemaVersion=\"7\" category=\"\xff\xfe\" name=\"\xc0\x80\">"
                               "<PARAM id=\"VOLUME\" value=\"0.125\"/></TarquellState>");
    ASSERT_TRUE(writeBytes(presetFolder().getChildFile("Odd Text.prst"), oddText));
    ASSERT_TRUE(presetFolder().getChildFile("Folder.prst").createDirectory());
    const auto oddName = presetFolder().getFullPathName().toStdString() + "/\xff\xfe name.prst";
    const int descriptor = open(oddName.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(descriptor, 0);
    close(descriptor);

    TarquellProcessor processor;
    // Every file is listed, those that do not parse as User; the folder is
    // not, nor the name that is not UTF-8, which no load can read.
    EXPECT_EQ((int)processor.presets.size(), numFactoryPresets + (int)files.size() + 1);

    processor.apvts.getParameter("VOLUME")->setValueNotifyingHost(0.75f);
    for (int index = numFactoryPresets; index < (int)processor.presets.size(); ++index)
    {
        const auto entry = processor.presets[(size_t)index];
        SCOPED_TRACE(entry.fileBase);
        EXPECT_FALSE(entry.isFactory);
        if (entry.fileBase == "Odd Text")
            continue;

        const tq::test::ProcessorSnapshot before(processor);
        const int generation = processor.stateGeneration.load();
        processor.setStatusMessage({});
        processor.loadPreset(index);
        EXPECT_EQ(processor.stateGeneration.load(), generation);
        EXPECT_TRUE(tq::test::ProcessorSnapshot(processor) == before);
        EXPECT_TRUE(statusOf(processor).isNotEmpty());
        EXPECT_EQ(processor.presetIndex, index);
    }

    processor.loadUserPreset(
        "Odd Text"); // parses: text that is not UTF-8 in attributes is no reason to refuse
    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue("VOLUME")->load(), 0.125f);
}

TEST_F(BadDataOnDisk, AFolderOfTwoThousandUserPresetsScansQuickly)
{
    constexpr int numPresets = 2000;
    {
        TarquellProcessor processor;
        processor.saveUserPreset("Template", "Pad");
    }
    const auto templateFile = presetFolder().getChildFile("Template.prst");
    ASSERT_TRUE(templateFile.existsAsFile());
    for (int i = 1; i < numPresets; ++i)
        ASSERT_TRUE(
            templateFile.copyFileTo(presetFolder().getChildFile("User " + juce::String(i) + ".prst")));

    TarquellProcessor processor;
    ASSERT_EQ((int)processor.presets.size(), numFactoryPresets + numPresets);

    double fastest = 1e9, total = 0.0;
    constexpr int rounds = 3;
    for (int round = 0; round < rounds; ++round)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        processor.scanPresets();
        const auto ms = juce::Time::getMillisecondCounterHiRes() - started;
        fastest = std::min(fastest, ms);
        total += ms;
    }
    EXPECT_EQ((int)processor.presets.size(), numFactoryPresets + numPresets);
    std::cout << "[          ] scanning " << numFactoryPresets << " factory and " << numPresets
              << " user presets: fastest " << juce::String(fastest, 1) << " ms, mean "
              << juce::String(total / rounds, 1) << " ms" << std::endl;
}
} // namespace
