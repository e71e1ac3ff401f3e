#pragma once

#include <juce_core/juce_core.h>

namespace tq::host
{

// Keeps the plug-in's per-user files away from the real home folder while it
// runs in this process. The plug-in takes its data root from the environment
// variable TARQUELL_DATA_ROOT when that holds an absolute path; otherwise this
// points it at a new temporary folder, removed again when this object goes.
// The variable stays set, so whatever the plug-in writes later still lands in
// the temporary folder and never in the home folder.
class ScopedDataRoot
{
public:
    ScopedDataRoot();
    ~ScopedDataRoot();

    const juce::File& root() const { return folder; }

private:
    juce::File folder;
    bool temporary = false;
};

// Writes the editor's theme ("light" or "dark") into the plug-in's preference
// file below the data root, as the editor itself stores it.
juce::Result writeThemePreference(const juce::File& dataRoot, const juce::String& theme);

// What the share dialog needs, written where the plug-in reads it: one user
// preset with a cloud uuid ("Shared Bass"), marked as the only favourite, and
// an account file naming a signed-in user (without a credential: nothing is
// sent anywhere).
juce::Result writeSharingScene(const juce::File& dataRoot);

} // namespace tq::host
