#pragma once

#include "editor/TarquellLookAndFeel.h"
#include "support/TempDataRoot.h"

#include <gtest/gtest.h>

namespace tq::test
{

// The palette is process-wide: each test starts light in a data root of its
// own, with no theme file, and leaves the palette light again.
class ThemeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TarquellLookAndFeel::setDarkMode(false);
        TarquellLookAndFeel::getThemePrefsFile().deleteRecursively();
    }

    void TearDown() override { TarquellLookAndFeel::setDarkMode(false); }

    static juce::File themeFile() { return TarquellLookAndFeel::getThemePrefsFile(); }

    // The file's exact bytes, so a line end or byte-order mark would show.
    static juce::String themeFileBytes()
    {
        juce::MemoryBlock data;
        themeFile().loadFileAsData(data);
        return data.toString();
    }

    ScopedTempDataRoot dataRoot;
};

} // namespace tq::test
