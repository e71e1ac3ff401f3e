/*
 * Styles JUCE's text editors, combo boxes, labels and fonts from the shared theme. Two routes
 * carry colour to the screen: the drawing methods read themeColour and shadowStyles at paint time,
 * while controls that look up JUCE colour ids see copies that applyColourIds wrote. After a theme
 * switch, those copies stay old until applyColourIds runs again. Being JUCE's default
 * look-and-feel is a separate step, done by installAsDefault and undone by removeAsDefault or the
 * destructor.
 */
#include "editor/TarquellLookAndFeel.h"

#include "editor/ShadowCache.h"

TarquellLookAndFeel::TarquellLookAndFeel()
{
    // Besides setting this object's ids, this fills the shared shadow table, which holds plain
    // default shadows until something rebuilds it.
    applyColourIds();
}

TarquellLookAndFeel::~TarquellLookAndFeel()
{
    // Does nothing when a different instance is the default by now.
    removeAsDefault();
}

void TarquellLookAndFeel::applyColourIds()
{
    const auto none = juce::Colours::transparentBlack;
    const auto surface = themeColour(0);
    const auto text = themeColour(4);
    const auto accent = themeColour(5);

    setColour(juce::ResizableWindow::backgroundColourId, surface);
    setColour(juce::Slider::textBoxTextColourId, text);
    setColour(juce::Slider::textBoxOutlineColourId, none);
    setColour(juce::Label::textColourId, text);
    setColour(juce::ComboBox::backgroundColourId, surface);
    setColour(juce::ComboBox::textColourId, text);
    setColour(juce::ComboBox::outlineColourId, none);
    setColour(juce::PopupMenu::backgroundColourId, surface);
    setColour(juce::PopupMenu::textColourId, text);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, accent);
    setColour(juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour(juce::TextButton::textColourOffId, text);
    setColour(juce::TextButton::textColourOnId, text);
    setColour(juce::TextButton::buttonColourId, surface);
    // The pill is painted by fillTextEditorBackground; a transparent id lets the parent show
    // through around its rounded ends.
    setColour(juce::TextEditor::backgroundColourId, none);
    setColour(juce::TextEditor::outlineColourId, none);
    setColour(juce::TextEditor::focusedOutlineColourId, none);
    setColour(juce::TextEditor::textColourId, text);
    setColour(juce::TextEditor::highlightColourId, accent.withAlpha(0.25f));
    setColour(juce::TextEditor::highlightedTextColourId, text);
    setColour(juce::CaretComponent::caretColourId, accent);

    rebuildShadowStyles();
}

juce::PopupMenu::Options TarquellLookAndFeel::popupOptionsFor(juce::Component& c, bool withMinimumWidth)
{
    // The menu window has an 18-pixel border around a panel inset by 12:
    // shifting the target lines the panel up with c's left edge, and pulling
    // the target in vertically keeps the panel from floating off c.
    const float scale = juce::Component::getApproximateScaleFactorForComponent(&c);
    // Screen bounds include the editor's zoom, so the pixel offsets are scaled to match: at 1.5
    // the shift is 18 and the inset 12.
    auto area = c.getScreenBounds().translated(-juce::roundToInt(12.0f * scale), 0);
    const int inset = juce::roundToInt(8.0f * scale);
    // At scale 1 a control 24 high gives a target 8 high, starting 8 down. One of 16 or less keeps
    // its full height, since trimming would leave nothing.
    if (2 * inset < area.getHeight())
        area = area.withTrimmedTop(inset).withHeight(juce::jmax(0, area.getHeight() - 2 * inset));

    auto options = juce::PopupMenu::Options().withTargetComponent(&c).withTargetScreenArea(area);
    // The extra 24 is the 12-pixel inset on both sides, so a control 100 wide gets a window of at
    // least 124 and a panel as wide as itself.
    if (withMinimumWidth)
        options = options.withMinimumWidth(c.getWidth() + 24);
    return options;
}

void TarquellLookAndFeel::installAsDefault()
{
    // The default changes before the cache is emptied, so the next font lookup goes to the new
    // one.
    juce::LookAndFeel::setDefaultLookAndFeel(this);
    juce::Typeface::clearTypefaceCache();
}

