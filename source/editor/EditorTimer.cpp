// The editor's 5 Hz timer, which carries the processor's state to the screen,
// and the theme switch it follows.

#include "core/presets/EmbeddedResources.h"
#include "editor/TarquellEditor.h"

namespace
{
juce::Image embeddedImage(const char* identifier)
{
    int size = 0;
    const char* data = lookupEmbeddedResource(identifier, size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageCache::getFromMemory(data, size);
}
} // namespace

void TarquellEditor::timerCallback()
{
    // A paint every tick keeps the visualiser's stamp fresh while it shows.
    // Behind the advanced page or an overlay nothing needs it: the stamp
    // goes stale and the hidden view lets its context go, and showing the
    // view again repaints the window, which attaches it anew.
    if (visualizer.isVisible())
        repaint(0, 0, 1, 1);

    // Host automation and preset loads change these behind the window's back.
    refreshAlgorithmLabel();
    refreshOctaveLabel();

    // Parameter changes of different ticks become separate undo steps; a
    // wave change takes its replaced curve into its own step first.
    lfoSection.applyWaveChanges();
    processor.undoManager.beginNewTransaction();

    juce::String status;
    {
        const juce::SpinLock::ScopedLockType lock(processor.statusLock);
        status = processor.statusMessage;
        processor.statusMessage.clear();
    }
    if (status.isNotEmpty())
        showToast(status);

    if (toastTicks > 0 && --toastTicks == 0)
        toastLabel.setVisible(false);

    const bool newer = processor.newerSchemaVersion.load() != 0;
    if (newer != bannerLabel.isVisible())
    {
        bannerLabel.setVisible(newer);
        resized();
    }

    // Another editor of this process may have switched the theme.
    if (darkModeEnabled.load() != shownDark)
        applyTheme(false);

    if (!updateOverlay.isVisible())
    {
        if (const auto offer = tq::UpdateChecker::getInstance().takePendingUpdate())
        {
            updateOverlay.setUpdateInfo(*offer);
            updateOverlay.applyThemeColours();
            visualizer.setVisible(false);
            visualizer.setBounds({});
            updateOverlay.setBounds(getLocalBounds());
            updateOverlay.setVisible(true);
            updateOverlay.toFront(true);
        }
    }

    const bool dirty = processor.isDirty.load();
    if (dirty != shownDirty)
    {
        shownDirty = dirty;
        presetBrowser.refresh();
    }

    const int generation = processor.stateGeneration.load();
    if (generation != shownGeneration)
    {
        // A host's program change or state restore may leave the modified
        // marker as it was: the name changes all the same.
        shownGeneration = generation;
        presetBrowser.refresh();
        resetSubViews();
    }

    applyLabelColours();
}

void TarquellEditor::applyLabelColours()
{
    // A label repaints only when its colour really changes.
    const auto labelColour = darkModeEnabled.load() ? themeColour(5) : themeColour(5).darker(0.25f);
    for (auto& label : homeKnobLabels)
        label.setColour(juce::Label::textColourId, labelColour);
    for (auto& label : effectLabels)
        label.setColour(juce::Label::textColourId, labelColour);
}

void TarquellEditor::setLogoImages()
{
    const bool dark = darkModeEnabled.load();
    advancedLogo.setImage(embeddedImage(dark ? "tarquell_advanced_dark_png" : "tarquell_advanced_light_png"),
                          juce::RectanglePlacement::centred);
    homeLogo.setImage(embeddedImage(dark ? "tarquell_logo_neutral_dark_png" : "tarquell_logo_neutral_png"),
                      juce::RectanglePlacement::centred);
}

void TarquellEditor::applyTheme(bool hideVisualizer)
{
    shownDark = darkModeEnabled.load();
    if (hideVisualizer)
        visualizer.setVisible(false);
    lookAndFeel.applyColourIds();
    setLogoImages();
    updateOverlay.applyThemeColours();
    applyLabelColours();
    sendLookAndFeelChange(); // reaches every descendant
    repaint();
    visualizer.triggerRepaint();

    if (hideVisualizer)
    {
        juce::MessageManager::callAsync(
            [editor = juce::Component::SafePointer<TarquellEditor>(this)]
            {
                if (editor != nullptr && !editor->advancedPage && !editor->presetOverlayOpen &&
                    !editor->saveOverlayOpen)
                    editor->visualizer.setVisible(true);
            });
    }
}
