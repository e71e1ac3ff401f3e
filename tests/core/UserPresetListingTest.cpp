#include <gtest/gtest.h>

#include "core/base/PluginLog.h"
#include "core/presets/PresetFiles.h"
#include "core/processor/PluginProcessor.h"
#include "support/LogTail.h"
#include "support/TempDataRoot.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace
{
// The file name as a folder listing reads it: JUCE decodes the raw bytes as
// UTF-8, whatever they are.
juce::String listedName(const std::string& rawName)
{
    return juce::String(juce::CharPointer_UTF8(rawName.c_str()));
}

// Files and links are made from raw bytes: JUCE's file names are Unicode and
// cannot spell a name that is not UTF-8.
std::string rawPath(const juce::File& folder, const std::string& rawName)
{
    return folder.getFullPathName().toStdString() + "/" + rawName;
}

bool writeRawFile(const juce::File& folder, const std::string& rawName, const std::string& text)
{
    const int fd = ::open(rawPath(folder, rawName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == (ssize_t)text.size();
    return ::close(fd) == 0 && written;
}

bool makeRawLink(const juce::File& folder, const std::string& rawName, const std::string& target)
{
    return ::symlink(target.c_str(), rawPath(folder, rawName).c_str()) == 0;
}

const std::string presetText = R"(<TarquellState schemaVersion="7" category="Pad"/>)";

class UserPresetListing : public ::testing::Test
{
protected:
    // The log opens in the data root of its first use: before the temporary one.
    tq::PluginLog& openedLog = tq::PluginLog::instance();
    tq::test::ScopedTempDataRoot dataRoot;
    TarquellProcessor processor;
    juce::File folder = TarquellProcessor::getUserPresetFolder();

    // The user entries of the list, by name in order.
    juce::StringArray listedUserPresets() const
    {
        juce::StringArray names;
        for (const auto& entry : processor.presets)
            if (!entry.isFactory)
                names.add(entry.name);
        names.sort(false);
        return names;
    }
};

// Links that lead nowhere, names the loader refuses and other cases of the
// extension are found by a folder listing, but can never load: the list
// leaves them out, and loading them by name says what is wrong.
TEST_F(UserPresetListing, OnlyWhatTheLoaderLoadsIsListedAndTheRestIsRefusedWithItsReason)
{
    struct Case
    {
        std::string rawName;
        const char* linkTarget; // nullptr: a preset file
        const char* reason;     // why loading it fails; nullptr: it is listed and loads
        bool refusedName;       // the reason is about the name, not the file
    };
    const Case cases[]{
        { "Plain.prst", nullptr, nullptr, false },
        { "Via link.prst", "Plain.prst", nullptr, false },
        { "upper.PRST", nullptr, "file not found", false },
        { "Dangling.prst", "Gone.prst", "link to no file", false },
        { "Loop A.prst", "Loop B.prst", "link to no file", false },
        { "Loop B.prst", "Loop A.prst", "link to no file", false },
        { "Self.prst", "Self.prst", "link to no file", false },
        { "tab\there.prst", nullptr, "the name holds a control character", true },
        { "new\nline.prst", nullptr, "the name holds a control character", true },
        { "bell\x07.prst", nullptr, "the name holds a control character", true },
        { "delete\x7f.prst", nullptr, "the name holds a control character", true },
        { "back\\slash.prst", nullptr, "the name holds a path separator", true },
        { "bad\xff\xfe utf8.prst", nullptr, "the name is not UTF-8 text", true },
        { "cut\xc3.prst", nullptr, "the name is not UTF-8 text", true },
    };

    for (const auto& c : cases)
    {
        const bool made = c.linkTarget != nullptr ? makeRawLink(folder, c.rawName, c.linkTarget)
                                                  : writeRawFile(folder, c.rawName, presetText);
        ASSERT_TRUE(made) << tq::printablePresetName(listedName(c.rawName));
    }
    processor.scanPresets();
    EXPECT_EQ(listedUserPresets(), juce::StringArray({ "Plain", "Via link" }));

    for (const auto& c : cases)
    {
        const auto base = folder.getChildFile(listedName(c.rawName)).getFileNameWithoutExtension();
        SCOPED_TRACE(tq::printablePresetName(base).toStdString());
        processor.setStatusMessage("before");
        const int generation = processor.stateGeneration.load();
        const tq::test::LogTail log;

        processor.loadUserPreset(base);

        if (c.reason == nullptr)
        {
            EXPECT_EQ(processor.statusMessage, "");
            EXPECT_EQ(processor.stateGeneration.load(), generation + 1);
            EXPECT_EQ(processor.userPresetName, base);
            continue;
        }

        const auto expectedLine = c.refusedName
                                      ? "loadUserPreset: refusing '" + tq::printablePresetName(base) +
                                            juce::String::fromUTF8("' \xe2\x80\x94 ") + c.reason
                                      : "loadUserPreset: " + juce::String(c.reason) + " '" +
                                            folder.getChildFile(base + ".prst").getFullPathName() + "'";
        EXPECT_TRUE(log.hasLineEndingWith("[WARN ] " + expectedLine)) << log.newLines().joinIntoString("\n");
        EXPECT_EQ(processor.statusMessage, "Preset not found: " + tq::printablePresetName(base));
        EXPECT_EQ(processor.stateGeneration.load(), generation) << "the sound stays";
    }
}

// A file listed under another case of the extension stands beside the file
// the loader reads: the entry is that file's, read from it.
TEST_F(UserPresetListing, AnEntryIsReadFromTheFileTheLoaderReads)
{
    ASSERT_TRUE(writeRawFile(folder, "Twin.PRST", R"(<TarquellState category="Bass"/>)"));
    ASSERT_TRUE(writeRawFile(folder, "Twin.prst", R"(<TarquellState category="Keys"/>)"));

    processor.scanPresets();
    ASSERT_EQ(listedUserPresets(), juce::StringArray({ "Twin" }));
    for (const auto& entry : processor.presets)
        if (!entry.isFactory)
            EXPECT_EQ(entry.category, "Keys");
}
} // namespace
