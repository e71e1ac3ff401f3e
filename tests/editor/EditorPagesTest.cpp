#include "editor/EditorTestSupport.h"

#include "support/ProcessorSnapshot.h"

namespace
{
class EditorPages : public tq::test::EditorTest
{
protected:
    void clickPageButton() { probe->pageButton().onClick(); }
    juce::String pageButtonText() { return probe->pageButton().getButtonText(); }
    bool homeControlsShowing() { return probe->homeKnob(0).isVisible() && probe->visualiser().isVisible(); }
    bool advancedControlsShowing()
    {
        return probe->panel(4).isVisible() && probe->advancedLogo().isVisible();
    }
};

TEST_F(EditorPages, ThePageButtonSwitchesPagesAndClosesWhicheverOverlayIsOpen)
{
    auto& editor = openEditor();
    EXPECT_FALSE(editor.isAdvancedPage());
    EXPECT_EQ(pageButtonText(), "Advanced");
    EXPECT_TRUE(homeControlsShowing());

    clickPageButton();
    EXPECT_TRUE(editor.isAdvancedPage());
    EXPECT_EQ(pageButtonText(), "Home");
    EXPECT_TRUE(advancedControlsShowing());
    EXPECT_FALSE(homeControlsShowing());

    // The preset bar's name display opens the preset overlay over the page.
    probe->presetBar().onBrowse();
    EXPECT_TRUE(probe->presetOverlayOpen());
    EXPECT_TRUE(probe->presetOverlay().isVisible());
    EXPECT_EQ(probe->presetOverlay().getBounds(), probe->contentArea());
    EXPECT_EQ(pageButtonText(), "Back");
    EXPECT_FALSE(advancedControlsShowing());

    clickPageButton(); // back from the overlay, same page
    EXPECT_FALSE(probe->presetOverlayOpen());
    EXPECT_FALSE(probe->presetOverlay().isVisible());
    EXPECT_TRUE(editor.isAdvancedPage());
    EXPECT_EQ(pageButtonText(), "Home");
    EXPECT_TRUE(advancedControlsShowing());

    // Save replaces an open preset overlay; the page button closes it.
    probe->presetBar().onBrowse();
    probe->presetBar().onSave();
    EXPECT_FALSE(probe->presetOverlayOpen());
    EXPECT_TRUE(probe->saveOverlayOpen());
    EXPECT_EQ(probe->saveOverlay().getBounds(), probe->contentArea());
    EXPECT_EQ(pageButtonText(), "Back");
    clickPageButton();
    EXPECT_FALSE(probe->saveOverlayOpen());
    EXPECT_TRUE(editor.isAdvancedPage());
    EXPECT_TRUE(advancedControlsShowing());

    // On the home page the visualiser makes way for an overlay.
    clickPageButton();
    EXPECT_FALSE(editor.isAdvancedPage());
    probe->presetBar().onSave();
    EXPECT_TRUE(probe->saveOverlayOpen());
    EXPECT_FALSE(probe->visualiser().isVisible());
    EXPECT_TRUE(probe->visualiser().getBounds().isEmpty());
    probe->presetBar().onSave(); // the Save button again closes it
    EXPECT_FALSE(probe->saveOverlayOpen());
    EXPECT_TRUE(homeControlsShowing());
    EXPECT_EQ(probe->visualiser().getBounds(), juce::Rectangle<int>(177, 82, 565, 380));

    // Overlay hooks close it the way the page button does.
    probe->presetBar().onBrowse();
    probe->presetOverlay().onClose();
    EXPECT_FALSE(probe->presetOverlayOpen());
    probe->presetBar().onBrowse();
    probe->presetBar().onBrowse(); // the name display toggles it
    EXPECT_FALSE(probe->presetOverlayOpen());
    probe->presetBar().onSave();
    probe->saveOverlay().onCancel();
    EXPECT_FALSE(probe->saveOverlayOpen());
    EXPECT_EQ(pageButtonText(), "Advanced");
    EXPECT_TRUE(homeControlsShowing());
}

TEST_F(EditorPages, OpeningTheWindowOnAFreshInstanceLoadsTheFirstPreset)
{
    ASSERT_EQ(processor.presetIndex, -1);
    openEditor();
    EXPECT_EQ(processor.presetIndex, 0);
}

// A host restores a project whose sound is no preset, then opens the window:
// the sound must stay exactly what the host restored.
TEST_F(EditorPages, OpeningTheWindowAfterAHostStateChangesNothing)
{
    TarquellProcessor source;
    for (const auto* id : { tq::paramIds::filtCutoff, tq::paramIds::volume, tq::paramIds::dlyMix })
    {
        auto* parameter = source.apvts.getParameter(id);
        parameter->setValueNotifyingHost(0.3f);
    }
    juce::MemoryBlock state;
    source.getStateInformation(state);
    ASSERT_EQ(source.presetIndex, -1);

    processor.setStateInformation(state.getData(), (int)state.getSize());
    const tq::test::ProcessorSnapshot before(processor);
    openEditor();
    EXPECT_EQ(processor.presetIndex, -1);
    const tq::test::ProcessorSnapshot after(processor);
    EXPECT_TRUE(before == after) << after.firstDifferenceFrom(before, processor);
}

TEST_F(EditorPages, ResetToDefaultOnAHomeKnobRestoresItsParametersDefault)
{
    openEditor();
    for (int i = 0; i < 4; ++i)
    {
        auto& knob = probe->effectMixKnob(i);
        auto* parameter = processor.apvts.getParameter(knob.getComponentID());
        ASSERT_NE(parameter, nullptr) << "mix knob " << i;
        parameter->setValueNotifyingHost(0.9f);
        knob.modulationMenuItemChosen(100); // "Reset to Default"
        EXPECT_FLOAT_EQ(parameter->getValue(), parameter->getDefaultValue()) << knob.getComponentID();
    }
}
} // namespace
