#pragma once

#include <juce_core/juce_core.h>

#include <functional>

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

    // Sends one of the user's presets to another user of the service. The
    // callback runs later on the message thread, unless the service has gone
    // by then, with a text for the user whether it worked or not.
    using SendResultCallback = std::function<void(bool ok, const juce::String& message)>;
    virtual void sendPresetAsync(const juce::String& uuid, const juce::String& recipient,
                                 SendResultCallback callback) = 0;

    // The name saved presets carry as their author.
    virtual juce::String getAccountName() = 0;
};

} // namespace tq
