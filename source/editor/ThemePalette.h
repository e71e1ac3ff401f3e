#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>

// The active theme, shared by every editor of the process. Only
// TarquellLookAndFeel::setDarkMode and loadThemePreference change it.

inline constexpr int numThemeColours = 12;
inline constexpr int numShadowStyles = 16;

// The twelve ARGB colours of the active theme (light at load). Each is one
// whole 32-bit value because the visualiser's render thread reads colour 0
// while the message thread may be switching themes.
extern std::array<std::atomic<juce::uint32>, numThemeColours> themeColours;

// True while the dark set is in themeColours; read by the render thread too.
extern std::atomic<bool> darkModeEnabled;

// The sixteen drop shadows every panel draws with, rebuilt from colours 10
// (shadow) and 11 (highlight). Message thread only.
extern std::array<juce::DropShadow, numShadowStyles> shadowStyles;

// Colour n of the active theme; safe on any thread. An index outside 0..11
// reads as transparent black.
juce::Colour themeColour(int index) noexcept;
