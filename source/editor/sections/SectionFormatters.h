#pragma once

#include <juce_core/juce_core.h>

// The value texts that the section panels show under their knobs, one
// function per kind of value. Integer parts are truncated towards zero.
namespace sectionText
{

// "42%": the integer part of value x 100.
juce::String percent(float value);

// Seconds: "250.0ms" below one second, "1.50s" from there.
juce::String time(float seconds);

// A sustain level: "0.750".
juce::String level(float value);

// An operator's coarse ratio: "x3"; a coarse value below 1 is the half ratio "x0.5".
juce::String ratio(float coarse);

// An operator's fixed frequency: "440 Hz", "1.5k Hz".
juce::String frequency(float hertz);

// An operator's fine tuning: "+7ct", "-12ct", "0ct" within half a cent of zero.
juce::String cents(float cents);

// An operator's fixed-frequency multiplier: "x0" .. "x10" by its index.
juce::String multiplier(float value);

// The macro time scale: 4 to the power (2v - 1), "0.25x" .. "4.00x".
juce::String macroTime(float value);

// The filter cutoff: "999Hz", "12.0kHz".
juce::String cutoff(float hertz);

// The drive gain: "1.0x".
juce::String drive(float value);

// The portamento time: "250ms" below one second (up to six significant
// digits), "1.50s" from there.
juce::String portamento(float seconds);

// The pitch envelope amount in whole semitones: "+12st", "-7st", "0st".
juce::String semitones(float value);

// A delay time in seconds, as the portamento: "350ms", "1.20s".
juce::String delayTime(float seconds);

// The reverb's pre-delay in whole milliseconds: "57ms".
juce::String preDelay(float milliseconds);

// A free-running rate with one decimal: "4.0 Hz".
juce::String rate(float hertz);

// The tempo division of a sync choice 1..9, "1/1" .. "1/16T"; empty for any
// other value, including 0 (free-running).
juce::String tempoDivision(int division);

} // namespace sectionText
