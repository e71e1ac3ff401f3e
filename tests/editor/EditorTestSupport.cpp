#include "editor/EditorTestSupport.h"

namespace tq::test
{

bool displayAvailable()
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
        return false;
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

} // namespace tq::test
