#pragma once

#include "core/processor/PluginProcessor.h"
#include "editor/TarquellLookAndFeel.h"
#include "editor/overlays/UpdateOverlay.h"
#include "editor/presets/PresetBrowser.h"
#include "editor/presets/PresetFilterState.h"
#include "editor/presets/PresetOverlay.h"
#include "editor/presets/SaveOverlay.h"
#include "editor/sections/CarrierSection.h"
#include "editor/sections/FilterSection.h"
#include "editor/sections/GlobalSection.h"
#include "editor/sections/LFOSection.h"
#include "editor/sections/ModMatrixSection.h"
#include "editor/sections/ModulatorSection.h"
#include "editor/sections/PitchEnvSection.h"
#include "editor/sections/TabbedEffectSection.h"
#include "editor/sections/VolumeShaperSection.h"
#include "editor/visualiser/FlubberVisualizer.h"
#include "editor/widgets/ControlAttachments.h"
#include "editor/widgets/ModSlider.h"
#include "editor/widgets/SharedTimer.h"
#include "generator/PatchGenerator.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// The plug-in's window, 920 x 615. It owns every panel, wires their hooks to
// one another, switches between the home page, the advanced page and the
// overlays, and carries the processor's state to the screen from a 5 Hz timer.
// The layout and drawing of the pages and padlocks live in EditorPages.cpp,
// the timer and theme in EditorTimer.cpp, the settings menu in
// SettingsMenu.cpp. Message thread only.
class TarquellEditor : public juce::AudioProcessorEditor,
                       public juce::DragAndDropContainer,
                       public ModSliderContextProvider,
                       private SharedTimer
{
public:
    explicit TarquellEditor(TarquellProcessor& processor);
    ~TarquellEditor() override;

    static constexpr int editorWidth = 920;
    static constexpr int editorHeight = 615;
    static constexpr int numSections = 10;
    static constexpr int toastTicksShown = 40; // 8 seconds at 5 Hz

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details) override;
    ModSliderContext* getContext() override;

    void timerCallback() override;

    void refreshAlgorithmLabel();
    void refreshOctaveLabel();
    void stepAlgorithm(int direction);
    void stepOctave(int direction);
    void resetSubViews();

    void setAdvancedPage(bool advanced);
    void showPresetOverlay(bool open);
    void showSaveOverlay(bool open);
    void showToast(const juce::String& text);

    // The caption of advanced-page frame i (0..9) for an FM_ALGO value.
    static juce::String sectionCaption(int frame, int algorithm);

    void applyTheme(bool hideVisualizer);
    void showSettingsMenu();
    void settingsMenuItemChosen(int id);

    // Bit g set: lock group g is held back by Randomize and Mutate.
    int getLockMask() const noexcept { return lockMask; }
    bool isAdvancedPage() const noexcept { return advancedPage; }

private:
    friend class TarquellEditorProbe; // tests read the children's bounds

    void buildHomeControls();
    void installHooks();
    void clearHooks();
    void setPageControlsVisible(bool visible); // of the current page
    void setAdvancedControlsVisible(bool visible);
    void setHomeControlsVisible(bool visible);
    void showOverlay(juce::Component& overlay, bool& openFlag, bool open);
    void closePresetOverlayAndRefresh();
    void setLogoImages();
    void applyLabelColours(); // of the home page's knob and effect labels
    std::array<juce::Component*, numSections> sectionPanels();
    void layoutTopBar(juce::Rectangle<int> bar);
    void layoutAdvancedPage();
    void layoutHomePage();
    void paintSectionPanel(juce::Graphics& g, int index, const juce::String& caption);
    void paintPadlock(juce::Graphics& g, int index);
    juce::Rectangle<float> padlockBox(int index) const;
    int padlockAt(juce::Point<float> position) const; // frame index, or -1

    TarquellProcessor& processor;
    ModSliderContext context;
    int lockMask = 0;
    TarquellLookAndFeel lookAndFeel;
    PresetFilterState filterState;
    PresetBrowser presetBrowser;
    ModulatorSection mod1Section, mod2Section;
    CarrierSection carrierSection;
    ModMatrixSection macroSection;
    FilterSection filterSection;
    PitchEnvSection pitchEnvSection;
    TabbedEffectSection effectSection;
    VolumeShaperSection volumeShaperSection;
    FlubberVisualizer visualizer;
    LFOSection lfoSection;
    GlobalSection globalSection;
    juce::Label toastLabel;
    int toastTicks = 0;
    juce::Label bannerLabel;
    juce::ImageComponent advancedLogo, homeLogo;
    juce::TextButton algorithmDownButton{ "<" }, algorithmUpButton{ ">" };
    juce::Label algorithmLabel;
    juce::StringArray algorithmNames;
    juce::TextButton octaveDownButton{ "<" }, octaveUpButton{ ">" };
    juce::Label octaveLabel;
    PatchGenerator generator;
    bool shownDark = false, shownDirty = false;
    int shownGeneration = 0;
    bool advancedPage = false;
    juce::TextButton pageButton, menuButton;

    static constexpr int numHomeKnobs = 6;
    static constexpr int numEffectSwitches = 4;
    std::array<ModSlider, numHomeKnobs> homeKnobs;
    std::array<juce::Label, numHomeKnobs> homeKnobLabels;
    std::array<std::unique_ptr<SliderAttachment>, numHomeKnobs> homeKnobAttachments;
    std::array<juce::ToggleButton, numEffectSwitches> effectToggles;
    std::array<ModSlider, numEffectSwitches> effectMixKnobs;
    std::array<juce::Label, numEffectSwitches> effectLabels;
    std::array<std::unique_ptr<ButtonAttachment>, numEffectSwitches> effectToggleAttachments;
    std::array<std::unique_ptr<SliderAttachment>, numEffectSwitches> effectMixAttachments;

    int lastAlgorithm = -1;
    std::array<juce::Rectangle<int>, numSections> sectionFrames;
    juce::Rectangle<int> contentArea;
    PresetOverlay presetOverlay;
    bool presetOverlayOpen = false;
    SaveOverlay saveOverlay;
    bool saveOverlayOpen = false;
    UpdateOverlay updateOverlay;

    // The clock of the panels' timers ticks on this window's frames.
    SharedTimer::FrameSource frames{ *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TarquellEditor)
};
