#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tq::host
{

// MIDI to play, timestamps in seconds, and how long it wants to play.
struct MidiPhrase
{
    juce::MidiMessageSequence events;
    double lengthSeconds = 0.0;
};

// A short phrase that exercises the plug-in without any input file: three
// single notes, then a four-note chord, with varied velocities, over 3 s.
MidiPhrase builtInPhrase();

// Reads a Standard MIDI File, merging every track and dropping meta events.
// Fails on a missing or unreadable file.
juce::Result readMidiFile(const juce::File& file, MidiPhrase& phrase);

// Keeps the events before lengthSeconds and releases any note still held
// there, so a shortened render still rings out in its tail.
MidiPhrase clipToLength(const MidiPhrase& phrase, double lengthSeconds);

} // namespace tq::host
