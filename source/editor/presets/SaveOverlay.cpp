/*
 * Shows a name field, a row of categories and two buttons, and turns them into a stored user
 * preset. open() fills the fields from the loaded preset; save() then refuses the name, asks about
 * overwriting, or writes the file, rescans the list, loads the result and calls onSaved. The
 * overwrite question is a single flag that colours, caption and title follow, so it is changed
 * through setOverwritePending once the dialog is up. Editing the name or cancelling withdraws it.
 * Refusals are shown as a short colour flash that restores itself by timer.
 */
#include "editor/presets/SaveOverlay.h"

#include "core/presets/PresetFiles.h"
#include "core/processor/PluginProcessor.h"
#include "editor/EditorFonts.h"
#include "editor/PanelDrawing.h"
#include "editor/ThemePalette.h"

namespace
{
const juce::Colour overwriteColour{ 0xffff9800 };
const juce::Colour refusalColour{ 0xffcd5c5c };
constexpr int dialogHeight = 160;

// Two file names name the same file where the file system says so: on one
// that tells letter case apart, "Pad" is a file beside "pad", not over it.
bool sameFileName(const juce::String& a, const juce::String& b)
{
    return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase(b);
}

void setFieldTextColour(juce::TextEditor& field, juce::Colour colour)
{
    // The colour id governs text entered from now on; what already stands in the field has to be
    // recoloured separately.
    field.setColour(juce::TextEditor::textColourId, colour);
    field.applyColourToAllText(colour, true);
    field.repaint();
}
} // namespace

SaveOverlay::SaveOverlay(TarquellProcessor& p)
    : processor(p)
{
    // The page itself stays out of the focus, which belongs to the name field.
    setWantsKeyboardFocus(false);

    nameField.setMultiLine(false);
    nameField.setFont(monoFont(14.0f));
    nameField.setJustification(juce::Justification::centredLeft);
    styleFlatTextEditor(nameField);
    applyColours();
    nameField.onReturnKey = [this] { save(); };
    nameField.onEscapeKey = [this] { cancel(); };
    // The question was about the file of the old name, so any edit withdraws it and the next press
    // of Save checks again.
    nameField.onTextChange = [this]
    {
        if (!overwritePending)
            return;
        setOverwritePending(false);
        repaint();
    };
    addAndMakeVisible(nameField);

    for (const auto& category : presetCategoryOrder())
    {
        auto* button = categoryButtons.add(new juce::TextButton(category));
        // A click on a category leaves the focus in the name field, so typing can go on.
        button->setMouseClickGrabsKeyboardFocus(false);
        // The category is copied into the callback, which outlives the loop's reference.
        button->onClick = [this, category]
        {
            selectedCategory = category;
            repaint();
        };
        addAndMakeVisible(button);
    }

    for (auto* button : { &saveButton, &cancelButton })
    {
        button->setMouseClickGrabsKeyboardFocus(false);
        addAndMakeVisible(button);
    }
    saveButton.onClick = [this] { save(); };
    cancelButton.onClick = [this] { cancel(); };
}

SaveOverlay::~SaveOverlay()
{
    // The callbacks hold a bare pointer to this object, so they are cut before the members start
    // to go.
    nameField.onReturnKey = nullptr;
    nameField.onEscapeKey = nullptr;
    nameField.onTextChange = nullptr;
    for (auto* button : categoryButtons)
        button->onClick = nullptr;
    saveButton.onClick = nullptr;
    cancelButton.onClick = nullptr;
}

// Restores the look that fits the current state, which also ends a refusal flash: removing the
// highlighted text colour hands selected text back to the look and feel.
void SaveOverlay::applyColours()
{
    const auto text =
        overwritePending ? overwriteColour : themeColour(4).interpolatedWith(themeColour(0), 0.3f);
    setFieldTextColour(nameField, text);
    nameField.removeColour(juce::TextEditor::highlightedTextColourId);
    nameField.setTextToShowWhenEmpty("Preset name...", themeColour(4).withAlpha(0.35f));
}

void SaveOverlay::setOverwritePending(bool pending)
{
    // The flag comes first because applyColours reads it.
    overwritePending = pending;
    saveButton.setButtonText(pending ? "Overwrite" : "Save");
    applyColours();
}

void SaveOverlay::open()
{
    overwritePending = false;
    saveButton.setButtonText("Save");
    // Set without a notification, as this is not an edit by the user.
    nameField.setText(processor.getLoadedPresetName(), juce::dontSendNotification);

    // The fallback when no preset is loaded from the list, or when its category is not among those
    // offered as buttons.
    selectedCategory = "Bass";
    const int index = processor.presetIndex;
    if (juce::isPositiveAndBelow(index, (int)processor.presets.size()))
    {
        const auto& category = processor.presets[(size_t)index].category;
        if (presetCategoryOrder().contains(category))
            selectedCategory = category;
    }

    applyColours();
    // With everything selected, the first key typed replaces the suggested name.
    nameField.selectAll();
    repaint();
}

void SaveOverlay::flashRefusal()
{
    // The name opens selected, and selected text takes the highlight's text
    // colour rather than its own: the flash colours both.
    nameField.setColour(juce::TextEditor::highlightedTextColourId, refusalColour);
    setFieldTextColour(nameField, refusalColour);
    // The page may be deleted before the delay ends, so the callback checks a weak reference. It
    // asks applyColours for the colour at that moment rather than putting back a remembered one.
    juce::Timer::callAfterDelay(flashMs,
                                [dialog = juce::WeakReference<SaveOverlay>(this)]
                                {
                                    if (dialog != nullptr)
                                        dialog->applyColours();
                                });
}

