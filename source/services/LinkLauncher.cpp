/*
 * Checks a link character by character, finds the opener program and starts it without a shell.
 * The checks come first, so a refused link causes no PATH search and no process. The opener is
 * started through two forks, and the caller waits just for the first child, which leaves at once.
 * The program's name is process-wide state behind a mutex, and getProgram hands out a copy so that
 * the lock is not held across the fork.
 */
#include "services/LinkLauncher.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tq
{
namespace
{
std::mutex& programMutex()
{
    static std::mutex m;
    return m;
}

juce::String& programOverride()
{
    static juce::String program;
    return program;
}

bool isHexDigit(juce::juce_wchar c)
{
    return juce::CharacterFunctions::getHexDigitValue(c) >= 0;
}

bool isUrlCharacter(juce::juce_wchar c)
{
    // RFC 3986's unreserved and reserved characters, and "%" of an escape.
    if (c < 0x80 && juce::CharacterFunctions::isLetterOrDigit(c))
        return true;
    return juce::String("-._~:/?#[]@!$&'()*+,;=%").containsChar(c);
}

// Looks at the shape of the host, without resolving it. A bracketed host needs something between
// its brackets, so "[::1]" passes and "[]" does not.
bool isValidHost(const juce::String& host)
{
    if (host.isEmpty())
        return false;
    if (host.startsWithChar('['))
        return host.endsWithChar(']') && host.length() > 2 &&
               host.substring(1, host.length() - 1).containsOnly("0123456789abcdefABCDEF:.");
    return host.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.") &&
           !host.startsWithChar('.') && !host.startsWithChar('-');
}

bool isValidAuthority(const juce::String& authority)
{
    if (authority.containsChar('@'))
        return false; // no user part: "https://maker.example@elsewhere" misleads
    auto host = authority;
    const int closing = authority.lastIndexOfChar(']');
    const int colon = authority.lastIndexOfChar(':');
    // The colons inside an IPv6 address are not port separators. In "[::1]" the last colon is at
    // 2, before the bracket at 4, so there is no port; in "[::1]:8080" it is at 5 and the port is
    // "8080". Without a bracket closing is -1, so a colon anywhere counts.
    if (colon > closing)
    {
        const auto port = authority.substring(colon + 1);
        if (port.isEmpty() || port.length() > 5 || !port.containsOnly("0123456789"))
            return false;
        host = authority.substring(0, colon);
    }
    return isValidHost(host);
}

// The opener's path: as given when it names a file, else found on the PATH.
juce::String resolveProgram(const juce::String& program)
{
    if (program.containsChar('/'))
        return program;
    for (const auto& dir :
         juce::StringArray::fromTokens(juce::SystemStats::getEnvironmentVariable("PATH", {}), ":", ""))
    {
        // An empty or relative entry would depend on the host's current directory, so it is passed
        // over.
        if (dir.isEmpty() || !juce::File::isAbsolutePath(dir))
            continue;
        const auto candidate = juce::File(dir).getChildFile(program);
        if (candidate.existsAsFile() && ::access(candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate.getFullPathName();
    }
    return {};
}
} // namespace

bool isOpenableWebLink(const juce::String& url)
{
    static constexpr int maxLength = 2048;
    if (!url.startsWith("https://") || url.length() > maxLength)
        return false;

    for (int i = 0; i < url.length(); ++i)
    {
        const auto c = url[i];
        if (c <= 0x20 || c >= 0x7f || !isUrlCharacter(c))
            return false;
        if (c == '%' && !(i + 2 < url.length() && isHexDigit(url[i + 1]) && isHexDigit(url[i + 2])))
            return false;
    }

    const auto rest = url.substring(8);
    const int end = rest.indexOfAnyOf("/?#");
    return isValidAuthority(end < 0 ? rest : rest.substring(0, end));
}

bool LinkLauncher::openInBrowser(const juce::String& url)
{
    if (!isOpenableWebLink(url))
        return false;

    const auto path = resolveProgram(getProgram());
    if (path.isEmpty())
        return false;

    // Everything the child needs is prepared here: between fork and exec
    // only async-signal-safe calls are allowed.
    const std::string program = path.toStdString(), link = url.toStdString();
    // The pointers refer into program and link, which must stay alive and unchanged until execv.
    // execv needs the closing null pointer, and the casts only meet its signature.
    std::vector<char*> argv{ const_cast<char*>(program.c_str()), const_cast<char*>(link.c_str()), nullptr };

    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        // The intermediate child starts the opener and leaves at once, so the
        // opener is adopted by init and never lingers as our zombie.
        ::setsid();
        // The opener inherits the new session made by setsid, so it is detached from the host's
        // controlling terminal.
        const pid_t opener = ::fork();
        if (opener == 0)
        {
            // Puts /dev/null in place of the standard streams, so the opener neither reads the
            // host's input nor writes into its output. If it cannot be opened, the inherited
            // streams stay.
            const int devNull = ::open("/dev/null", O_RDWR);
            if (devNull >= 0)
            {
                ::dup2(devNull, 0);
                ::dup2(devNull, 1);
                ::dup2(devNull, 2);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::_exit(opener < 0 ? 1 : 0);
    }

    // This wait is short, because the first child does nothing but fork and exit. A signal may
    // interrupt it, in which case it is repeated.
    int status = 0;
    pid_t waited;
    do
        waited = ::waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited < 0)
        return errno == ECHILD; // a host that reaps every child got there first
    // The first child exits with 0 when its own fork succeeded and with 1 when it failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void LinkLauncher::setProgramForProcess(const juce::String& program)
{
    std::lock_guard<std::mutex> guard(programMutex());
    programOverride() = program;
}

juce::String LinkLauncher::getProgram()
{
    std::lock_guard<std::mutex> guard(programMutex());
    return programOverride().isNotEmpty() ? programOverride() : juce::String("xdg-open");
}

} // namespace tq