void TarquellLookAndFeel::removeAsDefault()
{
    // With several editors open, the last one installed is the default; closing an earlier one
    // must not take that away.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() != this)
        return;
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    juce::Typeface::clearTypefaceCache();
}

juce::Typeface::Ptr TarquellLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    const auto name = font.getTypefaceName();
    // Just JUCE's generic sans and serif names are swapped for the monospaced one. The copied font
    // keeps its height and style, and a font naming a real family goes to the base class.
    if (name == juce::Font::getDefaultSansSerifFontName() || name == juce::Font::getDefaultSerifFontName())
    {
        juce::Font mono(font);
        mono.setTypefaceName(juce::Font::getDefaultMonospacedFontName());
        // Straight to the platform: the typeface cache is what is asking.
        return juce::Font::getDefaultTypefaceForFont(mono);
    }
    return LookAndFeel_V4::getTypefaceForFont(font);
}

void TarquellLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                                   juce::TextEditor& editor)
{
    // One pixel is left free on each side, and tiny sizes clamp to zero. A 120 x 24 editor gives a
    // 118 x 22 box with a corner radius of 11.
    const juce::Rectangle<float> box(1.0f, 1.0f, (float)juce::jmax(0, width - 2),
                                     (float)juce::jmax(0, height - 2));
    juce::Path pill;
    pill.addRoundedRectangle(box, box.getHeight() * 0.5f);

    // Passing true also counts focus held by a child component of the editor.
    const bool focused = editor.hasKeyboardFocus(true);
    g.setColour(themeColour(0).darker(focused ? 0.028f : 0.008f));
    g.fillPath(pill);
    drawInsetShadows(g, pill, focused ? 1 : 0);
}

// Left empty so the base class draws no rectangular outline over the pill.
void TarquellLookAndFeel::drawTextEditorOutline(juce::Graphics&, int, int, juce::TextEditor&) {}

void TarquellLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int, int,
                                       int, int, juce::ComboBox&)
{
    const juce::Rectangle<float> box(1.0f, 1.0f, (float)juce::jmax(0, width - 2),
                                     (float)juce::jmax(0, height - 2));
    juce::Path pill;
    pill.addRoundedRectangle(box, box.getHeight() * 0.5f);
    // The raised shadows go down before the fill, which covers whatever part of them falls inside
    // the pill.
    ShadowCache::drawForPath(g, shadowStyles[14], pill);
    ShadowCache::drawForPath(g, shadowStyles[15], pill);
    g.setColour(themeColour(0));
    g.fillPath(pill);
    if (isButtonDown)
        drawInsetShadows(g, pill, 1);

    juce::Path arrow;
    // The arrow is 8 wide and 5 tall: in a 100 x 24 box it spans x 83 to 91 and y 9 to 14.
    const float left = (float)(width - 17);
    const float top = (float)(height - 2) / 2.0f - 2.0f;
    arrow.addTriangle(left, top, left + 8.0f, top, left + 4.0f, top + 5.0f);
    g.setColour(themeColour(4));
    g.fillPath(arrow);
}

juce::Font TarquellLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return monoFont(12.0f);
}

void TarquellLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    const int w = box.getWidth();
    const int h = box.getHeight();
    // The text ends 20 pixels before the right edge, 3 short of the arrow. For a 100 x 24 box the
    // label starts at 8 and is 72 wide.
    label.setBounds(h / 3, 0, juce::jmax(0, w - h / 3 - 20), h);
    label.setFont(getComboBoxFont(box));
}

juce::PopupMenu::Options TarquellLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box,
                                                                             juce::Label& label)
{
    // The label is as tall as the box, so menu rows match the closed control. A single column
    // makes a long list scroll instead of spreading sideways.
    return popupOptionsFor(box, true)
        .withItemThatMustBeVisible(box.getSelectedId())
        .withInitiallySelectedItem(box.getSelectedId())
        .withMaximumNumColumns(1)
        .withStandardItemHeight(label.getHeight());
}

// The whole font is compared, so a label explicitly set to JUCE's plain 15 also comes back at 11.
// The combo box label was given 12 and keeps it.
juce::Font TarquellLookAndFeel::getLabelFont(juce::Label& label)
{
    // A label still holding the font JUCE gives every new label has asked for
    // nothing and gets the house size; one given its own font keeps it.
    if (label.getFont() == juce::Font(15.0f))
        return monoFont(11.0f);
    return label.getFont();
}
