/*
 * Reads the sign-in details from one small JSON file. Both getters go through readAccount, and a
 * missing, oversized or malformed file, or a value that is not a string, ends in an empty text
 * instead of an error.
 */
#include "services/AccountCredentialProvider.h"

#include "core/base/DataFolders.h"
#include "services/CanonicalJson.h"

#include <sys/stat.h>

namespace tq
{

juce::File AccountFileCredentialProvider::getAccountFile()
{
    return DataFolders::userDataFolder().getChildFile("cloud_account.json");
}

juce::var AccountFileCredentialProvider::readAccount() const
{
    const auto file = getAccountFile();
    struct stat info
    {
    };
    // Only a regular file is loaded, since reading a pipe could block the caller. The limit is
    // inclusive: 65536 bytes are still read, 65537 are not.
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > 64 * 1024)
        return {};
    return parseJsonFromService(file.loadFileAsString());
}

juce::String AccountFileCredentialProvider::getCredential()
{
    const auto account = readAccount();
    const auto value = account.getProperty("credential", {});
    return value.isString() ? value.toString() : juce::String();
}

juce::String AccountFileCredentialProvider::getAccountName()
{
    const auto account = readAccount();
    const auto value = account.getProperty("accountName", {});
    return value.isString() ? value.toString() : juce::String();
}

} // namespace tq
