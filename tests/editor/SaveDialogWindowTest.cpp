// The save dialog as a user meets it in a host's window: opened from the
// preset bar's "Save", answered on the screen.

#include "editor/HostWindow.h"
#include "editor/ImageProbe.h"
#include "editor/PresetProbes.h"
#include "editor/ScreenPixels.h"

#include "support/MessageLoop.h"

#include <functional>

namespace
{
constexpr int patience = 5000; // ms; CI's two cores are busy
const juce::Colour refusalRed{ 0xffcd5c5c };

class SaveDialogInWindow : public tq::test::WindowedEditorTest
{
protected:
    // A factory preset whose name the dialog offers (not "Init", which it
    // leaves blank).
    void loadANamedFactoryPreset()
    {
        for (size_t i = 0; i < processor.presets.size(); ++i)
        {
            if (!processor.presets[i].isFactory)
                continue;
            processor.loadPreset((int)i);
            if (processor.getLoadedPresetName().isNotEmpty())
                return;
        }
        FAIL() << "no named factory preset";
    }

    void openTheDialog()
    {
        PresetBrowserProbe bar(probe->presetBar());
        host.click(host.centreOf(bar.save()));
        ASSERT_TRUE(
            tq::test::pumpMessagesUntil([this] { return probe->saveOverlay().isShowing(); }, patience));
        tq::test::pumpMessages(100);
    }

    // Pixels of the name field that the screen shows in the refusal red.
    int redPixelsOfTheName(juce::TextEditor& field)
    {
        const auto shot = tq::test::captureScreenArea(field.getScreenBounds());
        if (!shot.isValid())
            return -1;
        int n = 0;
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                n += tq::test::isNear(shot.getPixelAt(x, y), refusalRed, 24) ? 1 : 0;
        return n;
    }
};

TEST_F(SaveDialogInWindow, AFactoryNameFlashesRedOnTheScreenWhateverIsSelected)
{
    loadANamedFactoryPreset();
    openTheDialog();
    SaveOverlayProbe dialog(probe->saveOverlay());
    auto& field = dialog.nameField();
    const auto name = field.getText();
    ASSERT_TRUE(name.isNotEmpty());
    ASSERT_EQ(field.getHighlightedRegion(), juce::Range<int>(0, name.length())) << "opens selected";

    struct Case
    {
        const char* what;
        std::function<void()> select;
    };
    const Case cases[] = {
        { "the whole name, as the dialog opens", [] {} },
        { "part of the name",
          [&] {
              field.setHighlightedRegion({ 1, name.length() / 2 + 1 });
          } },
        { "nothing", [&] { field.setCaretPosition(name.length()); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.select();
        tq::test::pumpMessages(50);
        ASSERT_EQ(redPixelsOfTheName(field), 0);

        host.click(host.centreOf(dialog.saveButton()));
        tq::test::pumpMessages(150);
        EXPECT_GT(redPixelsOfTheName(field), 10) << "the refusal shows";

        tq::test::pumpMessages(SaveOverlay::flashMs + 400);
        EXPECT_EQ(redPixelsOfTheName(field), 0) << "and ends";
        EXPECT_TRUE(probe->saveOverlay().isShowing()) << "nothing was saved";
    }
}
} // namespace
