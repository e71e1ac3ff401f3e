#pragma once

#include <juce_core/juce_core.h>

// Names in the state and preset XML that several readers and writers share.
namespace tq::stateIds
{

inline const juce::Identifier paramType{ "PARAM" };
inline const juce::Identifier id{ "id" };
inline const juce::Identifier value{ "value" };
inline const juce::Identifier schemaVersion{ "schemaVersion" };

} // namespace tq::stateIds
