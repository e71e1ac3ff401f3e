/*
 * Feeds raw bytes to one long-lived processor through the loading path the caller picks, so what
 * one input leaves behind is there for the next. Callers run initialise() first, so that JUCE is
 * up and the data root moved before processor() builds the instance on its first call.
 */
#include "FuzzInput.h"

#include "support/TempDataRoot.h"

#include <juce_events/juce_events.h>

namespace tq::fuzz
{

void initialise()
{
    // Never destroyed: JUCE stays up until the process ends.
    static const auto* juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(juceRuntime);
    tq::test::redirectDataRootAwayFromHome();
}

TarquellProcessor& processor()
{
    static auto* instance = new TarquellProcessor();
    return *instance;
}

void read(Reader reader, const std::uint8_t* data, std::size_t size)
{
    auto& p = processor();
    switch (reader)
    {
        case Reader::hostState:
            p.setStateInformation(data, (int)size);
            break;
        case Reader::presetText:
            p.loadPresetFromXml(juce::String::fromUTF8(reinterpret_cast<const char*>(data), (int)size));
            break;
        case Reader::presetFile:
        {
            // The bytes go through a real file that each call overwrites; if the write fails, the
            // input is dropped instead of loading what an earlier one left.
            const auto file = TarquellProcessor::getUserPresetFolder().getChildFile("fuzz.prst");
            if (file.replaceWithData(data, size))
                p.loadUserPreset("fuzz");
            break;
        }
        case Reader::count:
            break;
    }
}

} // namespace tq::fuzz
