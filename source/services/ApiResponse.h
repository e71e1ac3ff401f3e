#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// The result of every online request.
struct ApiResponse
{
    int statusCode = 0; // the HTTP status; 0 when no connection was made or no stream opened
    juce::String body;  // the whole response text; empty when no stream was opened
};

} // namespace tq
