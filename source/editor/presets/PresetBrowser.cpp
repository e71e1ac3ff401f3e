/*
 * Forwards the bar's buttons to the processor or to the owner's callbacks, then refreshes the name
 * shown. Arrows, Init and the popup menu all end in loadAndReport(), which loads by position in
 * processor.presets, updates the text and notifies the owner. Since a rescan can change those
 * positions, the menu keeps its own copy of the list and looks the chosen preset up again. The
 * random button loads no preset here; it only sets a display name.
 */
#include "editor/presets/PresetBrowser.h"

#include "core/presets/PresetFiles.h"
#include "core/processor/PluginProcessor.h"
#include "editor/TarquellLookAndFeel.h"
#include "editor/presets/PresetIdentity.h"

namespace
{
const juce::String initCategory{ "Init" };
const juce::String randomName{ "Random" };
} // namespace

PresetBrowser::PresetBrowser(TarquellProcessor& p, PresetFilterState* f)
    : processor(p)
    , filter(f)
{
    display.onClick = [this]
    {
        // An owner that sets onBrowse replaces the popup menu with its own browser.
        if (onBrowse)
            onBrowse();
        else
            showPresetMenu();
    };
    prev.onClick = [this] { stepPreset(-1); };
    next.onClick = [this] { stepPreset(+1); };
    init.onClick = [this] { loadInit(); };
    random.onClick = [this] { markRandom(); };
    mutate.onMutate = [this](float amount)
    {
        if (onMutate)
            onMutate(amount);
        updateDisplayText(); // the mutation marks the sound modified
    };
    save.onClick = [this]
    {
        if (onSave)
            onSave();
    };

    for (auto* child :
         std::initializer_list<juce::Component*>{ &display, &prev, &next, &init, &random, &mutate, &save })
        addAndMakeVisible(child);
    updateDisplayText();
}

// The handlers capture this bar, so they are dropped before its members are destroyed.
PresetBrowser::~PresetBrowser()
{
    for (auto* button : { &display, &prev, &next, &init, &random, &save })
        button->onClick = nullptr;
    mutate.onMutate = nullptr;
}

// Space is taken from both ends and the name display gets what remains. The fixed parts and gaps
// use 256 pixels, so a bar 600 wide leaves 344 for the name, or 242 with a reserved width of 100.
void PresetBrowser::resized()
{
    auto area = getLocalBounds();
    prev.setBounds(area.removeFromLeft(24));
    area.removeFromLeft(2);

    save.setBounds(area.removeFromRight(36));
    area.removeFromRight(2);
    random.setBounds(area.removeFromRight(48));
    area.removeFromRight(2);
    mutate.setBounds(area.removeFromRight(80));
    area.removeFromRight(2);
    init.setBounds(area.removeFromRight(32));
    area.removeFromRight(2);

    reservedBounds = {};
    if (reservedWidth > 0)
    {
        // The reserved strip is cut to the space left at this point, so a narrow bar shrinks it
        // before the next button and the name get anything.
        reservedBounds = area.removeFromRight(juce::jmin(reservedWidth, area.getWidth()));
        area.removeFromRight(2);
    }

    next.setBounds(area.removeFromRight(24));
    area.removeFromRight(2);
    display.setBounds(area);
}

void PresetBrowser::refresh()
{
    updateDisplayText();
}

void PresetBrowser::setReservedWidth(int width)
{
    width = juce::jmax(0, width);
    if (width == reservedWidth)
        return;
    reservedWidth = width;
    // The bar's own size has not changed, so the new split must be laid out directly.
    resized();
}

juce::Rectangle<int> PresetBrowser::getReservedBounds() const
{
    if (reservedBounds.getWidth() >= 1 && reservedBounds.getHeight() >= 1)
        return reservedBounds + getPosition();
    return reservedBounds;
}

void PresetBrowser::updateDisplayText()
{
    juce::String shown;
    {
        // The lock is held for the copy alone; the text is built after it is released.
        const juce::SpinLock::ScopedLockType lock(processor.displayNameLock);
        shown = processor.displayName;
    }
    const bool dirty = processor.isDirty.load();

    juce::String text;
    if (shown.isNotEmpty())
    {
        text = shown;
        // A display name takes precedence over the loaded preset's title. A modified "Pad" shows
        // as "Pad*", while "Random" never gets the asterisk.
        if (dirty && !shown.equalsIgnoreCase(randomName))
            text << "*";
    }
    else
    {
        text = processor.getLoadedPresetTitle();
        if (text.isEmpty())
            text = initCategory;
        if (dirty)
            text << "*";
    }
    display.setButtonText(text);
}

