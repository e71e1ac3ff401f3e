/*
 * Holds the process-wide theme: two fixed palettes, the atomic copy that drawing code reads, and
 * the drop shadows derived from it. A switch sets the dark flag, writes the preference file,
 * copies a palette into themeColours and then rebuilds the shadows, which must come last because
 * they read the colours just stored. Nothing here repaints a component or updates its JUCE colour
 * ids.
 */
#include "editor/ThemePalette.h"

#include "core/base/DataFolders.h"
#include "editor/TarquellLookAndFeel.h"

namespace
{
using Palette = std::array<juce::uint32, numThemeColours>;

// Position is meaning: both palettes must keep the same order, since callers ask by index (0
// surface, 4 text, 5 accent). A missing entry would compile and read as transparent black.
constexpr Palette lightPalette{ 0xffe0e5ec, 0xffe0e5ec, 0xff9696a0, 0xff222230, 0xff24242e, 0xff8bc34a,
                                0xff8bc34a, 0xffb6bcc6, 0xffc4cad4, 0xffd0d6e0, 0xff8896ac, 0xffffffff };

// Colour 5, the accent, is the same in both palettes.
constexpr Palette darkPalette{ 0xff2e3440, 0xff2e3440, 0xff4c566a, 0xffd8dee9, 0xffd8dee9, 0xff8bc34a,
                               0xffa4d65a, 0xff3b4252, 0xff3b4252, 0xff353c4a, 0xff1a1e26, 0xff3a4252 };

constexpr int shadowColourIndex = 10;
constexpr int highlightColourIndex = 11;

struct ShadowEntry
{
    // An index instead of a colour, so one table serves both themes.
    int colourIndex;
    float alpha;
    int radius;
    // Used for both x and y: -3 moves the shadow up and left by 3, 3 moves it down and right.
    int offset;
};

// Pairs: a highlight up-left and a shadow down-right make a surface look
// raised; drawn inside a shape they make it look pressed in.
constexpr std::array<ShadowEntry, numShadowStyles> shadowTable{ {
    { highlightColourIndex, 0.65f, 5, -3 }, // section panels
    { shadowColourIndex, 0.40f, 5, 3 },
    { highlightColourIndex, 0.90f, 8, -4 }, // knob body, banner box
    { shadowColourIndex, 0.65f, 8, 4 },     // ... and the popup menu panel
    { shadowColourIndex, 0.30f, 4, 2 },     // knob inner disc
    { highlightColourIndex, 0.30f, 4, -2 },
    { highlightColourIndex, 0.85f, 5, -2 }, // switch body
    { shadowColourIndex, 0.55f, 5, 2 },
    { shadowColourIndex, 0.35f, 3, 1 }, // switch well
    { highlightColourIndex, 0.35f, 3, -1 },
    { shadowColourIndex, 0.38f, 1, 1 }, // shallow inner shadow
    { highlightColourIndex, 0.38f, 1, -1 },
    { shadowColourIndex, 0.55f, 2, 2 }, // deep inner shadow
    { highlightColourIndex, 0.55f, 2, -2 },
    { highlightColourIndex, 0.60f, 4, -2 }, // raised pills
    { shadowColourIndex, 0.35f, 4, 2 },
} };

void storePalette(bool dark)
{
    const auto& palette = dark ? darkPalette : lightPalette;
    // Each colour is swapped whole but the set is not: another thread reading during the loop can
    // meet new and old colours side by side.
    for (size_t i = 0; i < palette.size(); ++i)
        themeColours[i].store(palette[i], std::memory_order_relaxed);
}

// Failures are ignored on purpose: the theme still changes for this session.
void writeThemeFile(bool dark)
{
    const auto file = TarquellLookAndFeel::getThemePrefsFile();
    // The folder must exist first, as the temporary file is created beside its target.
    file.getParentDirectory().createDirectory();
    juce::TemporaryFile temp(file, juce::TemporaryFile::useHiddenFile);
    // The real file is replaced only after the text was written in full, so a failed write leaves
    // the earlier choice intact.
    if (temp.getFile().replaceWithText(dark ? "dark" : "light", false, false, nullptr))
        temp.overwriteTargetFileWithTemporary();
}
} // namespace

// Spelled out one by one because atomics cannot be copied from another array.
std::array<std::atomic<juce::uint32>, numThemeColours> themeColours{
    lightPalette[0], lightPalette[1], lightPalette[2], lightPalette[3], lightPalette[4],  lightPalette[5],
    lightPalette[6], lightPalette[7], lightPalette[8], lightPalette[9], lightPalette[10], lightPalette[11],
};

// Has to agree with the light colours loaded above.
std::atomic<bool> darkModeEnabled{ false };

std::array<juce::DropShadow, numShadowStyles> shadowStyles{};

juce::Colour themeColour(int index) noexcept
{
    if (!juce::isPositiveAndBelow(index, numThemeColours))
        return {};
    return juce::Colour(themeColours[(size_t)index].load(std::memory_order_relaxed));
}

juce::File TarquellLookAndFeel::getThemePrefsFile()
{
    return tq::DataFolders::userDataFolder().getChildFile("ui_prefs.txt");
}

void TarquellLookAndFeel::setDarkMode(bool dark)
{
    darkModeEnabled.store(dark);
    writeThemeFile(dark);
    storePalette(dark);
    rebuildShadowStyles();
}

void TarquellLookAndFeel::loadThemePreference()
{
    const auto file = getThemePrefsFile();
    // Surrounding whitespace is ignored but case is not: "Dark" counts as no preference.
    if (!file.existsAsFile() || file.loadFileAsString().trim() != "dark")
        return;

    darkModeEnabled.store(true);
    writeThemeFile(true);
    storePalette(true);
    rebuildShadowStyles();
}

void TarquellLookAndFeel::rebuildShadowStyles()
{
    for (size_t i = 0; i < shadowTable.size(); ++i)
    {
        const auto& entry = shadowTable[i];
        // The table's alpha replaces the palette's. Entry 0 in the light theme becomes white at
        // 0.65, radius 5, offset (-3, -3).
        shadowStyles[i] = juce::DropShadow(themeColour(entry.colourIndex).withAlpha(entry.alpha),
                                           entry.radius, { entry.offset, entry.offset });
    }
}
