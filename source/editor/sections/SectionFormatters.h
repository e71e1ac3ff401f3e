#pragma once

#include <juce_core/juce_core.h>

// The value texts that the section panels show under their knobs. Integer
// parts are truncated towards zero.

// The integer part of value x 100, then "%" (0.999 shows 99%).
juce::String percentText(float value);

// A delay time in seconds: whole milliseconds below a second ("350ms"),
// seconds with two decimals from there ("1.20s").
juce::String delayTimeText(float seconds);

// The reverb's pre-delay in milliseconds, truncated ("57ms").
juce::String preDelayText(float milliseconds);

// A free-running rate with one decimal ("4.0 Hz").
juce::String rateText(float hertz);

// The tempo division of a sync choice 1..9 ("1/1" .. "1/16T"); empty for any
// other value, including 0 (free-running).
juce::String tempoDivisionName(int division);
