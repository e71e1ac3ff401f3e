#include "editor/ThemePalette.h"

std::array<std::atomic<juce::uint32>, numThemeColours> themeColours{
    0xffe0e5ecu, 0xffe0e5ecu, 0xff9696a0u, 0xff222230u, 0xff24242eu, 0xff8bc34au,
    0xff8bc34au, 0xffb6bcc6u, 0xffc4cad4u, 0xffd0d6e0u, 0xff8896acu, 0xffffffffu,
};

std::atomic<bool> darkModeEnabled{ false };

std::array<juce::DropShadow, numShadowStyles> shadowStyles{};

juce::Colour themeColour(int index) noexcept
{
    if (!juce::isPositiveAndBelow(index, numThemeColours))
        return {};
    return juce::Colour(themeColours[(size_t)index].load(std::memory_order_relaxed));
}