void PresetBrowser::loadAndReport(int index)
{
    processor.loadPreset(index);
    updateDisplayText();
    if (onPresetChanged)
        onPresetChanged();
}

// Steps through the filtered list, not the whole library, and dereferences filter, which must
// therefore be set before an arrow is used.
void PresetBrowser::stepPreset(int delta)
{
    const auto list = buildFilteredList(processor.presets, *filter, processor).indices;
    const int n = (int)list.size();
    if (n == 0)
        return;

    const int current = processor.presetIndex;
    const auto found = std::find(list.begin(), list.end(), current);
    int target;
    if (found != list.end())
    {
        const int i = (int)(found - list.begin());
        // Wraps at both ends: with 5 entries, going back from 0 gives (5 + 0 - 1) % 5 = 4, and
        // going on from 4 gives 0. If the only entry is already current, it is not loaded again.
        target = list[(size_t)(((n + i + delta) % n + n) % n)];
        if (target == current)
            return;
    }
    else
    {
        // When the filter hides the current preset, back enters the list at its end and forward at
        // its start.
        target = delta < 0 ? list.back() : list.front();
    }
    loadAndReport(target);
}

void PresetBrowser::loadInit()
{
    const auto& presets = processor.presets;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        // The first preset in this category wins; with none, the button does nothing.
        if (presets[i].category == initCategory)
        {
            loadAndReport((int)i);
            return;
        }
    }
}

void PresetBrowser::markRandom()
{
    if (onRandom)
        onRandom();
    // Set after the callback, so it replaces any display name the callback left behind.
    processor.setDisplayName(randomName);
    updateDisplayText();
    if (onPresetChanged)
        onPresetChanged();
}

void PresetBrowser::showPresetMenu()
{
    // The scan comes before the list and the current index are read, so the menu shows the library
    // as it is now.
    processor.scanPresets();
    const auto& presets = processor.presets;
    const int current = processor.presetIndex;

    juce::PopupMenu menu;
    const auto addEntries = [&](std::vector<int> group, const juce::String& header)
    {
        if (group.empty())
            return;
        std::sort(group.begin(), group.end(),
                  [&presets](int a, int b)
                  { return presets[(size_t)a].name.compareIgnoreCase(presets[(size_t)b].name) < 0; });
        menu.addSeparator();
        menu.addSectionHeader(header);
        // Ids are library positions plus 1, because the menu reports 0 when dismissed. They are
        // independent of the sorted order on screen.
        for (const int index : group)
            menu.addItem(index + 1, presets[(size_t)index].name, true, index == current);
    };

    for (const auto& category : presetCategoryOrder())
    {
        std::vector<int> group;
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i].isFactory && presets[i].category == category)
                group.push_back((int)i);
        addEntries(std::move(group), category);
    }
    std::vector<int> users;
    for (size_t i = 0; i < presets.size(); ++i)
        if (!presets[i].isFactory)
            users.push_back((int)i);
    addEntries(std::move(users), "User");

    // The menu stays open while the library may be rescanned and the bar may
    // be destroyed: the answer reaches the bar only while it exists, and names
    // the preset as it was listed, not its position in a newer list.
    menu.showMenuAsync(TarquellLookAndFeel::popupOptionsFor(display, true),
                       [bar = juce::Component::SafePointer<PresetBrowser>(this), shown = presets](int result)
                       {
                           if (bar != nullptr)
                               bar->presetMenuItemChosen(result, shown);
                       });
}

void PresetBrowser::presetMenuItemChosen(int itemId, const std::vector<PresetEntry>& shown)
{
    if (itemId < 1 || itemId > (int)shown.size())
        return; // dismissed
    // An id of 3 means shown[2]. Its identity is searched for in the present list, and a negative
    // result, for a preset no longer found, loads nothing.
    const int index = PresetIdentity::of(shown[(size_t)(itemId - 1)]).findIn(processor.presets, itemId - 1);
    if (index >= 0)
        loadAndReport(index);
}
