#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// Whether a text is a well-formed https link that may be handed to a browser:
// "https://", a host (name, IPv4 or bracketed IPv6) with an optional port and
// no user part, then only the characters a URL may hold unescaped, with every
// "%" starting a two-digit escape. No blanks, control or non-ASCII characters.
bool isOpenableWebLink(const juce::String& url);

// Opens links in the user's browser. JUCE's own launcher on Linux builds a
// shell command line around the URL, so a link from a manifest or a setting
// could run commands; here the opener program is started directly, with the
// URL as its one argument, and only links that pass isOpenableWebLink go.
class LinkLauncher
{
public:
    // Starts the opener for url and returns at once. False when the link is
    // refused or the opener could not be started.
    static bool openInBrowser(const juce::String& url);

    // The opener: "xdg-open" (found on the PATH) unless replaced, e.g. by a
    // test with a stub script. An empty text restores the default.
    static void setProgramForProcess(const juce::String& program);
    static juce::String getProgram();
};

} // namespace tq
