#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace tq::host
{

// What the host holds of a plug-in beside what the plug-in holds: writes
// BASE.json, the program the host shows and every parameter's value as the
// host reads it (by parameter id), and BASE.state, the plug-in's state blob.
juce::Result writeHostView(juce::AudioPluginInstance& plugin, const juce::File& base);

// Plays the audio callback once on a thread of its own, as a DAW's audio
// device does, with silence and no MIDI. The plug-in must be prepared.
void processOneBlock(juce::AudioPluginInstance& plugin, int blockSize);

// Lets a change settle as in a DAW: the message loop runs with two audio
// blocks among it. The plug-in must be prepared.
void settle(juce::AudioPluginInstance& plugin, int blockSize);

// What a user does in a DAW's parameter view and program list: moves
// "Vortex" to 0.34, lets one audio block pass, then chooses the program
// through the host's program-change parameter and lets it settle. The
// plug-in must be prepared.
void chooseProgramAsHost(juce::AudioPluginInstance& plugin, int program, int blockSize);

// For every program of the plug-in, a fresh instance made by `makeInstance`
// is prepared and chooses the program as above; its host view is then
// written to the folder as program-NNN.
juce::Result
sweepPrograms(const std::function<juce::Result(std::unique_ptr<juce::AudioPluginInstance>&)>& makeInstance,
              double sampleRate, int blockSize, const juce::File& folder, int& numPrograms);

} // namespace tq::host
