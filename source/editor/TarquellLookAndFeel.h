#pragma once

#include "editor/EditorFonts.h"
#include "editor/PanelDrawing.h"
#include "editor/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_map>

// Draws JUCE's standard controls in the editor's soft raised style, and owns
// the theme switch and its file. Message thread only.
class TarquellLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TarquellLookAndFeel();
    ~TarquellLookAndFeel() override;

    // "ui_prefs.txt" in the per-user data folder.
    static juce::File getThemePrefsFile();

    // Switches the palette and shadows, and remembers the choice in the theme
    // file. Components are left alone: the caller re-applies colour ids and
    // repaints.
    static void setDarkMode(bool dark);

    // Switches to dark when the theme file says so; otherwise changes nothing.
    static void loadThemePreference();

    // Recomputes shadowStyles from colours 10 and 11.
    static void rebuildShadowStyles();

    // Writes the palette into this look-and-feel's JUCE colour ids, then
    // rebuilds the shadows.
    void applyColourIds();

    // Options for a menu dropping from c, its target area pulled in so the
    // menu's rounded panel lines up with c's edges.
    static juce::PopupMenu::Options popupOptionsFor(juce::Component& c, bool withMinimumWidth);

    // Makes this JUCE's default look-and-feel, or stops it being the default
    // when it is; both drop JUCE's cached typefaces, which were chosen by the
    // previous default.
    void installAsDefault();
    void removeAsDefault();

    // Where a switch's on/off easing stands (0 off, 1 on).
    float toggleAnimationValue(const juce::Component& button) const;

    // LookAndFeel
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    // Button
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                          bool down) override;

    // TextEditor
    void fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                  juce::TextEditor& editor) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    // PopupMenu
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;
    int getMenuWindowFlags() override;
    void preparePopupMenuWindow(juce::Component& window) override;
    int getPopupMenuBorderSize() override;

    // ComboBox
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label) override;

    // Label: monospaced 11, unless the label was given a font of its own.
    juce::Font getLabelFont(juce::Label& label) override;

    // Slider
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // A knob's inner disc, value arc and pointer, for a knob of this radius
    // in box around centre, pointing at angle between the two end angles.
    static void drawKnobFace(juce::Graphics& g, juce::Rectangle<float> box, juce::Point<float> centre,
                             float radius, float angle, float startAngle, float endAngle);

private:
    // Easing value per switch, keyed by address; entries live as long as the
    // look-and-feel.
    std::unordered_map<const juce::Component*, float> toggleAnimation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TarquellLookAndFeel)
};
