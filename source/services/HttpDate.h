#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// Milliseconds since 1970-01-01 UTC of an RFC 1123 date ("Sun, 06 Nov 1994
// 08:49:37 GMT"; the weekday and the zone may be missing, the zone is not
// read), or 0 when the text does not have that form.
juce::int64 parseHttpDate(const juce::String& text);

} // namespace tq
