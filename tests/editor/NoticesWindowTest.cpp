// The status toast and the newer-version banner as the screen shows them in a
// host's window: each paints its own box and leaves the page around it alone.

#include "editor/HostWindow.h"
#include "editor/ImageProbe.h"
#include "editor/ScreenPixels.h"
#include "editor/ThemePalette.h"

#include "support/MessageLoop.h"

#include <functional>

namespace
{
constexpr int patience = 5000; // ms; CI's two cores are busy

class NoticesInWindow : public tq::test::WindowedEditorTest
{
protected:
    void SetUp() override
    {
        WindowedEditorTest::SetUp();
        if (IsSkipped())
            return;
        host.click(host.centreOf(probe->pageButton()));
        ASSERT_TRUE(tq::test::pumpMessagesUntil([this] { return window->isAdvancedPage(); }, patience));
    }

    // The processor's own state, stamped as saved by a newer version: the
    // sound stays, only the banner comes.
    juce::MemoryBlock ownStateFromANewerVersion()
    {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int)block.getSize());
        xml->setAttribute("schemaVersion", 8);
        juce::MemoryBlock stamped;
        juce::AudioProcessor::copyXmlToBinary(*xml, stamped);
        return stamped;
    }

    // The part of the editor below the preset bar.
    juce::Rectangle<int> belowTheBar() const
    {
        return window->getLocalBounds().withTrimmedTop(probe->presetBar().getBottom());
    }

    // What the screen shows there, once the editor's ticks and the repaints
    // they ask for have run.
    juce::Image pageBelowTheBar()
    {
        tq::test::pumpMessages(600);
        return tq::test::captureScreenArea(window->localAreaToGlobal(belowTheBar()));
    }

    // Pixels that show a colour of the theme in the first shot and anything
    // else in the second, outside the boxes of the notices that show (the
    // toast reaches below the bar); glyph edges, which blend, are left out.
    int changedPalettePixels(const juce::Image& before, const juce::Image& after, int& paletteShown)
    {
        juce::RectangleList<int> notices;
        for (auto* notice : { &probe->toast(), &probe->banner() })
            if (notice->isVisible())
                notices.add(notice->getBounds() - belowTheBar().getPosition());

        paletteShown = 0;
        int changed = 0;
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
            {
                if (notices.containsPoint({ x, y }))
                    continue;
                const auto was = before.getPixelAt(x, y);
                bool palette = false;
                for (int n = 0; n < numThemeColours && !palette; ++n)
                    palette = tq::test::isNear(was, themeColour(n), 0);
                if (!palette)
                    continue;
                ++paletteShown;
                // A switch's glow flickers by a few per cent, and a shadow
                // drawn again in a repaint of another size may round apart.
                changed += tq::test::isNear(was, after.getPixelAt(x, y), 12) ? 0 : 1;
            }
        return changed;
    }
};

TEST_F(NoticesInWindow, TheBannerAndAToastLeaveThePageBelowThePresetBarAsItWas)
{
    struct Case
    {
        const char* what;
        std::function<void()> show;
        std::function<bool()> shown;
    };
    const Case cases[] = {
        { "the newer-version banner",
          [this]
          {
              const auto state = ownStateFromANewerVersion();
              processor.setStateInformation(state.getData(), (int)state.getSize());
          },
          [this] { return probe->banner().isShowing(); } },
        { "a status toast", [this] { processor.setStatusMessage("Preset file is corrupt: test.prst"); },
          [this] { return probe->toast().isShowing(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto before = pageBelowTheBar();
        ASSERT_TRUE(before.isValid());

        c.show();
        ASSERT_TRUE(tq::test::pumpMessagesUntil(c.shown, patience));
        int palette = 0;
        EXPECT_EQ(changedPalettePixels(before, pageBelowTheBar(), palette), 0);
        EXPECT_GT(palette, before.getWidth() * before.getHeight() / 2) << "the shot shows the page";

        // The whole window repainted while the notice shows, as a theme
        // switch or the host does.
        window->repaint();
        EXPECT_EQ(changedPalettePixels(before, pageBelowTheBar(), palette), 0);
    }
}
} // namespace
