#pragma once

#include <cstdint>

// The factory presets and logo images compiled into the plug-in. Each resource
// is found by its identifier: the file name with every character that is not
// a letter or a digit replaced by "_", and "_" put in front of a leading digit
// ("Alarm Kick.prst" is Alarm_Kick_prst).

// The resource's bytes and their count, or null and 0 for a null, empty or
// unknown identifier. No allocation and no search: one pass over the
// identifier and one switch.
const char* lookupEmbeddedResource(const char* identifier, int& size);

// The two parallel tables, in the order the preset library walks them.
int getNumEmbeddedResources();
const char* getEmbeddedResourceIdentifier(int index); // null when out of range
const char* getEmbeddedResourceFileName(int index);   // null when out of range

// The hash the lookup switches on: h = h * 31 + c over the identifier's bytes,
// read as signed chars, wrapping at 32 bits.
constexpr std::uint32_t embeddedResourceHash(const char* identifier)
{
    std::uint32_t h = 0;
    for (; *identifier != 0; ++identifier)
        h = h * 31u + (std::uint32_t)(std::int32_t)(signed char)*identifier;
    return h;
}
