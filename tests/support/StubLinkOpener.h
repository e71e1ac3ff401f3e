#pragma once

#include "services/LinkLauncher.h"

#include <juce_core/juce_core.h>

namespace tq::test
{

// The browser opener replaced, for one test, by a stub script that writes
// the arguments it gets, one per line, into a file of its own folder. No
// browser starts. The opener runs detached, so its file is waited for.
class StubLinkOpener
{
public:
    StubLinkOpener()
    {
        folderFile.getFile().createDirectory();
        const auto out = received().getFullPathName();
        stub.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + ".part'\nmv '" + out +
                                 ".part' '" + out + "'\n",
                             false, false, "\n"); // a CR would end up in the interpreter's name
        stub.setExecutePermission(true);
        LinkLauncher::setProgramForProcess(stub.getFullPathName());
    }

    ~StubLinkOpener() { LinkLauncher::setProgramForProcess({}); }

    juce::File folder() const { return folderFile.getFile(); }
    juce::File received() const { return folder().getChildFile("received.txt"); }
    bool isOwnFile(const juce::File& f) const { return f == stub || f == received(); }

    // What the stub was given; empty when it has not run within the time.
    juce::String waitForArguments(int timeoutMs = 5000) const
    {
        for (int waited = 0; waited < timeoutMs && !received().existsAsFile(); waited += 10)
            juce::Thread::sleep(10);
        return received().loadFileAsString();
    }

private:
    juce::TemporaryFile folderFile;
    juce::File stub{ folderFile.getFile().getChildFile("opener.sh") };
};

} // namespace tq::test
