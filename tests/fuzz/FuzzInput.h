#pragma once

#include "core/processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>

// The fuzz input: the first byte picks what reads the rest.
namespace tq::fuzz
{

enum class Reader : std::uint8_t
{
    hostState,  // TarquellProcessor::setStateInformation
    presetText, // TarquellProcessor::loadPresetFromXml
    presetFile, // a ".prst" file in the user preset folder, through loadUserPreset
    count
};

// Starts JUCE and keeps the data root out of the home folder; once per process.
void initialise();

// The processor every input goes to: one for the whole run, as a host keeps one
// instance through many state and preset loads.
TarquellProcessor& processor();

void read(Reader reader, const std::uint8_t* data, std::size_t size);

} // namespace tq::fuzz
