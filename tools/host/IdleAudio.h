#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tq::host
{

// Runs a plug-in's audio callback in real time on a thread of its own, the
// way a DAW's audio device does with the transport stopped and no MIDI, for
// as long as the object lives. Views that the audio thread feeds (meters,
// playheads) then move while the editor is timed idle.
class IdleAudio : private juce::Thread
{
public:
    IdleAudio(juce::AudioPluginInstance& plugin, double sampleRate, int blockSize);
    ~IdleAudio() override;

private:
    void run() override;

    juce::AudioPluginInstance& plugin;
    double sampleRate;
    int blockSize;
};

} // namespace tq::host
