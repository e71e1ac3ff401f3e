#pragma once

#include <juce_core/juce_core.h>

// One entry of the processor's preset list: a factory preset compiled into the
// plug-in or a user preset file.
struct PresetEntry
{
    juce::String name;
    juce::String category;
    juce::String pack;
    juce::String uuid;
    juce::String author;
    bool isFactory = false;
    juce::String resourceName; // embedded resource identifier (factory only)
    juce::String fileBase;     // file name without ".prst" (user only)
};
