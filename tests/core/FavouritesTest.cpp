/*
 * Exercises the processor's favourites list together with the text file behind it in the user data
 * folder. Toggling a name changes the list in memory and rewrites the file. A new processor reads
 * that file back, which is how the tests see whether a mark survives.
 */
#include <gtest/gtest.h>

#include "core/base/DataFolders.h"
#include "core/base/PluginLog.h"
#include "core/processor/PluginProcessor.h"
#include "support/ProcessorTestAccess.h"
#include "support/TempDataRoot.h"

#include <memory>

namespace
{
class Favourites : public ::testing::Test
{
protected:
    // The process-wide log opens in the data root of its first use; opening it
    // before the temporary root keeps it out of a folder the test deletes.
    tq::PluginLog& openedLog = tq::PluginLog::instance();
    // Declared before the processor, so it is in force when the processor is built and goes away
    // only after the processor is gone.
    tq::test::ScopedTempDataRoot dataRoot;
    std::unique_ptr<TarquellProcessor> processor = std::make_unique<TarquellProcessor>();

    static juce::File file() { return tq::DataFolders::userDataFolder().getChildFile("favorites.txt"); }

    static juce::String bytes()
    {
        juce::MemoryBlock data;
        file().loadFileAsData(data);
        return data.toString();
    }
};

TEST_F(Favourites, TogglesAreWrittenAsCrLfSeparatedNamesWithoutATrailingLineEnd)
{
    EXPECT_TRUE(processor->favorites.isEmpty());
    EXPECT_FALSE(file().exists());

    processor->toggleFavorite("Bass One");
    processor->toggleFavorite("bass one");
    processor->toggleFavorite("Lead");
    EXPECT_EQ(bytes(), "Bass One\r\nbass one\r\nLead");
    EXPECT_TRUE(processor->isFavorite("Bass One"));
    EXPECT_TRUE(processor->isFavorite("bass one"));
    EXPECT_FALSE(processor->isFavorite("BASS ONE"));

    processor->toggleFavorite("bass one");
    EXPECT_EQ(bytes(), "Bass One\r\nLead");
    EXPECT_FALSE(processor->isFavorite("bass one"));

    processor->toggleFavorite("Bass One");
    processor->toggleFavorite("Lead");
    // An emptied list leaves a file of zero bytes. Existence is checked separately because getSize
    // also returns 0 for a missing file.
    EXPECT_TRUE(file().existsAsFile());
    EXPECT_EQ(file().getSize(), 0);

    // Only the file is left: the temporary files were moved over it.
    EXPECT_EQ(file().getParentDirectory().findChildFiles(juce::File::findFiles, false, "*").size(), 1);
}

TEST_F(Favourites, ANewInstanceReadsTheMarksWithoutEmptyLines)
{
    file().getParentDirectory().createDirectory();
    ASSERT_TRUE(file().replaceWithText("A\r\n\r\nB\n\nC\rD\r\n  \r\n"));

    // The fixture's processor was built before the file was written, so a second one has to read
    // it. A line of two spaces still counts as a name; only lines without characters are dropped.
    TarquellProcessor other;
    EXPECT_EQ(other.favorites, juce::StringArray({ "A", "B", "C", "D", "  " }));
}

TEST_F(Favourites, AMissingFileKeepsTheMarksInMemory)
{
    // Added straight to the list, because toggleFavorite would create the file whose absence is
    // tested.
    processor->favorites.add("Kept");
    TarquellProcessorTestAccess::loadFavorites(*processor);
    EXPECT_EQ(processor->favorites, juce::StringArray({ "Kept" }));
    EXPECT_FALSE(tq::DataFolders::userDataFolder().getChildFile("favorites.txt").exists());
}

TEST_F(Favourites, ANameWithALineBreakIsRefusedRatherThanSplit)
{
    processor->toggleFavorite("Good");
    // Line breaks separate names in the file, so a stored "Evil\nName" would come back as two
    // marks, "Evil" and "Name".
    for (const auto* name : { "Evil\nName", "Evil\r\nName", "Trailing\r", "\n" })
    {
        SCOPED_TRACE(name);
        processor->toggleFavorite(name);
        EXPECT_FALSE(processor->isFavorite(name));
        EXPECT_EQ(processor->favorites, juce::StringArray({ "Good" }));
        EXPECT_EQ(bytes(), "Good");
    }

    TarquellProcessor other;
    EXPECT_EQ(other.favorites, juce::StringArray({ "Good" }));
}
} // namespace
