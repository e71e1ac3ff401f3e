#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// Who the user is on the preset service. Every call may come from any thread
// and may return an empty text.
class AccountCredentialProvider
{
public:
    virtual ~AccountCredentialProvider() = default;

    // The account credential the token endpoint accepts.
    virtual juce::String getCredential() = 0;

    // A session token the provider already holds.
    virtual juce::String getReadySessionToken() = 0;

    // The signed-in account's user name: the author of saved presets.
    virtual juce::String getAccountName() = 0;
};

// The plug-in's own provider: the account file "cloud_account.json" in the
// per-user data folder, a JSON object with the texts "accountName" and
// "credential", written by the maker's account tools (or by hand). Read anew
// at every call, so a changed file counts from the next request on. It holds
// no ready session token.
class AccountFileCredentialProvider : public AccountCredentialProvider
{
public:
    juce::String getCredential() override;
    juce::String getReadySessionToken() override { return {}; }
    juce::String getAccountName() override;

    static juce::File getAccountFile();

private:
    juce::var readAccount() const;
};

} // namespace tq
