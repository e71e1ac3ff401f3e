#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// What the preset library and the editor ask of the online preset service.
// The service itself builds on the core, so the core sees it only through
// this; without a configured service every call does nothing. Message thread.
class PresetCloud
{
public:
    virtual ~PresetCloud() = default;

    // Each starts a background task and returns at once.
    virtual void uploadPresetAsync(const juce::String& uuid) = 0;
    virtual void deletePresetAsync(const juce::String& uuid) = 0;
    virtual void syncAsync() = 0;

    // The name saved presets carry as their author.
    virtual juce::String getAccountName() = 0;
};

} // namespace tq
