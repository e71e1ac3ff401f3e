/*
 * Starts the account's preset uploads, deletions and sends as background tasks on a session that
 * those tasks co-own. Construction settles the session token, each request checks that the session
 * is enabled before it launches anything, and destruction shuts the session down. Sending also
 * reports back, through a callback posted to the message thread.
 */
#include "services/CloudPresetManager.h"

#include "core/base/PluginLog.h"

namespace tq
{

CloudPresetManager::CloudPresetManager(TarquellProcessor& p,
                                       std::shared_ptr<AccountCredentialProvider> provider)
    : CloudPresetManager(p, std::move(provider), OnlineSettings::forProcess())
{
}

CloudPresetManager::CloudPresetManager(TarquellProcessor& p,
                                       std::shared_ptr<AccountCredentialProvider> provider,
                                       const OnlineSettings& settings)
    : processor(p)
    , session(std::make_shared<CloudSession>(settings, std::move(provider)))
{
    if (!session->isEnabled())
        return;

    session->loadToken();
    // A token already loaded wins: the provider is asked only when there is none, and what it
    // hands over is saved at once.
    if (session->getToken().isEmpty() && session->credentialProvider != nullptr)
        if (const auto ready = session->credentialProvider->getReadySessionToken(); ready.isNotEmpty())
        {
            session->setToken(ready);
            session->saveToken();
        }
}

CloudPresetManager::~CloudPresetManager()
{
    // Tasks still running after the wait co-own the session and never reach
    // this object or the processor again.
    session->shutDown();
}

juce::String CloudPresetManager::getAccountName()
{
    return session->credentialProvider != nullptr ? session->credentialProvider->getAccountName()
                                                  : juce::String();
}

void CloudPresetManager::uploadPresetAsync(const juce::String& uuid)
{
    if (!session->isEnabled() || uuid.isEmpty())
        return;
    session->launch([s = session, uuid] { s->uploadPreset(uuid); });
}

void CloudPresetManager::deletePresetAsync(const juce::String& uuid)
{
    if (!session->isEnabled() || uuid.isEmpty())
        return;
    // Written before the launch, so the deletion is queued for the next sync even when no task
    // starts.
    addDeletionTombstone(uuid);
    session->launch([s = session, uuid] { s->deletePresetRemote(uuid); });
}

void CloudPresetManager::sendPresetAsync(const juce::String& uuid, const juce::String& recipient,
                                         SendResultCallback callback)
{
    // Captures the alive flag and the callback but not this, so a task can still call it once the
    // manager is gone.
    const auto post = [alive = session->alive, callback](bool ok, const juce::String& message)
    {
        if (callback == nullptr)
            return;
        juce::MessageManager::callAsync(
            [alive, callback, ok, message]
            {
                // Tested when the message runs, not when it is posted, because the manager can be
                // destroyed in between.
                if (alive->load())
                    callback(ok, message);
            });
    };

    if (uuid.isEmpty() || recipient.isEmpty())
    {
        post(false, "Missing preset or recipient username.");
        return;
    }
    if (!session->isEnabled())
    {
        post(false, "Could not reach server. Check your internet.");
        return;
    }

    const auto started = session->launch(
        [s = session, uuid, recipient, post]
        {
            bool ok = false;
            juce::String message;
            // When sendPreset returns false nothing is posted, and the callback is not called.
            if (s->sendPreset(uuid, recipient, ok, message))
                post(ok, message);
        });
    if (!started)
        post(false, "Could not reach server. Check your internet.");
}

} // namespace tq
