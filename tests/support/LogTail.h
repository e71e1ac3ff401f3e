#pragma once

#include "core/base/PluginLog.h"

#include <juce_core/juce_core.h>

namespace tq::test
{

// The lines the process-wide log gains while an instance lives.
class LogTail
{
public:
    LogTail()
        : file(PluginLog::instance().getCurrentFile())
        , start(file.getSize())
    {
    }

    juce::StringArray newLines() const
    {
        juce::FileInputStream in(file);
        juce::StringArray lines;
        if (in.openedOk())
        {
            in.setPosition(start);
            lines.addLines(in.readEntireStreamAsString());
            lines.removeEmptyStrings();
        }
        return lines;
    }

    // Whether one new line ends with the given text (after its time stamp and level).
    bool hasLineEndingWith(const juce::String& text) const
    {
        for (const auto& line : newLines())
            if (line.endsWith(text))
                return true;
        return false;
    }

private:
    juce::File file;
    juce::int64 start;
};

} // namespace tq::test