// Runs the checks from cheapest to final: empty name, factory name, usable file name, overwrite,
// write. Any of them can end the attempt with the dialog still open.
void SaveOverlay::save()
{
    const auto name = nameField.getText().trim();
    if (name.isEmpty())
        return;

    const auto& presets = processor.presets;
    for (const auto& entry : presets)
    {
        // Letter case is ignored here on every file system: with a factory preset "Pad", the name
        // "pad" is refused too.
        if (entry.isFactory && entry.name.equalsIgnoreCase(name))
        {
            flashRefusal();
            return;
        }
    }

    // The name becomes a file name first, and that is what gets written: the
    // overwrite question is about that file, and a name that leaves no usable
    // file name is refused as a factory name is.
    const auto fileBase = TarquellProcessor::makeLegalPresetFileName(name);
    const auto file = tq::presetFileInFolder(TarquellProcessor::getUserPresetFolder(), fileBase);
    if (file == juce::File())
    {
        flashRefusal();
        return;
    }

    // Both the disk and the list are asked, so a file that the last scan did not list still raises
    // the question. The first press stops here with the flag set; a second press with the name
    // unchanged finds it set and goes on to write.
    bool replacesPreset = file.existsAsFile();
    for (const auto& entry : presets)
        replacesPreset = replacesPreset || (!entry.isFactory && sameFileName(entry.fileBase, fileBase));
    if (replacesPreset && !overwritePending)
    {
        setOverwritePending(true);
        repaint();
        return;
    }

    // The question is answered once writing starts. Should the write fail, another attempt has to
    // ask again.
    setOverwritePending(false);
    if (!processor.saveUserPreset(name, selectedCategory))
    {
        // The processor's status message says why; the dialog stays open so
        // the name can be changed or the save tried again.
        flashRefusal();
        repaint();
        return;
    }

    // The list must be scanned again before the search, as the new preset's index is not known
    // until then. It is found by file name, since that can differ from the typed name.
    processor.scanPresets();
    for (size_t i = 0; i < processor.presets.size(); ++i)
    {
        const auto& entry = processor.presets[i];
        if (!entry.isFactory && sameFileName(entry.fileBase, file.getFileNameWithoutExtension()))
        {
            processor.loadPreset((int)i);
            break;
        }
    }
    if (onSaved)
        onSaved();
}

void SaveOverlay::cancel()
{
    setOverwritePending(false);
    if (onCancel)
        onCancel();
}

// Resizing and painting both take the dialog's place from here. An overlay 500 wide gives a width
// of 400 at x 50, and one 300 wide gives 260 at x 20.
juce::Rectangle<int> SaveOverlay::dialogArea() const
{
    const auto b = getLocalBounds();
    const int dialogWidth = juce::jmin(b.getWidth() - 40, 400);
    return { b.getX() + (b.getWidth() - dialogWidth) / 2, b.getY() + (b.getHeight() - dialogHeight) / 2,
             dialogWidth, dialogHeight };
}

void SaveOverlay::resized()
{
    const auto dialog = dialogArea();
    const int left = dialog.getX(), top = dialog.getY();
    const int fw = juce::jmax(dialog.getWidth() - 40, 0);
    nameField.setBounds(left + 20, top + 30, fw, 32);

    auto row = juce::Rectangle<int>(left + 20, top + 78, fw, 28);
    // For a dialog of 400, fw is 360 and this gives 40. Seven buttons with their gaps of 6 use
    // 322, and the eighth gets the remaining 38, because removeFromLeft takes no more than is
    // there.
    const int buttonWidth = (fw - 40) / 8;
    for (auto* button : categoryButtons)
    {
        button->setBounds(row.removeFromLeft(juce::jmax(0, buttonWidth)));
        row.removeFromLeft(6);
    }

    // 172 is two buttons of 80 and a gap of 12, which is also why Save starts 92 after Cancel.
    const int b = left + (dialog.getWidth() - 172) / 2;
    cancelButton.setBounds(b, top + 126, 80, 30);
    saveButton.setBounds(b + 92, top + 126, 80, 30);
}

void SaveOverlay::paint(juce::Graphics& g)
{
    g.fillAll(themeColour(0));

    const auto dialog = dialogArea();
    g.setFont(monoFont(14.0f, true));
    g.setColour(overwritePending ? overwriteColour : themeColour(4));
    g.drawText(overwritePending ? "Overwrite existing preset?" : "Save Preset", dialog.withHeight(30),
               juce::Justification::centred, true);

    // The buttons are painted after this page, so the chosen category shows its colour in the same
    // pass.
    for (auto* button : categoryButtons)
    {
        const auto colour = button->getButtonText() == selectedCategory ? themeColour(5) : themeColour(4);
        button->setColour(juce::TextButton::textColourOnId, colour);
        button->setColour(juce::TextButton::textColourOffId, colour);
    }
}

// Colours and font are stored in the field's text, so a new look reaches existing text only by
// applying them again.
void SaveOverlay::lookAndFeelChanged()
{
    applyColours();
    nameField.applyFontToAllText(monoFont(14.0f));
    repaint();
}
