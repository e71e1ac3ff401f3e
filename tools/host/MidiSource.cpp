/*
 * Builds phrases of MIDI events timed in seconds, from a fixed table or from a file, and cuts a
 * phrase short. Each function collects its events into a new phrase, then sorts them and matches
 * note-ons with note-offs. The file reader assigns the caller's phrase only at the end, so a
 * failure leaves it untouched.
 */
#include "host/MidiSource.h"

#include <array>

namespace tq::host
{
namespace
{
struct PhraseNote
{
    double start, end;
    int note;
    juce::uint8 velocity;
};
} // namespace

MidiPhrase builtInPhrase()
{
    // A C major arpeggio climbing into an F major seventh chord.
    static constexpr PhraseNote notes[]{
        { 0.00, 0.45, 60, 100 }, { 0.50, 0.95, 64, 72 }, { 1.00, 1.45, 67, 118 }, { 1.50, 2.75, 53, 64 },
        { 1.50, 2.75, 57, 80 },  { 1.52, 2.75, 60, 90 }, { 1.54, 2.75, 64, 104 },
    };

    MidiPhrase phrase;
    for (const auto& n : notes)
    {
        phrase.events.addEvent(juce::MidiMessage::noteOn(1, n.note, n.velocity), n.start);
        phrase.events.addEvent(juce::MidiMessage::noteOff(1, n.note), n.end);
    }
    phrase.events.sort();
    phrase.events.updateMatchedPairs();
    phrase.lengthSeconds = 3.0;
    return phrase;
}

juce::Result readMidiFile(const juce::File& file, MidiPhrase& phrase)
{
    if (!file.existsAsFile())
        return juce::Result::fail("MIDI file not found: " + file.getFullPathName());

    juce::FileInputStream stream(file);
    juce::MidiFile midiFile;
    if (!stream.openedOk() || !midiFile.readFrom(stream))
        return juce::Result::fail("not a readable MIDI file: " + file.getFullPathName());

    midiFile.convertTimestampTicksToSeconds();

    MidiPhrase result;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* holder : *midiFile.getTrack(t))
            if (!holder->message.isMetaEvent())
                result.events.addEvent(holder->message);

    result.events.sort();
    result.events.updateMatchedPairs();
    // Measured to the last event kept, so silence marked only by a late end-of-track meta event
    // does not count.
    result.lengthSeconds = juce::jmax(0.0, result.events.getEndTime());
    phrase = std::move(result);
    return juce::Result::ok();
}

MidiPhrase clipToLength(const MidiPhrase& phrase, double lengthSeconds)
{
    MidiPhrase clipped;
    clipped.lengthSeconds = lengthSeconds;

    // Count per channel and note, so overlapping notes of the same pitch are
    // each released.
    std::array<std::array<int, 128>, 16> held{};

    for (const auto* holder : phrase.events)
    {
        const auto& message = holder->message;
        // Relies on the events being in time order. One exactly at lengthSeconds is left out, and
        // the release added below stands in for a note-off there.
        if (message.getTimeStamp() >= lengthSeconds)
            break;

        clipped.events.addEvent(message);

        if (!message.isNoteOnOrOff())
            continue;
        auto& count = held[(size_t)message.getChannel() - 1][(size_t)message.getNoteNumber()];
        // JUCE treats a note-on of velocity 0 as a note-off, so it lowers the count too.
        if (message.isNoteOn())
            ++count;
        else if (message.isNoteOff() && count > 0)
            --count;
    }

    // The built-in phrase cut at 2 s still holds 53, 57, 60 and 64, so it gains four note-offs
    // there.
    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
            for (int n = held[(size_t)channel - 1][(size_t)note]; n > 0; --n)
                clipped.events.addEvent(juce::MidiMessage::noteOff(channel, note), lengthSeconds);

    clipped.events.sort();
    clipped.events.updateMatchedPairs();
    return clipped;
}

} // namespace tq::host
