#include "editor/PresetLibraryFixture.h"
#include "support/MessageLoop.h"

namespace
{
const juce::Colour refusalRed{ 0xffcd5c5c };
const juce::Colour overwriteOrange{ 0xffff9800 };

class SaveDialog : public tq::test::PresetLibraryTest
{
protected:
    void SetUp() override
    {
        PresetLibraryTest::SetUp();
        dialog.setBounds(0, 0, 912, 555);
        dialog.onSaved = [this] { ++saved; };
        dialog.onCancel = [this] { ++cancelled; };
        dialog.open();
    }

    void saveAs(const juce::String& name)
    {
        probe.type(name);
        probe.saveButton().onClick();
    }

    juce::StringArray userFiles() const
    {
        juce::StringArray names;
        for (const auto& file :
             TarquellProcessor::getUserPresetFolder().findChildFiles(juce::File::findFiles, false, "*.prst"))
            names.add(file.getFileNameWithoutExtension());
        names.sort(true);
        return names;
    }

    juce::String takeStatus()
    {
        const juce::SpinLock::ScopedLockType lock(processor.statusLock);
        auto status = processor.statusMessage;
        processor.statusMessage.clear();
        return status;
    }

    SaveOverlay dialog{ processor };
    SaveOverlayProbe probe{ dialog };
    int saved = 0, cancelled = 0;
};

TEST_F(SaveDialog, ANewNameIsSavedLoadedAndReported)
{
    probe.categoryButton(3).onClick(); // "Keys"
    saveAs("  Night Keys ");
    EXPECT_TRUE(presetFile("Night Keys").existsAsFile()); // blanks trimmed
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(processor.isUserPreset);
    EXPECT_EQ(processor.userPresetName, "Night Keys");
    ASSERT_GE(processor.presetIndex, 0);
    EXPECT_EQ(processor.presets[(size_t)processor.presetIndex].category, "Keys");
    EXPECT_FALSE(processor.isDirty.load());
}

TEST_F(SaveDialog, AnExistingUserPresetNeedsASecondPressAndAnEditCancelsIt)
{
    const auto before = presetFile("Zeta Bass").loadFileAsString();
    saveAs("Zeta Bass");
    EXPECT_TRUE(probe.overwritePending());
    EXPECT_EQ(probe.saveButton().getButtonText(), "Overwrite");
    EXPECT_EQ(probe.nameColour(), overwriteOrange);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(presetFile("Zeta Bass").loadFileAsString(), before);

    probe.type("Zeta Bas"); // an edit cancels the question
    EXPECT_FALSE(probe.overwritePending());
    EXPECT_EQ(probe.saveButton().getButtonText(), "Save");

    saveAs("Zeta Bass");
    probe.saveButton().onClick();
    EXPECT_EQ(saved, 1);
    EXPECT_NE(presetFile("Zeta Bass").loadFileAsString(), before); // a new version
    EXPECT_EQ(userFiles().size(), 5);

    // Cancel clears a pending question too.
    dialog.open();
    saveAs("Traded");
    ASSERT_TRUE(probe.overwritePending());
    probe.cancelButton().onClick();
    EXPECT_FALSE(probe.overwritePending());
    EXPECT_EQ(cancelled, 1);
}

TEST_F(SaveDialog, ANameThatBecomesAnExistingFileNameAsksBeforeOverwritingIt)
{
    ASSERT_TRUE(processor.saveUserPreset("Pad1", "Pad"));
    processor.scanPresets();
    const auto files = userFiles();

    saveAs("Pad#1"); // "#" cannot be in a file name: the file is "Pad1.prst"
    EXPECT_TRUE(probe.overwritePending());
    EXPECT_EQ(saved, 0);

    probe.saveButton().onClick();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(userFiles(), files);
    // The entry written is the one loaded, though its name is the file's.
    ASSERT_GE(processor.presetIndex, 0);
    EXPECT_EQ(processor.presets[(size_t)processor.presetIndex].fileBase, "Pad1");
}

// Whether "Glass Pad" is the file of "glass pad" is the file system's answer,
// and the question is asked exactly when saving would replace that file.
TEST_F(SaveDialog, ANameInOtherLetterCaseOverwritesOnlyWhereTheFileSystemIgnoresCase)
{
    const auto original = presetFile("glass pad").loadFileAsString();
    const bool sameFile = presetFile("Glass Pad").existsAsFile();

    saveAs("Glass Pad");
    EXPECT_EQ(probe.overwritePending(), sameFile);
    if (sameFile)
        return;

    EXPECT_EQ(saved, 1);
    EXPECT_EQ(presetFile("glass pad").loadFileAsString(), original);
    EXPECT_TRUE(userFiles().contains("Glass Pad", false));
    EXPECT_TRUE(userFiles().contains("glass pad", false));
    ASSERT_GE(processor.presetIndex, 0);
    EXPECT_EQ(processor.presets[(size_t)processor.presetIndex].fileBase, "Glass Pad"); // the new one loaded
}

TEST_F(SaveDialog, NamesThatCannotBeSavedFlashRedAndKeepTheDialogOpen)
{
    const auto files = userFiles();
    struct Case
    {
        const char* name;
        const char* why;
    };
    for (const auto& c :
         { Case{ "CRYSTAL", "a factory name in other letter case" },
           Case{ "???", "nothing is left for a file name" }, Case{ "...", "leading dots are taken off" } })
    {
        SCOPED_TRACE(c.why);
        dialog.open();
        saveAs(c.name);
        EXPECT_EQ(probe.nameColour(), refusalRed);
        EXPECT_FALSE(probe.overwritePending());
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(userFiles(), files);
        tq::test::pumpMessages(SaveOverlay::flashMs + 150);
        EXPECT_NE(probe.nameColour(), refusalRed);
    }

    // Blanks only: nothing at all, no flash.
    dialog.open();
    saveAs("   ");
    EXPECT_NE(probe.nameColour(), refusalRed);
    EXPECT_EQ(saved, 0);
}

TEST_F(SaveDialog, TheFlashEndsQuietlyWhenTheDialogIsGone)
{
    auto other = std::make_unique<SaveOverlay>(processor);
    SaveOverlayProbe otherProbe(*other);
    otherProbe.type("Crystal");
    otherProbe.saveButton().onClick();
    other.reset();
    tq::test::pumpMessages(SaveOverlay::flashMs + 150); // must not touch the deleted dialog
}

// The Presets folder cannot take a file: read-only, or (for a user whom
// permissions do not stop) not a folder at all.
TEST_F(SaveDialog, AFailedWriteShowsTheProcessorsMessageAndKeepsTheDialog)
{
    const auto folder = TarquellProcessor::getUserPresetFolder();
    ASSERT_TRUE(folder.setReadOnly(true, false));
    const bool permissionsHold = !folder.getChildFile("probe").create().wasOk();
    if (!permissionsHold)
    {
        folder.getChildFile("probe").deleteFile();
        folder.setReadOnly(false, false);
        ASSERT_TRUE(folder.deleteRecursively());
        ASSERT_TRUE(folder.replaceWithText("not a folder"));
    }
    takeStatus();

    saveAs("Unwritable");
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(takeStatus().startsWith("Could not save preset \"Unwritable\""));
    EXPECT_EQ(probe.nameField().getText(), "Unwritable"); // still there to try again
    EXPECT_EQ(probe.nameColour(), refusalRed);

    if (permissionsHold)
        folder.setReadOnly(false, false);
    else
        folder.deleteFile();
}

TEST_F(SaveDialog, OpeningPrefillsTheLoadedNameAndItsCategory)
{
    processor.loadPreset(indexOf("glass pad"));
    processor.isDirty.store(false);
    dialog.open();
    EXPECT_EQ(probe.nameField().getText(), "glass pad");
    EXPECT_EQ(probe.selectedCategory(), "Pad");

    // Re-saving the loaded preset still asks first.
    probe.saveButton().onClick();
    EXPECT_TRUE(probe.overwritePending());

    processor.loadPreset(indexOf("Init Mine")); // "Init" is not one of the eight
    processor.isDirty.store(true);              // a modified sound pre-fills nothing
    dialog.open();
    EXPECT_TRUE(probe.nameField().getText().isEmpty());
    EXPECT_EQ(probe.selectedCategory(), "Bass");
    EXPECT_FALSE(probe.overwritePending());
}
} // namespace
