#include "editor/TarquellLookAndFeel.h"

TarquellLookAndFeel::TarquellLookAndFeel()
{
    applyColourIds();
}
TarquellLookAndFeel::~TarquellLookAndFeel() = default;

juce::File TarquellLookAndFeel::getThemePrefsFile()
{
    return {};
}
void TarquellLookAndFeel::setDarkMode(bool) {}
void TarquellLookAndFeel::loadThemePreference() {}
void TarquellLookAndFeel::rebuildShadowStyles() {}
void TarquellLookAndFeel::applyColourIds() {}
juce::PopupMenu::Options TarquellLookAndFeel::popupOptionsFor(juce::Component& c, bool)
{
    return juce::PopupMenu::Options().withTargetComponent(&c);
}
void TarquellLookAndFeel::installAsDefault() {}
void TarquellLookAndFeel::removeAsDefault() {}
float TarquellLookAndFeel::toggleAnimationValue(const juce::Component&) const
{
    return 0.0f;
}

juce::Typeface::Ptr TarquellLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    return LookAndFeel_V4::getTypefaceForFont(font);
}
void TarquellLookAndFeel::drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool,
                                               bool)
{
}
void TarquellLookAndFeel::drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool) {}
void TarquellLookAndFeel::drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool, bool) {}
void TarquellLookAndFeel::fillTextEditorBackground(juce::Graphics&, int, int, juce::TextEditor&) {}
void TarquellLookAndFeel::drawTextEditorOutline(juce::Graphics&, int, int, juce::TextEditor&) {}
void TarquellLookAndFeel::drawPopupMenuBackground(juce::Graphics&, int, int) {}
void TarquellLookAndFeel::drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>&, bool, bool, bool,
                                            bool, bool, const juce::String&, const juce::String&,
                                            const juce::Drawable*, const juce::Colour*)
{
}
void TarquellLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics&, const juce::Rectangle<int>&,
                                                     const juce::String&)
{
}
void TarquellLookAndFeel::getIdealPopupMenuItemSize(const juce::String&, bool, int, int& w, int& h)
{
    w = 50;
    h = 28;
}
int TarquellLookAndFeel::getMenuWindowFlags()
{
    return 2;
}
void TarquellLookAndFeel::preparePopupMenuWindow(juce::Component&) {}
int TarquellLookAndFeel::getPopupMenuBorderSize()
{
    return 18;
}
void TarquellLookAndFeel::drawComboBox(juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
}
juce::Font TarquellLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return monoFont(12.0f);
}
void TarquellLookAndFeel::positionComboBoxText(juce::ComboBox&, juce::Label&) {}
juce::PopupMenu::Options TarquellLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box,
                                                                             juce::Label&)
{
    return popupOptionsFor(box, true);
}
juce::Font TarquellLookAndFeel::getLabelFont(juce::Label&)
{
    return monoFont(11.0f);
}
void TarquellLookAndFeel::drawRotarySlider(juce::Graphics&, int, int, int, int, float, float, float,
                                           juce::Slider&)
{
}
